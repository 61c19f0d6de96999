// A text field for a folder path with a browse button beside it.
//
// The browse button opens the folder dialog (CurrentDialogs().SelectDirectory) on the
// folder in the field. When the chosen folder does not exist, the user is asked
// ("The folder ... does not exist. Create it?", Yes/No); Yes creates it with every missing
// parent through the platform file service. The field then takes the chosen folder and
// OnChange fires. The button's hint is ButtonHint; the field's own hint is Hint.
// The browse button is ButtonWidth pixels wide at the right end of the control.
#pragma once

#include <string>

#include "ui/Control.h"

namespace tarnwick::ui {

class TDirectoryEdit : public TControl {
public:
    explicit TDirectoryEdit(TComponent* parent);
    bool TabStop() const override { return true; }

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    const std::string& ButtonHint() const { return buttonHint_; }
    void SetButtonHint(const std::string& hint);
    // The folder dialog's caption.
    const std::string& DialogText() const { return dialogText_; }
    void SetDialogText(const std::string& text) { dialogText_ = text; }
    static constexpr int ButtonWidth = 21;

    // What the browse button does. True when the field took a folder.
    bool Browse();
    // For backends: the user typed into the field.
    void TextChangedByBackend(const std::string& text);

    TNotifyEvent OnChange;

private:
    std::string text_;
    std::string buttonHint_;
    std::string dialogText_ = "Select Directory";
};

// Creates a folder with every missing parent through the platform file service; true when
// it exists afterwards.
bool ForceDirectories(const std::string& path);

}  // namespace tarnwick::ui
