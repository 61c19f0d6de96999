#include "wizard/SilentRun.h"

#include "bootstrap/MediaExpansion.h"
#include "install/InstallDirectory.h"
#include "platform/Shell.h"
#include "startup/ExitCode.h"
#include "startup/SetupLog.h"
#include "ui/Application.h"
#include "wizard/WizardWindow.h"

namespace tarnwick::wizard {

// ---- the boxes nobody sees ----

ui::ModalResult SilentDialogs::MessageDlg(const std::string& text, ui::MsgType type, ui::MsgButtons buttons) {
    if (buttons == ui::MsgButtons::Ok) {
        if (type == ui::MsgType::Error) {
            errors_.push_back(text);
            startup::LogAction("error", text);
        } else {
            startup::LogAction("note", text);
        }
        return ui::ModalResult::Ok;
    }
    unanswered_.push_back(text);
    startup::LogAction("error", "a question needs an answer", text);
    switch (buttons) {
        case ui::MsgButtons::YesNo:
        case ui::MsgButtons::YesNoAll: return ui::ModalResult::No;
        default: return ui::ModalResult::Cancel;
    }
}

void SilentDialogs::ShowMessage(const std::string& text) { startup::LogAction("note", text); }

bool SilentDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string&) {
    unanswered_.push_back(caption + " " + prompt);
    startup::LogAction("error", "a question needs an answer", caption + " " + prompt);
    return false;
}

bool SilentDialogs::SelectDirectory(const std::string& caption, std::string&) {
    unanswered_.push_back(caption);
    startup::LogAction("error", "a question needs an answer", caption);
    return false;
}

void SilentDialogs::ShowException(const std::string& message) {
    errors_.push_back(message);
    startup::LogAction("error", message);
}

// ---- the run ----

int TDisplayScreen::RunSilent() {
    silentRun_ = true;
    OnPageShown = nullptr;
    OnShow = nullptr;
    if (!WindowsFilesAnswer) WindowsFilesAnswer = uninstall::TConfirmAnswer::caNo;
    if (startup::UninstallMode) {
        // Uninstall mode's start as FormShow runs it: the installation found, the
        // self-removal script written.
        FormShow();
        if (!uninstallStart_.RemoveOffered) {
            startup::LogAction("error", uninstall::kNoUninstallInformation);
            TForm::Close();
            return ExitCode();
        }
        startup::LogAction("start", "uninstall of " + uninstallStart_.Target.Title,
                           uninstallStart_.Target.WorkDir);
        removeClick();
        if (!ui::Application().Terminated()) TForm::Close();
        return ExitCode();
    }

    // The bootstrap window's expansion, without its window.
    startup::LogAction("start", "installation from " + startup::SourceDir);
    {
        bootstrap::UnzipExpansion expansion;
        expansion.ReadInstallScript = [this](const std::string& folder) { ReadInstallScript(folder); };
        expansion.ExpandInstallMedia();
        expansionFailure_ = expansion.FailureReason();
    }
    if (startup::ExpandFailed) {
        TForm::Close();
        return ExitCode();
    }
    // The licence counts as accepted; the directory is the script's unless one was given.
    if (!PresetDir.empty()) SetMainDir(PresetDir);
    if (const auto refusal = install::InstallDirectoryRefusal(Main_Dir->Text(), TextInfo1->Caption()); !refusal.empty()) {
        startFailure_ = refusal;
        startup::LogAction("error", Main_Dir->Text(), refusal);
        TForm::Close();
        return ExitCode();
    }
    // The folders page's rows with the script's preselection; the two group boxes as the
    // page starts (unchecked).
    BuildReadySummary();
    ShowPage(wpInstall);
    if (!installCompleted_) {
        if (!ui::Application().Terminated()) TForm::Close();
        return ExitCode();
    }
    // The finish page's actions without the choices a user makes there: the launch list
    // runs with hidden windows, nothing is launched and Windows is not restarted.
    install::FinishChoices choices;
    choices.LaunchListShow = platform::kSwHide;
    Finish(choices);
    if (!ui::Application().Terminated()) TForm::Close();
    return ExitCode();
}

}  // namespace tarnwick::wizard
