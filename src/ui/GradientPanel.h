// A panel whose background is a colour gradient or a bitmap (ui/Gradient.h holds the
// bands of each effect). StartColor and EndColor are the two colours of the ramp; Effect
// chooses the background; Bitmap is drawn stretched over the client area (bdStretchImage)
// or repeated from its top-left corner (bdTileImage). Without a bitmap those two effects
// show the start colour. LoadBitmap reads a picture file (ui/Graphics.h errors) and keeps
// the bitmap unchanged on failure. Bevels and border as TPanel; the background fills the
// rectangle inside the outer bevel.
#pragma once

#include <string>
#include <vector>

#include "ui/Gradient.h"
#include "ui/Panel.h"

namespace tarnwick::ui {

class TGradientPanel : public TPanel {
public:
    explicit TGradientPanel(TComponent* parent);

    TColor StartColor() const { return startColor_; }
    void SetStartColor(TColor color);
    TColor EndColor() const { return endColor_; }
    void SetEndColor(TColor color);
    TBackgroundEffect Effect() const { return effect_; }
    void SetEffect(TBackgroundEffect effect);
    const TPictureRef& Bitmap() const { return bitmap_; }
    void SetBitmap(TPictureRef bitmap);
    void LoadBitmap(const std::string& path);

    // The rectangle the background covers (inside the outer bevel).
    TRect BackgroundRect() const;
    // The bands to paint, offset into BackgroundRect. For the bitmap effects with a bitmap
    // set, the backend draws the bitmap instead.
    std::vector<GradientBand> Bands() const;
    bool DrawsBitmap() const { return bitmap_ && (effect_ == bdStretchImage || effect_ == bdTileImage); }

private:
    TColor startColor_ = clBlue;
    TColor endColor_ = clBlack;
    TBackgroundEffect effect_ = bdHorzIn;
    TPictureRef bitmap_;
};

// The gradient panel under the name the program's windows use for it.
using TGradPan = TGradientPanel;

}  // namespace tarnwick::ui
