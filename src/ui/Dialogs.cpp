/*
 * Holds the one process-wide Dialogs implementation and a scripted implementation that plays back
 * queued answers. InstallDialogs swaps the installed object and hands back the one it replaced,
 * and CurrentDialogs throws std::logic_error while none is installed. ScriptedDialogs records
 * every dialog it is asked to show as a kind and a text, and takes the queued answers in order,
 * first in first out. When the queue is empty, it reports the dialog through onUnexpected_ if that
 * is set and falls back to a default result.
 */
#include "ui/Dialogs.h"

#include <stdexcept>

namespace tarnwick::ui {

namespace {
// A function-local static, so the slot exists on first use whatever the order of static
// initialisation.
std::unique_ptr<Dialogs>& Slot() {
    static std::unique_ptr<Dialogs> dialogs;
    return dialogs;
}
}  // namespace

Dialogs& CurrentDialogs() {
    auto& slot = Slot();
    if (!slot)
        throw std::logic_error("No dialogs are installed: the program entry (or the test) must install a "
                               "ui::Dialogs implementation with ui::InstallDialogs before a dialog is shown");
    return *slot;
}

bool DialogsInstalled() { return Slot() != nullptr; }

// Returns the replaced implementation so a caller can put it back. Installing nullptr uninstalls.
std::unique_ptr<Dialogs> InstallDialogs(std::unique_ptr<Dialogs> dialogs) {
    auto previous = std::move(Slot());
    Slot() = std::move(dialogs);
    return previous;
}

// The dialog is recorded before the queue is checked, so unanswered dialogs are recorded as well.
bool ScriptedDialogs::TakeAnswer(const Shown& shown, Answer& answer) {
    shown_.push_back(shown);
    if (answers_.empty()) {
        if (onUnexpected_) onUnexpected_(shown.Kind + ": " + shown.Text);
        return false;
    }
    answer = answers_.front();
    answers_.pop_front();
    return true;
}

// Without an answer: Ok for an Ok-only box, Cancel for OkCancel and YesNoCancel, and No for the
// rest.
ModalResult ScriptedDialogs::MessageDlg(const std::string& text, MsgType, MsgButtons buttons) {
    Answer answer;
    if (!TakeAnswer({"message", text}, answer))
        return buttons == MsgButtons::Ok ? ModalResult::Ok
               : buttons == MsgButtons::OkCancel || buttons == MsgButtons::YesNoCancel ? ModalResult::Cancel
                                                                                       : ModalResult::No;
    return answer.Result;
}

// With an onUnexpected_ handler, a plain message takes a queued answer and is reported when there
// is none. Without one, it is only recorded.
void ScriptedDialogs::ShowMessage(const std::string& text) {
    Answer answer;
    if (onUnexpected_) TakeAnswer({"show", text}, answer);
    else shown_.push_back({"show", text});
}

// The recorded text joins caption, prompt and initial value with "|". The value changes only on an
// Ok answer.
bool ScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
    Answer answer;
    if (!TakeAnswer({"input", caption + "|" + prompt + "|" + value}, answer)) return false;
    if (answer.Result != ModalResult::Ok) return false;
    value = answer.Value;
    return true;
}

bool ScriptedDialogs::SelectDirectory(const std::string& caption, std::string& directory) {
    Answer answer;
    if (!TakeAnswer({"folder", caption + "|" + directory}, answer)) return false;
    if (answer.Result != ModalResult::Ok) return false;
    directory = answer.Value;
    return true;
}

// Treated like ShowMessage: it takes an answer only when an onUnexpected_ handler is set.
void ScriptedDialogs::ShowException(const std::string& message) {
    Answer answer;
    if (onUnexpected_) TakeAnswer({"exception", message}, answer);
    else shown_.push_back({"exception", message});
}

}  // namespace tarnwick::ui
