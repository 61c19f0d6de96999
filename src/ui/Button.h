// Push buttons.
//
// TButton: caption with accelerator, Default (Enter presses it), Cancel (Escape presses
// it), ModalResult (a click sets the form's modal result, ending its modal showing), click
// event. TBitBtn: the same with an optional picture (Glyph) left of the caption.
#pragma once

#include <string>

#include "ui/Control.h"
#include "ui/Dialogs.h"

namespace tarnwick::ui {

class TButton : public TControl {
public:
    explicit TButton(TComponent* parent);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Default() const { return default_; }
    void SetDefault(bool isDefault);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool isCancel);
    ModalResult GetModalResult() const { return modalResult_; }
    void SetModalResult(ModalResult result) { modalResult_ = result; }

    // Sets the form's modal result (when set), then fires OnClick.
    void Click() override;
    bool TabStop() const override { return true; }
    char Accelerator() const override { return AcceleratorOf(caption_); }
    // The focus, then a click.
    void AcceleratorPressed() override;

private:
    std::string caption_;
    bool default_ = false;
    bool cancel_ = false;
    ModalResult modalResult_ = ModalResult::None;
};

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* parent) : TButton(parent) {}

    const TPictureRef& Glyph() const { return glyph_; }
    void SetGlyph(TPictureRef glyph);

private:
    TPictureRef glyph_;
};

}  // namespace tarnwick::ui
