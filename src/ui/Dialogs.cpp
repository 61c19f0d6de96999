#include "ui/Dialogs.h"

namespace tarnwick::ui {

namespace {
std::unique_ptr<Dialogs>& Slot() {
    static std::unique_ptr<Dialogs> dialogs;
    return dialogs;
}
}  // namespace

Dialogs& CurrentDialogs() {
    auto& slot = Slot();
    // Until a front end installs its own, dialogs answer like an absent user.
    if (!slot) slot = std::make_unique<ScriptedDialogs>();
    return *slot;
}

std::unique_ptr<Dialogs> InstallDialogs(std::unique_ptr<Dialogs> dialogs) {
    auto previous = std::move(Slot());
    Slot() = std::move(dialogs);
    return previous;
}

ModalResult ScriptedDialogs::MessageDlg(const std::string& text, MsgType, MsgButtons buttons) {
    shown_.push_back({"message", text});
    if (answers_.empty()) return buttons == MsgButtons::Ok ? ModalResult::Ok : buttons == MsgButtons::OkCancel || buttons == MsgButtons::YesNoCancel ? ModalResult::Cancel : ModalResult::No;
    const auto answer = answers_.front();
    answers_.pop_front();
    return answer.Result;
}

void ScriptedDialogs::ShowMessage(const std::string& text) { shown_.push_back({"show", text}); }

bool ScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
    shown_.push_back({"input", caption + "|" + prompt + "|" + value});
    if (answers_.empty()) return false;
    const auto answer = answers_.front();
    answers_.pop_front();
    if (answer.Result != ModalResult::Ok) return false;
    value = answer.Value;
    return true;
}

}  // namespace tarnwick::ui
