// The two buttons that hold a checked state, and what they share. A click on a check box
// toggles Checked; the radio buttons with the same parent form one group, and a click checks
// one (and so unchecks the others). Both fire OnClick after the change.
#pragma once

#include <string>

#include "ui/Control.h"

namespace tarnwick::ui {

class TCheckableControl : public TControl {
public:
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Checked() const { return checked_; }
    virtual void SetChecked(bool checked);
    bool TabStop() const override { return true; }
    char Accelerator() const override { return AcceleratorOf(caption_); }
    // The focus, then a click (a check box toggles, a radio button is checked).
    void AcceleratorPressed() override;

protected:
    explicit TCheckableControl(TComponent* parent) : TControl(parent) {}

private:
    std::string caption_;
    bool checked_ = false;
};

class TCheckBox : public TCheckableControl {
public:
    explicit TCheckBox(TComponent* parent) : TCheckableControl(parent) {}
    void Click() override;
};

class TRadioButton : public TCheckableControl {
public:
    explicit TRadioButton(TComponent* parent) : TCheckableControl(parent) {}
    void SetChecked(bool checked) override;
    void Click() override;
};

}  // namespace tarnwick::ui
