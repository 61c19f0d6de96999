#include "app/HostWizard.h"

#include <iostream>
#include <memory>
#include <optional>

#include "startup/ExitCode.h"
#include "startup/Workspace.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/headless/HeadlessBackend.h"
#include "wizard/Ins2.h"

namespace tarnwick::app {

const char* const kWizardUsage =
    "  --accept | --decline  answer the licence page\n"
    "  --dir WINDOWS-FOLDER  the installation directory\n"
    "  --start-menu-folder   add the program folder to the Start menu\n"
    "  --desktop-folder      add the program folder to the desktop\n"
    "  --install             press Install on the summary page (otherwise setup stops there)\n"
    "  --finish launch|restart|return   the choice of the finish page\n"
    "  --until PAGE          stop at welcome, licence, destination, folders or summary\n"
    "  --remove              uninstall mode: press Start (otherwise setup stops on the page)\n"
    "  --windows-files yes|no|all   uninstall mode: the answer for files below the Windows folder\n";

namespace {

using wizard::TDisplayScreen;

// The program's exit statuses: setup stopping because an answer is missing counts as the
// user's cancel.
constexpr int kExitDone = startup::kExitSuccess;
constexpr int kExitFailed = startup::kExitFailed;
constexpr int kExitStopped = startup::kExitCancelled;

struct Answers {
    std::optional<bool> Accept;
    std::string Dir;
    bool StartMenuFolder = false;
    bool DesktopFolder = false;
    bool Install = false;
    std::string Finish;
    std::optional<int> Until;
    bool Remove = false;
    ui::ModalResult WindowsFiles = ui::ModalResult::None;
    bool Interactive = false;
};

std::optional<int> PageByWord(const std::string& word) {
    static const char* const kWords[] = {"welcome", "licence", "destination", "folders", "summary"};
    for (int i = 0; i < 5; ++i)
        if (word == kWords[i]) return i;
    if (word == "license") return wizard::wpLicense;
    return std::nullopt;
}

Answers ParseAnswers(const HostWizardOptions& options) {
    Answers answers;
    answers.Interactive = options.Interactive;
    const auto& words = options.WizardOptions;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        const std::string value = i + 1 < words.size() ? words[i + 1] : std::string();
        if (word == "--accept") answers.Accept = true;
        else if (word == "--decline") answers.Accept = false;
        else if (word == "--start-menu-folder") answers.StartMenuFolder = true;
        else if (word == "--desktop-folder") answers.DesktopFolder = true;
        else if (word == "--install") answers.Install = true;
        else if (word == "--dir") answers.Dir = value, ++i;
        else if (word == "--finish") answers.Finish = value, ++i;
        else if (word == "--remove") answers.Remove = true;
        else if (word == "--windows-files") {
            answers.WindowsFiles = value == "yes" ? ui::ModalResult::Yes
                                   : value == "no" ? ui::ModalResult::No
                                   : value == "all" ? ui::ModalResult::All
                                                    : ui::ModalResult::None;
            if (answers.WindowsFiles == ui::ModalResult::None)
                std::cerr << "tarnwick-setup: --windows-files takes yes, no or all\n";
            ++i;
        }
        else if (word == "--until") {
            answers.Until = PageByWord(value);
            if (!answers.Until) std::cerr << "tarnwick-setup: --until takes welcome, licence, destination, folders or summary\n";
            ++i;
        }
    }
    return answers;
}

const char* PageTitle(int page) {
    switch (page) {
        case wizard::wpWelcome: return "Welcome";
        case wizard::wpLicense: return "License Agreement";
        case wizard::wpDestination: return "Destination Directory";
        case wizard::wpFolders: return "Program Folders";
        case wizard::wpReady: return "Ready to Install";
        case wizard::wpInstall: return "Installing";
        case wizard::wpFinished: return "Installation Completed";
        default: return "Uninstaller";
    }
}

void PrintLabel(std::ostream& out, const ui::TLabel* label) {
    if (label->Visible() && !label->DisplayText().empty()) out << "  " << label->DisplayText() << "\n";
}

void PrintButtons(std::ostream& out, TDisplayScreen& w) {
    if (!w.Panel1->Visible()) return;
    out << "  buttons:";
    for (const ui::TButton* button : {w.Cancel1, w.decline, w.Accept, w.Back1, w.Next1})
        if (button->Visible()) out << " [" << ui::StripAccelerators(button->Caption()) << "]";
    out << "\n";
}

void PrintRadio(std::ostream& out, const ui::TRadioButton* radio) {
    if (radio->Visible()) out << "  (" << (radio->Checked() ? '*' : ' ') << ") " << radio->Caption() << "\n";
}

void PrintCheck(std::ostream& out, const ui::TCheckBox* box) {
    out << "  [" << (box->Checked() ? 'x' : ' ') << "] " << box->Caption() << "\n";
}

void PrintPage(std::ostream& out, TDisplayScreen& w, int page) {
    out << "\n== Page " << page << " (" << wizard::kPageNames[page] << "): " << PageTitle(page) << "\n";
    switch (page) {
        case wizard::wpWelcome: PrintLabel(out, w.Label14); PrintLabel(out, w.Label15); PrintLabel(out, w.Label16); break;
        case wizard::wpLicense:
            PrintLabel(out, w.Label3);
            for (const auto& line : w.LicenseMemo->Lines()) out << "  | " << line << "\n";
            PrintLabel(out, w.Label4);
            break;
        case wizard::wpDestination:
            PrintLabel(out, w.Label6);
            out << "  " << w.GroupBox1->Caption() << ": " << w.Main_Dir->Text() << "\n";
            break;
        case wizard::wpFolders:
            out << "  " << w.CreateFolder->Caption() << "\n";
            PrintCheck(out, w.CheckBox1);
            PrintCheck(out, w.CheckBox2);
            out << "  " << w.ListView1->Columns()[0].Caption << " / " << w.ListView1->Columns()[1].Caption << ":\n";
            for (const auto& row : w.ListView1->Items())
                out << "  [" << (row.Checked ? 'x' : ' ') << "] " << row.Caption << " / " << row.SubItems.at(0) << "\n";
            break;
        case wizard::wpReady:
            out << "  " << w.RxLabel5->Caption() << "\n";
            for (const auto& line : w.Memo3->Lines()) out << "  | " << line << "\n";
            break;
        case wizard::wpInstall:
            out << "  " << w.source->Caption() << " / " << w.Label1->Caption() << " / " << w.Label2->Caption() << "\n";
            break;
        case wizard::wpFinished:
            out << "  " << w.RxLabel2->Caption() << " " << w.RxLabel3->Caption() << "\n";
            PrintRadio(out, w.reboot);
            PrintRadio(out, w.LaunchItOption);
            if (w.LaunchIt->Visible()) out << "        " << w.LaunchIt->Caption() << "\n";
            PrintRadio(out, w.ReturnToWIndows);
            out << "  buttons: [" << ui::StripAccelerators(w.Finished1->Caption()) << "]\n";
            break;
        case wizard::wpUninstaller:
            for (const ui::TLabel* step : {w.Start1, w.Start2, w.Start3, w.Start4}) out << "  " << step->Caption() << "\n";
            out << "  " << w.Label5->Caption() << " " << w.StatusText->Caption() << "\n";
            out << "  buttons:";
            for (const ui::TButton* button : {w.Remove, w.BitBtn1})
                if (button->Visible()) out << " [" << ui::StripAccelerators(button->Caption()) << "]";
            out << "\n";
            break;
        default: break;
    }
    PrintButtons(out, w);
    out << std::flush;
}

void PrintBanner(std::ostream& out, TDisplayScreen& w) {
    out << "\n== Banner (" << w.Caption() << ")\n";
    for (const ui::TLabel* line : {w.TextInfo1, w.TextInfo2, w.TextInfo3, w.TextInfo4})
        out << "  " << line->Name() << ": " << line->DisplayText() << "\n";
    out << "  background: " << startup::DisplayStyle << "; logo: "
        << (startup::LogoFile.empty() ? std::string("none") : startup::LogoFile) << " at " << startup::LogoPos << "\n";
}

// Asks on the terminal; the first letter of the answer, lower case, or 0 at end of input.
char Ask(const std::string& question) {
    std::cout << question << " " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) return 0;
    for (char c : line)
        if (c != ' ') return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return '\n';
}

class Driver {
public:
    Driver(TDisplayScreen& wizard, const Answers& answers) : w_(wizard), a_(answers) {}

    // Answers pages until the window closes; gives the exit status.
    int Run() {
        int lastPage = -1, samePage = 0;
        while (!ui::Application().Terminated()) {
            const int page = w_.Page();
            samePage = page == lastPage ? samePage + 1 : 0;
            lastPage = page;
            if (samePage > 2 && !a_.Interactive) return Stop("setup stays on this page; it is cancelled.");
            if (a_.Until && *a_.Until == page) return StopAt(page);
            const int status = Answer(page);
            if (status >= 0) return status;
        }
        return status_;
    }

private:
    // -1: answered, go on; otherwise the exit status (the window is closing or closed).
    int Answer(int page) {
        switch (page) {
            case wizard::wpLicense: return AnswerLicense();
            case wizard::wpDestination:
                if (!a_.Dir.empty() && !dirGiven_) {
                    dirGiven_ = true;
                    w_.Main_Dir->TextChangedByBackend(a_.Dir);
                } else if (a_.Interactive) {
                    std::cout << "Installation directory [" << w_.Main_Dir->Text() << "]: " << std::flush;
                    std::string dir;
                    if (!std::getline(std::cin, dir)) return Cancel(kExitStopped);
                    if (!dir.empty()) w_.Main_Dir->TextChangedByBackend(dir);
                }
                return Navigate("Next, Back or Cancel? [n/b/c]");
            case wizard::wpFolders:
                if (!foldersSet_) {
                    foldersSet_ = true;
                    if (a_.StartMenuFolder && !w_.CheckBox1->Checked()) ui::headless::Click(*w_.CheckBox1);
                    if (a_.DesktopFolder && !w_.CheckBox2->Checked()) ui::headless::Click(*w_.CheckBox2);
                }
                return Navigate("Next, Back or Cancel? [n/b/c]");
            case wizard::wpReady:
                if (a_.Install) return Click(*w_.Next1);
                if (a_.Interactive) {
                    // Only an explicit "i" installs.
                    for (;;) switch (Ask("Install, Back or Cancel? [i/b/c]")) {
                            case 'i': return Click(*w_.Next1);
                            case 'b': return Click(*w_.Back1);
                            case 'c':
                            case 0: return Cancel(kExitStopped);
                            default: break;
                        }
                }
                return Stop("give --install to install; setup is cancelled here.");
            case wizard::wpInstall:
                if (!w_.InstallFailure().empty()) {
                    std::cout << "error: " << w_.InstallFailure() << "\n";
                    return Cancel(kExitFailed);
                }
                return Stop("the installation did not end.");
            case wizard::wpFinished: return AnswerFinish();
            case wizard::wpUninstaller: return AnswerUninstaller();
            default: return Navigate("Next or Cancel? [n/c]");
        }
    }

    int AnswerLicense() {
        if (a_.Accept) return *a_.Accept ? Click(*w_.Accept) : Cancel(kExitStopped, w_.decline);
        if (!a_.Interactive) return Stop("nobody accepted the licence (give --accept); setup is cancelled.");
        const char c = Ask("Accept or Decline the licence? [a/d]");
        if (c == 'a') return Click(*w_.Accept);
        return Cancel(kExitStopped, w_.decline);
    }

    int AnswerUninstaller() {
        if (!w_.Remove->Visible()) {
            std::cout << "Setup stops: no uninstall information was found here.\n";
            status_ = kExitFailed;
            ui::headless::Click(*w_.BitBtn1);
            return kExitFailed;
        }
        bool start = a_.Remove;
        if (!start && a_.Interactive) {
            for (;;) {
                const char c = Ask("Start or Cancel? [s/c]");
                if (c == 's') break;
                if (c == 'c' || c == 0) {
                    status_ = kExitStopped;
                    ui::headless::Click(*w_.BitBtn1);
                    return kExitStopped;
                }
            }
            start = true;
        }
        if (!start) {
            std::cout << "Setup stops: give --remove to uninstall; setup is cancelled here.\n";
            status_ = kExitStopped;
            ui::headless::Click(*w_.BitBtn1);
            return kExitStopped;
        }
        status_ = kExitDone;
        ui::headless::Click(*w_.Remove);
        for (const auto& line : w_.UninstallOutcome().KeptLines()) std::cout << "  left in place: " << line << "\n";
        std::cout << "Uninstalled: " << (w_.UninstallOutcome().PassesRan ? "the logged items" : "nothing logged")
                  << "; registration " << (w_.UninstallOutcome().RegistrationDeleted ? "deleted" : "not deleted")
                  << "; installation directory " << (w_.UninstallOutcome().TreeRemoved ? "emptied" : "not emptied")
                  << "\n";
        return ui::Application().Terminated() ? kExitDone : Stop("the uninstaller page did not close.");
    }

    int AnswerFinish() {
        ui::TRadioButton* choice = a_.Finish == "launch"    ? w_.LaunchItOption
                                   : a_.Finish == "restart" ? w_.reboot
                                   : a_.Finish == "return"  ? w_.ReturnToWIndows
                                                            : nullptr;
        if (!a_.Finish.empty() && (!choice || !choice->Visible()))
            std::cout << "The finish page does not offer \"" << a_.Finish << "\"; its preset choice stays.\n";
        else if (choice)
            ui::headless::Click(*choice);
        std::cout << "Finished: "
                  << (w_.LaunchItOption->Visible() && w_.LaunchItOption->Checked() ? "launch the program"
                      : w_.reboot->Visible() && w_.reboot->Checked()             ? "restart Windows"
                                                                                 : "return to Windows")
                  << "\n";
        status_ = kExitDone;
        ui::headless::Click(*w_.Finished1);
        // 3010 when a restart was chosen and /NORESTART kept it from happening.
        status_ = w_.ExitCode();
        return ui::Application().Terminated() ? status_ : Stop("the finish page did not close.");
    }

    // Next by default; on a terminal the user chooses.
    int Navigate(const std::string& question) {
        if (!a_.Interactive) return Click(*w_.Next1);
        switch (Ask(question)) {
            case 'b': return Click(*w_.Back1);
            case 'c':
            case 0: return Cancel(kExitStopped);
            default: return Click(*w_.Next1);
        }
    }

    int Click(ui::TControl& control) {
        if (!ui::headless::Click(control)) return Stop("a button that is not offered was pressed.");
        return ui::Application().Terminated() ? status_ : -1;
    }

    int StopAt(int page) {
        std::cout << "Stopping at page " << page << " as asked (--until); setup is cancelled.\n";
        return Cancel(kExitDone);
    }

    int Stop(const std::string& why) {
        std::cout << "Setup stops: " << why << "\n";
        return Cancel(kExitStopped);
    }

    int Cancel(int status, ui::TControl* button = nullptr) {
        status_ = status;
        if (!button) button = w_.Panel1->Visible() && w_.Cancel1->Visible() ? w_.Cancel1 : nullptr;
        if (button && ui::headless::Click(*button)) return status;
        w_.Close();
        return status;
    }

    TDisplayScreen& w_;
    const Answers& a_;
    int status_ = kExitStopped;
    bool dirGiven_ = false;
    bool foldersSet_ = false;
};

// Answers the Windows-file question of the uninstall run from --windows-files; every other
// dialog goes to the dialogs that were installed before.
class WindowsFileAnswers : public ui::Dialogs {
public:
    WindowsFileAnswers(ui::Dialogs& inner, ui::ModalResult answer) : inner_(inner), answer_(answer) {}
    ui::ModalResult MessageDlg(const std::string& text, ui::MsgType type, ui::MsgButtons buttons) override {
        if (buttons != ui::MsgButtons::YesNoAll) return inner_.MessageDlg(text, type, buttons);
        std::string shown = text;
        for (char& c : shown)
            if (c == '\r') c = ' ';
        std::cout << "  question: " << shown << " -> "
                  << (answer_ == ui::ModalResult::Yes ? "Yes" : answer_ == ui::ModalResult::All ? "All" : "No")
                  << " (--windows-files)\n";
        return answer_;
    }
    void ShowMessage(const std::string& text) override { inner_.ShowMessage(text); }
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
        return inner_.InputQuery(caption, prompt, value);
    }
    bool SelectDirectory(const std::string& caption, std::string& directory) override {
        return inner_.SelectDirectory(caption, directory);
    }
    void ShowException(const std::string& message) override { inner_.ShowException(message); }

private:
    ui::Dialogs& inner_;
    ui::ModalResult answer_;
};

int RunHeadlessWizard(const Answers& answers) {
    auto* wizard = dynamic_cast<TDisplayScreen*>(ui::Application().MainForm());
    if (!wizard) return kExitFailed;
    ui::Application().Dispatch([wizard] { wizard->Show(); });
    int status = kExitDone;
    if (startup::UninstallMode) {
        // Shown above: the uninstaller page is up with the installation found.
        std::optional<ui::ScopedDialogs> fileAnswers;
        if (answers.WindowsFiles != ui::ModalResult::None)
            fileAnswers.emplace(std::make_unique<WindowsFileAnswers>(ui::CurrentDialogs(), answers.WindowsFiles));
        wizard->OnUninstallStatus = [](const std::string& text) { std::cout << "  " << text << "\n" << std::flush; };
        if (!ui::Application().Terminated()) status = Driver(*wizard, answers).Run();
        ui::Application().Run();
        return status;
    } else {
        // One second after showing, the wizard's timer opens the bootstrap window, which
        // expands the media and reads the script; its own timer runs within the modal showing.
        std::cout << "Expanding the install media into " << startup::WorkDir << "\n" << std::flush;
        ui::headless::Current().Advance(wizard->Timer1->Interval());
        if (startup::ExpandFailed) {
            std::cerr << "error: " << wizard->ExpansionFailure() << "\n";
            status = kExitFailed;
        } else if (!ui::Application().Terminated()) {
            status = Driver(*wizard, answers).Run();
        }
    }
    // Frees the windows: the wizard's destruction releases the lists and the workspace.
    ui::Application().Run();
    return status;
}

}  // namespace

EntrySteps HeadlessWizardSteps(const HostWizardOptions& options) {
    auto answers = std::make_shared<Answers>(ParseAnswers(options));
    EntrySteps steps;
    steps.CreateWizard = [](const startup::StartCommand& command, const EntrySteps& entry) {
        ui::Application().SetTitle(startup::ApplicationTitle);
        auto* wizard = ui::Application().CreateForm<TDisplayScreen>(
            command, [&entry](const startup::StartCommand& parsed) { InitWorkspaceReported(parsed, entry); });
        wizard->OnPageShown = [wizard, banner = false](int page) mutable {
            // The banner as the script dressed it, before the first page.
            if (!banner) PrintBanner(std::cout, *wizard);
            banner = true;
            PrintPage(std::cout, *wizard, page);
        };
    };
    steps.RunMessageLoop = [answers] { return RunHeadlessWizard(*answers); };
    return steps;
}

bool IsWizardOption(const std::string& option, bool& valueFollows) {
    valueFollows = option == "--dir" || option == "--finish" || option == "--until" || option == "--windows-files";
    return valueFollows || option == "--accept" || option == "--decline" || option == "--start-menu-folder" ||
           option == "--desktop-folder" || option == "--install" || option == "--remove";
}

}  // namespace tarnwick::app
