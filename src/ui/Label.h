// Text labels.
//
// TLabel: a caption ("&" marks the accelerator and is not drawn, "&&" draws one "&";
// ShowAccelChar false draws the text as it stands), the control's font and colour,
// Transparent (the parent shows through), Alignment within the label, WordWrap, and
// AutoSize (on by default): an auto-sized label takes the size of its text as the backend
// measures it, and keeps it when its size is set otherwise; with WordWrap, or aligned to the
// bottom, it keeps its width and takes the height of its (wrapped) text; aligned to the
// client area it takes the area.
//
// TShadowLabel: a label whose text is drawn twice, first in ShadowColor ShadowSize pixels to
// the right and down, then in the font colour on top. An auto-sized shadow label is
// ShadowSize pixels wider and higher than its text, so the shadow is not cut off.
#pragma once

#include <string>

#include "ui/Control.h"

namespace tarnwick::ui {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* parent);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // The text as drawn.
    std::string DisplayText() const;

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool show);
    // The control that the label's accelerator gives the focus to (a label cannot take it
    // itself); nullptr for none. Not owned: set it to a control of the same form.
    TControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TControl* control) { focusControl_ = control; }
    char Accelerator() const override { return showAccelChar_ ? AcceleratorOf(caption_) : 0; }
    void AcceleratorPressed() override;

    // Sizes an auto-sized label to its text now (done after every change that matters).
    void AdjustSize();

protected:
    // Extra pixels right and down that auto-size adds (the shadow label's shadow).
    virtual int ExtraSize() const { return 0; }
    void Resized() override;
    void FontChanged() override;

private:
    std::string caption_;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool transparent_ = false;
    TAlignment alignment_ = taLeftJustify;
    bool showAccelChar_ = true;
    bool adjusting_ = false;
    TControl* focusControl_ = nullptr;
};

class TShadowLabel : public TLabel {
public:
    explicit TShadowLabel(TComponent* parent);

    TColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(TColor color);
    // Pixels right and down; negative values are taken as 0 (no shadow).
    int ShadowSize() const { return shadowSize_; }
    void SetShadowSize(int size);

protected:
    int ExtraSize() const override { return shadowSize_; }

private:
    TColor shadowColor_ = clBlack;
    int shadowSize_ = 1;
};

// The drop-shadow label under the name the program's windows use for it.
using TRxLabel = TShadowLabel;

}  // namespace tarnwick::ui
