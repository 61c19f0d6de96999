// A check box. A click toggles Checked and fires OnClick.
#pragma once

#include <string>

#include "ui/Control.h"

namespace tarnwick::ui {

class TCheckBox : public TControl {
public:
    explicit TCheckBox(TComponent* parent);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);

    void Click() override;

private:
    std::string caption_;
    bool checked_ = false;
};

}  // namespace tarnwick::ui
