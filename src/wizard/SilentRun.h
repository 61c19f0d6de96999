// What a silent run puts in the place of the user.
//
// SilentDialogs stands for the message boxes: nobody is there to read or answer them.
// - A box with OK only (a note, a warning, "Please Insert Disk #2 ...", "Error Expanding
//   Files!!") goes into the install log and is answered OK.
// - A question (OK/Cancel, Yes/No, ...), an input box or a folder dialog cannot be
//   answered: it goes into the log, is answered Cancel (or No), and the run counts as
//   failed (Unanswered()). The question the uninstall run asks about files below the
//   Windows folder is not among them: the silent run answers it itself
//   (TDisplayScreen::WindowsFilesAnswer).
// - An error box goes into the log and the run counts as failed (Errors()).
#pragma once

#include <string>
#include <vector>

#include "ui/Dialogs.h"

namespace tarnwick::wizard {

class SilentDialogs : public ui::Dialogs {
public:
    ui::ModalResult MessageDlg(const std::string& text, ui::MsgType type, ui::MsgButtons buttons) override;
    void ShowMessage(const std::string& text) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
    bool SelectDirectory(const std::string& caption, std::string& directory) override;
    void ShowException(const std::string& message) override;

    // The questions nobody answered, and the errors shown, in order.
    const std::vector<std::string>& Unanswered() const { return unanswered_; }
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    std::vector<std::string> unanswered_;
    std::vector<std::string> errors_;
};

}  // namespace tarnwick::wizard
