// A picture on a form.
//
// LoadFromFile reads a picture file at a Windows path (ui/Graphics.h: missing file
// EFOpenError, undecodable EInvalidGraphic) and keeps the control's picture unchanged on
// failure. AutoSize (off by default) makes the control the size of its picture; Stretch
// draws the picture over the whole control; Center centres an unstretched picture.
// Transparent draws the picture without the pixels of its bottom-left pixel's colour.
#pragma once

#include <string>

#include "ui/Control.h"

namespace tarnwick::ui {

class TImage : public TControl {
public:
    explicit TImage(TComponent* parent);

    const TPictureRef& Picture() const { return picture_; }
    // nullptr clears the picture.
    void SetPicture(TPictureRef picture);
    void LoadFromFile(const std::string& path);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    bool Center() const { return center_; }
    void SetCenter(bool center);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);

private:
    void FitPicture();
    TPictureRef picture_;
    bool autoSize_ = false;
    bool stretch_ = false;
    bool center_ = false;
    bool transparent_ = false;
};

}  // namespace tarnwick::ui
