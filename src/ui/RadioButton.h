// A radio button. The radio buttons with the same parent form one group: checking one
// unchecks the others. A click checks it (and so unchecks the group) and fires OnClick.
#pragma once

#include <string>

#include "ui/Control.h"

namespace tarnwick::ui {

class TRadioButton : public TControl {
public:
    explicit TRadioButton(TComponent* parent);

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
