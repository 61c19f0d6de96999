/*
 * Drives the installation wizard without a screen. ReadWizardOption parses the command-line
 * options into WizardAnswers, and HeadlessWizardSteps returns the entry steps that create the
 * wizard form and run it. A shared Session carries the answers between the page-shown callback,
 * which prints the banner and each page, and RunHeadlessWizard, which advances the wizard's timer
 * so the media are expanded and the script is read, then hands the window to Driver. Driver
 * presses each page's buttons from the answers or asks on standard input. Its stops cancel or
 * close the window before the final Application().Run().
 */
#include "app/HostWizard.h"

#include <cctype>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/TerminalText.h"
#include "platform/Platform.h"
#include "startup/ExitCode.h"
#include "startup/Workspace.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/headless/HeadlessBackend.h"
#include "wizard/WizardWindow.h"

namespace tarnwick::app {

const char* const kWizardUsage =
    "  --accept | --decline  answer the licence page\n"
    "  --dir WINDOWS-FOLDER  the installation directory\n"
    "  --start-menu-folder   add the program folder to the Start menu\n"
    "  --desktop-folder      add the program folder to the desktop\n"
    "  --install             press Install on the summary page (otherwise setup stops there)\n"
    "  --finish launch|restart|return   the choice of the finish page\n"
    "  --until PAGE          stop at welcome, licence, destination, folders or summary\n"
    "  --ask                 ask on standard input even when it is not a terminal\n"
    "  --remove              uninstall mode: press Start (otherwise setup stops on the page)\n"
    "  --windows-files yes|no|all   uninstall mode: the answer for files below the Windows folder\n";

namespace {

using wizard::TDisplayScreen;

// The program's exit statuses: setup stopping because an answer is missing counts as the
// user's cancel; a --until that cannot be met is a usage error.
constexpr int kExitDone = startup::kExitSuccess;
constexpr int kExitFailed = startup::kExitFailed;
constexpr int kExitStopped = startup::kExitCancelled;
// Used only when --until names a page that the script never shows.
constexpr int kExitUsage = 2;

// The pages --until names, by index.
constexpr const char* kUntilPages[] = {"welcome", "licence", "destination", "folders", "summary"};

// The word's index serves both as the page number compared with the wizard's page and as the index
// Driver uses into kUntilPages, so the words must follow the page numbers. "license" is accepted
// beside "licence".
std::optional<int> PageByWord(const std::string& word) {
    for (int i = 0; i < 5; ++i)
        if (word == kUntilPages[i]) return i;
    if (word == "license") return wizard::wpLicense;
    return std::nullopt;
}

// What the front end keeps for one run of the wizard: the options' answers, and what it
// learnt once the script was read.
struct Session {
    WizardAnswers Answers;
    // Set by the first CheckUntil, so the --until check runs once, after the script has set up the
    // wizard.
    bool ScriptRead = false;
    // Why the run cannot stop where --until asks (empty when it can).
    std::string UntilRefusal;
    // The banner is printed once, just before the first page that is printed.
    bool BannerShown = false;
    // The page printed last, -1 before any; it keeps the install page from being printed twice.
    int LastPrinted = -1;
};

// Why the wizard, as the script has set it up, never shows page; empty when it does.
std::string WhyNotShown(int page, const TDisplayScreen& w) {
    // Every page is refused in uninstall mode, including the ones the switch would allow.
    if (startup::UninstallMode) return "uninstall mode shows only the uninstaller page";
    switch (page) {
        case wizard::wpWelcome:
            // StartPage of the restart option gives the page the wizard opens on; anything other
            // than welcome refuses --until welcome. Destination and summary are never refused.
            if (wizard::StartPage(startup::RestartOption) != wizard::wpWelcome)
                return "the script does not show the welcome page (its ReStart Option is off)";
            break;
        case wizard::wpLicense:
            if (w.NoLicense) return "the media have no licence (no LICENSE.TXT among the installed files)";
            break;
        case wizard::wpFolders:
            if (!startup::DisplayDesktopOptions)
                return "the script does not show the folders page (its Display Desktop Options is off)";
            break;
        default: break;
    }
    return {};
}

// The first call decides the refusal, from the first page shown or from Driver::Run, whichever
// comes first; later calls keep that result.
void CheckUntil(Session& session, const TDisplayScreen& w) {
    if (session.ScriptRead) return;
    session.ScriptRead = true;
    if (session.Answers.Until) session.UntilRefusal = WhyNotShown(*session.Answers.Until, w);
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
    // Hidden labels and labels with empty text print nothing.
    if (label->Visible() && !label->DisplayText().empty()) out << "  " << label->DisplayText() << "\n";
}

void PrintButtons(std::ostream& out, TDisplayScreen& w) {
    // Nothing is printed while the bar (Panel1) is hidden. The order is Cancel, Decline, Accept,
    // Back, Next, and each button is printed only if it is visible.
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
    // Printed whether the box is visible or not, with x when it is checked.
    out << "  [" << (box->Checked() ? 'x' : ' ') << "] " << box->Caption() << "\n";
}

// The whole file at a Windows path; nullopt when it cannot be read.
std::optional<std::string> ReadWindowsFile(const std::string& path) {
    // A path that cannot be opened gives nullopt, and so does a negative Read count part way
    // through; no partial text is returned.
    auto file = platform::Files().Open(path, platform::OpenMode::Read);
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const int32_t got = file->Read(buffer, sizeof buffer);
        if (got < 0) return std::nullopt;
        // A zero count ends the file; an empty file gives an empty string, not nullopt.
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// The licence as the memo holds it, each line with its control characters made visible;
// a file that is not text is named by its size, since its bytes would only garble the
// terminal.
void PrintLicense(std::ostream& out, TDisplayScreen& w) {
    // When the licence file cannot be read, the memo's lines are printed as they are.
    const auto bytes = ReadWindowsFile(wizard::FindLicensePath(startup::SourcePaths));
    if (bytes && !IsText(*bytes)) {
        out << "  | (binary file, " << bytes->size() << " bytes)\n";
        return;
    }
    for (const auto& line : w.LicenseMemo->Lines()) out << "  | " << VisibleLine(line) << "\n";
}

void PrintPage(std::ostream& out, TDisplayScreen& w, int page) {
    // The page number, its name from kPageNames and its printed title head every page.
    out << "\n== Page " << page << " (" << wizard::kPageNames[page] << "): " << PageTitle(page) << "\n";
    switch (page) {
        case wizard::wpWelcome: PrintLabel(out, w.Label14); PrintLabel(out, w.Label15); PrintLabel(out, w.Label16); break;
        case wizard::wpLicense:
            PrintLabel(out, w.Label3);
            PrintLicense(out, w);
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
            // Only the first two column captions and the first sub-item of each row are printed.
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
            // The finish page's button is printed here, because the bar that PrintButtons prints
            // is its own panel.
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
    // Every page ends with the bar, which prints nothing while Panel1 is hidden.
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

// One answer a question takes: a button of the page (or a choice of the finish page), by
// its key letter or its whole word.
struct Choice {
    ui::TControl* Control;
    std::string Word;  // lower case
    char Key;          // lower case
};

// A button's answer: its caption without the accelerator mark and the arrows, and the
// accelerator's letter.
Choice ButtonChoice(ui::TButton* button) {
    // The word is the stripped caption, lower case, with every '<' and '>' removed and the spaces
    // at both ends trimmed. The key is the letter after the first '&' in the raw caption, so
    // "&Next >>" gives 'n'. A caption without '&', or one ending in '&', takes the word's first
    // letter; an empty word takes '?'.
    std::string word;
    for (char c : ui::StripAccelerators(button->Caption()))
        if (c != '<' && c != '>') word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!word.empty() && word.front() == ' ') word.erase(0, 1);
    while (!word.empty() && word.back() == ' ') word.pop_back();
    const auto mark = button->Caption().find('&');
    const char key = mark != std::string::npos && mark + 1 < button->Caption().size()
                         ? static_cast<char>(std::tolower(static_cast<unsigned char>(button->Caption()[mark + 1])))
                         : word.empty() ? '?' : word[0];
    return {button, word, key};
}

// "[n]ext": the word with its key letter in brackets.
std::string Shown(const Choice& choice) {
    // Example: word "return" with key 't' gives "re[t]urn". A key not found in the word is put in
    // front, as "[k] word".
    const auto at = choice.Word.find(choice.Key);
    if (at == std::string::npos) return "[" + std::string(1, choice.Key) + "] " + choice.Word;
    return choice.Word.substr(0, at) + "[" + choice.Key + "]" + choice.Word.substr(at + 1);
}

std::string Trimmed(const std::string& text) {
    // Carriage returns count as blank, so a line ending in CR LF trims cleanly; a line of only
    // blanks gives an empty string.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Asks until the answer names one of the choices (its key letter or its whole word, in any
// case); an empty answer takes byDefault when there is one. nullptr at the end of the input.
const Choice* AskChoice(const std::vector<Choice>& choices, const Choice* byDefault) {
    std::string prompt;
    // Choices are joined with " / " in the order given, so the prompt lists them as the caller
    // ordered them.
    for (const auto& choice : choices) prompt += (prompt.empty() ? "" : " / ") + Shown(choice);
    if (byDefault) prompt += " (Enter: " + byDefault->Word + ")";
    prompt += "? ";
    for (;;) {
        std::cout << prompt << std::flush;
        std::string line;
        // At the end of input a newline is printed and nullptr returned, so the caller ends the
        // run instead of asking forever.
        if (!std::getline(std::cin, line)) {
            std::cout << "\n";
            return nullptr;
        }
        std::string answer;
        for (char c : Trimmed(line)) answer += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // An empty answer takes the default before any matching, so Enter never matches a key.
        if (answer.empty() && byDefault) return byDefault;
        for (const auto& choice : choices)
            if (answer == choice.Word || (answer.size() == 1 && answer[0] == choice.Key)) return &choice;
        if (answer.empty())
            std::cout << "  An empty answer is not one of the buttons shown here.\n";
        else
            std::cout << "  \"" << Trimmed(line) << "\" is not one of the buttons shown here.\n";
    }
}

class Driver {
public:
    // Only references are kept; the Session and the wizard must outlive the driver. a_ is the
    // session's Answers.
    Driver(TDisplayScreen& wizard, Session& session) : w_(wizard), s_(session), a_(session.Answers) {}

    // Answers pages until the window closes; gives the exit status.
    int Run() {
        // Already decided if a page was shown before the driver started; otherwise decided here.
        CheckUntil(s_, w_);
        if (!s_.UntilRefusal.empty()) {
            std::cerr << "tarnwick-setup: --until " << kUntilPages[*a_.Until] << ": setup never stops there: "
                      << s_.UntilRefusal << "; setup is cancelled before its first page.\n";
            // In uninstall mode BitBtn1 is the button pressed to cancel; otherwise Cancel picks
            // the bar's Cancel1 if it is shown.
            return Cancel(kExitUsage, startup::UninstallMode ? w_.BitBtn1 : nullptr);
        }
        int lastPage = -1, samePage = 0;
        while (!ui::Application().Terminated()) {
            const int page = w_.Page();
            // samePage counts consecutive turns on the same page. On the fourth turn in a row
            // (samePage 3), a run without questions stops instead of looping. An interactive run
            // may stay, because the user chooses each press.
            samePage = page == lastPage ? samePage + 1 : 0;
            lastPage = page;
            if (samePage > 2 && !a_.Interactive) return Stop("setup stays on this page; it is cancelled.");
            // --until is met on the page's first turn, before the page is answered.
            if (a_.Until && *a_.Until == page) return StopAt(page);
            const int status = Answer(page);
            // -1 means the page was answered, and the loop reads whatever page is now current.
            if (status >= 0) return status;
        }
        // If the application terminates between answers, the status last set is the result.
        return status_;
    }

private:
    // -1: answered, go on; otherwise the exit status (the window is closing or closed).
    int Answer(int page) {
        switch (page) {
            case wizard::wpLicense:
                // --accept clicks Accept directly; --decline goes through Press, so the decline is
                // announced and the run ends with kExitStopped.
                if (a_.Accept) return *a_.Accept ? Click(*w_.Accept) : Press(w_.decline);
                if (!a_.Interactive) return Stop("nobody accepted the licence (give --accept); setup is cancelled.");
                return AskPage(false);
            case wizard::wpDestination:
                // --dir is put into the field only once. When the page comes back, an interactive
                // user is asked instead, and a run without questions presses Next with whatever
                // the field holds.
                if (!a_.Dir.empty() && !dirGiven_) {
                    dirGiven_ = true;
                    w_.Main_Dir->TextChangedByBackend(a_.Dir);
                } else if (a_.Interactive && !AskDirectory()) {
                    return EndOfInput();
                }
                // Whether a directory was typed or kept, an interactive run still asks for a
                // button; Enter then means Next.
                return a_.Interactive ? AskPage(true) : Click(*w_.Next1);
            case wizard::wpFolders:
                // The options are applied once, so coming back to the page leaves the boxes as
                // they are. An option only ticks an unticked box and never unticks one.
                if (!foldersSet_) {
                    foldersSet_ = true;
                    if (a_.StartMenuFolder && !w_.CheckBox1->Checked()) ui::headless::Click(*w_.CheckBox1);
                    if (a_.DesktopFolder && !w_.CheckBox2->Checked()) ui::headless::Click(*w_.CheckBox2);
                }
                return a_.Interactive ? AskPage(true) : Click(*w_.Next1);
            case wizard::wpReady:
                if (a_.Install) return Click(*w_.Next1);
                // Only an explicit answer installs: Enter is no answer here.
                if (a_.Interactive) return AskPage(false);
                return Stop("give --install to install; setup is cancelled here.");
            case wizard::wpInstall:
                // Reaching this page in the loop means the install did not move on. A recorded
                // failure exits with kExitFailed; anything else stops as cancelled.
                if (!w_.InstallFailure().empty()) {
                    std::cout << "Setup stops: the installation failed: " << w_.InstallFailure() << "\n";
                    return Cancel(kExitFailed);
                }
                return Stop("the installation did not end.");
            case wizard::wpFinished: return AnswerFinish();
            case wizard::wpUninstaller: return AnswerUninstaller();
            // Welcome and any other page: asked, or Next pressed.
            default: return a_.Interactive ? AskPage(true) : Click(*w_.Next1);
        }
    }

    // The buttons of the bar that the page shows, forward first.
    std::vector<Choice> BarChoices() {
        std::vector<Choice> choices;
        // Forward answers are listed first, so the prompt's order differs from the printed bar's
        // order.
        for (ui::TButton* button : {w_.Accept, w_.decline, w_.Next1, w_.Back1, w_.Cancel1})
            if (button->Visible()) choices.push_back(ButtonChoice(button));
        return choices;
    }

    // Asks for one of the page's buttons and presses it; Enter presses "Next >>" when
    // enterIsNext and the page shows it.
    int AskPage(bool enterIsNext) {
        const auto choices = BarChoices();
        const Choice* byDefault = nullptr;
        for (const auto& choice : choices)
            if (enterIsNext && choice.Control == w_.Next1 && w_.Next1->Caption() == wizard::kNextCaption) byDefault = &choice;
        const Choice* chosen = AskChoice(choices, byDefault);
        // The end of input cancels through the bar's Cancel, as Cancel chooses it.
        if (!chosen) return EndOfInput();
        return Press(chosen->Control);
    }

    // Presses a button of the bar; Cancel and Decline end the run, and say so.
    int Press(ui::TControl* button) {
        if (button == w_.decline) {
            std::cout << "Setup stops: the licence was declined; nothing is installed.\n";
            // Decline is pressed itself, rather than Cancel, so the wizard sees the licence
            // declined.
            return Cancel(kExitStopped, w_.decline);
        }
        if (button == w_.Cancel1) {
            std::cout << "Setup stops: cancelled; nothing is installed.\n";
            return Cancel(kExitStopped);
        }
        // Any other button, including Back, is clicked, and the loop goes on to the page that
        // results.
        return Click(*button);
    }

    // The installation directory, typed (UTF-8) or kept with Enter. False at the end of
    // the input.
    bool AskDirectory() {
        for (;;) {
            std::cout << "Installation directory [" << w_.Main_Dir->Text() << "] (Enter: keep): " << std::flush;
            std::string typed;
            if (!std::getline(std::cin, typed)) {
                std::cout << "\n";
                return false;
            }
            typed = Trimmed(typed);
            if (typed.empty()) return true;
            // WindowsTextOfTyped turns the typed UTF-8 into Windows text. A name it cannot convert
            // is asked for again; an empty line keeps the field as it is.
            if (const auto dir = WindowsTextOfTyped(typed)) {
                w_.Main_Dir->TextChangedByBackend(*dir);
                return true;
            }
            std::cout << "  Windows cannot hold a character of that name here (code page 1252).\n";
        }
    }

    int AnswerUninstaller() {
        // Without the Remove button there is nothing to uninstall: BitBtn1 closes the page and the
        // run fails.
        if (!w_.Remove->Visible()) {
            std::cout << "Setup stops: no uninstall information was found here.\n";
            status_ = kExitFailed;
            ui::headless::Click(*w_.BitBtn1);
            return kExitFailed;
        }
        bool start = a_.Remove;
        if (!start && a_.Interactive) {
            std::vector<Choice> choices;
            for (ui::TButton* button : {w_.Remove, w_.BitBtn1})
                if (button->Visible()) choices.push_back(ButtonChoice(button));
            const Choice* chosen = AskChoice(choices, nullptr);
            // The end of input cancels through BitBtn1, the uninstaller page's own button.
            if (!chosen) return EndOfInput(w_.BitBtn1);
            if (chosen->Control == w_.BitBtn1) {
                std::cout << "Setup stops: cancelled; nothing is removed.\n";
                status_ = kExitStopped;
                ui::headless::Click(*w_.BitBtn1);
                return kExitStopped;
            }
            start = true;
        }
        // A run without questions removes only with --remove; otherwise it is cancelled on the
        // page.
        if (!start) {
            std::cout << "Setup stops: give --remove to uninstall; setup is cancelled here.\n";
            status_ = kExitStopped;
            ui::headless::Click(*w_.BitBtn1);
            return kExitStopped;
        }
        status_ = kExitDone;
        ui::headless::Click(*w_.Remove);
        // The outcome is read after the click, because the uninstall runs within it.
        for (const auto& line : w_.UninstallOutcome().KeptLines()) std::cout << "  left in place: " << line << "\n";
        std::cout << "Uninstalled: " << (w_.UninstallOutcome().PassesRan ? "the logged items" : "nothing logged")
                  << "; registration " << (w_.UninstallOutcome().RegistrationDeleted ? "deleted" : "not deleted")
                  << "; installation directory " << (w_.UninstallOutcome().TreeRemoved ? "emptied" : "not emptied")
                  << "\n";
        // Success needs the application to have terminated after the removal; a page still open
        // stops the run as cancelled.
        return ui::Application().Terminated() ? kExitDone : Stop("the uninstaller page did not close.");
    }

    // The finish page's choices that it shows, by the words of --finish.
    std::vector<Choice> FinishChoices() {
        std::vector<Choice> choices;
        if (w_.LaunchItOption->Visible()) choices.push_back({w_.LaunchItOption, "launch", 'l'});
        if (w_.reboot->Visible()) choices.push_back({w_.reboot, "restart", 'r'});
        // The keys are l, r and t: restart already holds r, so return takes its third letter.
        if (w_.ReturnToWIndows->Visible()) choices.push_back({w_.ReturnToWIndows, "return", 't'});
        return choices;
    }

    int AnswerFinish() {
        auto choices = FinishChoices();
        ui::TControl* choice = nullptr;
        if (!a_.Finish.empty()) {
            // --finish takes the matching visible option. A word whose option is hidden leaves the
            // preset choice checked, and the run still presses Finish.
            for (const auto& offered : choices)
                if (offered.Word == a_.Finish) choice = offered.Control;
            if (!choice) std::cout << "The finish page does not offer \"" << a_.Finish << "\"; its preset choice stays.\n";
        } else if (a_.Interactive) {
            // The choices, then the page's one button: Enter finishes with the choice marked.
            choices.push_back(ButtonChoice(w_.Finished1));
            const Choice* chosen = AskChoice(choices, &choices.back());
            if (!chosen) return EndOfInput();
            // Choosing Finished1 itself changes no option.
            if (chosen->Control != w_.Finished1) choice = chosen->Control;
        }
        if (choice) ui::headless::Click(*choice);
        // The radios are read after the click, so the message reports the choice that Finish will
        // act on.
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

    int Click(ui::TControl& control) {
        // headless::Click reports false when the control cannot be pressed. Otherwise -1 keeps the
        // loop going, or status_ is returned once the application has terminated.
        if (!ui::headless::Click(control)) return Stop("a button that is not offered was pressed.");
        return ui::Application().Terminated() ? status_ : -1;
    }

    int StopAt(int page) {
        std::cout << "Stopping at page " << page << " as asked (--until); setup is cancelled.\n";
        // Stopping where --until asked is success, even though the wizard is cancelled.
        return Cancel(kExitDone);
    }

    int Stop(const std::string& why) {
        std::cout << "Setup stops: " << why << "\n";
        return Cancel(kExitStopped);
    }

    int EndOfInput(ui::TControl* button = nullptr) {
        std::cout << "Setup stops: the input ended before an answer; setup is cancelled.\n";
        return Cancel(kExitStopped, button);
    }

    // Records the status, then presses the given button, or else the bar's Cancel when both the
    // bar and Cancel are visible. When no button is left, or the press is refused, the window is
    // closed directly; the status is returned either way.
    int Cancel(int status, ui::TControl* button = nullptr) {
        status_ = status;
        if (!button) button = w_.Panel1->Visible() && w_.Cancel1->Visible() ? w_.Cancel1 : nullptr;
        if (button && ui::headless::Click(*button)) return status;
        w_.Close();
        return status;
    }

    TDisplayScreen& w_;
    Session& s_;
    const WizardAnswers& a_;
    // kExitStopped until an answer sets otherwise, so an ending with no decided status counts as
    // cancelled.
    int status_ = kExitStopped;
    // Makes --dir apply only on the destination page's first turn.
    bool dirGiven_ = false;
    // Makes the folder options apply only on the folders page's first turn.
    bool foldersSet_ = false;
};

// Answers the Windows-file question of the uninstall run from --windows-files; every other
// dialog goes to the dialogs that were installed before.
class WindowsFileAnswers : public ui::Dialogs {
public:
    WindowsFileAnswers(ui::Dialogs& inner, ui::ModalResult answer) : inner_(inner), answer_(answer) {}
    ui::ModalResult MessageDlg(const std::string& text, ui::MsgType type, ui::MsgButtons buttons) override {
        // Only the Yes/No/All button set counts as the Windows-file question; every other message
        // goes to the inner dialogs.
        if (buttons != ui::MsgButtons::YesNoAll) return inner_.MessageDlg(text, type, buttons);
        std::string shown = text;
        // Carriage returns become spaces in the printed line only; the text passed on is
        // untouched.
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
    // The dialogs current when the wrapper was made; only a reference is kept, so they must
    // outlive it.
    ui::Dialogs& inner_;
    ui::ModalResult answer_;
};

int RunHeadlessWizard(Session& session) {
    const WizardAnswers& answers = session.Answers;
    // The main form must be the wizard that CreateWizard made; any other form fails the run.
    auto* wizard = dynamic_cast<TDisplayScreen*>(ui::Application().MainForm());
    if (!wizard) return kExitFailed;
    ui::Application().Dispatch([wizard] { wizard->Show(); });
    int status = kExitDone;
    if (startup::UninstallMode) {
        // Shown above: the uninstaller page is up with the installation found.
        std::optional<ui::ScopedDialogs> fileAnswers;
        // The wrapper is made only for a --windows-files answer. It wraps the dialogs current now
        // and lives until the function returns.
        if (answers.WindowsFiles != ui::ModalResult::None)
            fileAnswers.emplace(std::make_unique<WindowsFileAnswers>(ui::CurrentDialogs(), answers.WindowsFiles));
        wizard->OnUninstallStatus = [](const std::string& text) { std::cout << "  " << text << "\n" << std::flush; };
        // When showing has already ended the application, the driver is skipped and the status
        // stays kExitDone.
        if (!ui::Application().Terminated()) status = Driver(*wizard, session).Run();
        ui::Application().Run();
        return status;
    }
    // One second after showing, the wizard's timer opens the bootstrap window, which
    // expands the media and reads the script; its own timer runs within the modal showing.
    std::cout << "Expanding the install media into " << startup::WorkDir << "\n" << std::flush;
    // The headless clock moves by exactly the timer's interval, so the expansion and the script
    // read happen inside this call.
    ui::headless::Current().Advance(wizard->Timer1->Interval());
    // Checked before Terminated, so a failed expansion reports kExitFailed with its message
    // whatever state the window is in.
    if (startup::ExpandFailed) {
        std::cerr << "error: " << wizard->ExpansionFailure() << "\n";
        std::cout << "Setup stops: the install media could not be expanded.\n";
        status = kExitFailed;
    } else if (!ui::Application().Terminated()) {
        status = Driver(*wizard, session).Run();
    } else {
        // The wizard closed before its first page (its error has been shown).
        status = wizard->ExitCode();
        std::cout << "Setup stops: the wizard closed before its first page.\n";
    }
    // Frees the windows: the wizard's destruction releases the lists and the workspace.
    ui::Application().Run();
    return status;
}

}  // namespace

// Returns how many words were used: 0 when words[at] is not a wizard option, 1 for a flag or an
// option whose value is missing, and 2 for an option and its value. A bad value sets error but
// still uses both words. A repeated option overwrites the earlier one.
int ReadWizardOption(const std::vector<std::string>& words, std::size_t at, WizardAnswers& answers, std::string& error) {
    const std::string& word = words[at];
    if (word == "--accept" || word == "--decline") {
        const bool accept = word == "--accept";
        // Repeating the same word is no error; when they contradict, the error is set and the last
        // one given is still stored.
        if (answers.Accept && *answers.Accept != accept) error = "--accept and --decline contradict each other";
        answers.Accept = accept;
        return 1;
    }
    // Each flag can only set its answer to true; there is no option that clears one.
    for (auto [flag, set] : {std::pair{"--start-menu-folder", &answers.StartMenuFolder},
                             std::pair{"--desktop-folder", &answers.DesktopFolder}, std::pair{"--install", &answers.Install},
                             std::pair{"--remove", &answers.Remove}, std::pair{"--ask", &answers.Ask}})
        if (word == flag) {
            *set = true;
            return 1;
        }
    // takes names the accepted values; it is used in both error messages.
    const char* takes = word == "--dir"             ? "a Windows folder"
                        : word == "--finish"        ? "launch, restart or return"
                        : word == "--until"         ? "welcome, licence, destination, folders or summary"
                        : word == "--windows-files" ? "yes, no or all"
                                                    : nullptr;
    if (!takes) return 0;
    // A value cannot begin with "--": that is the next option, and this one's value is missing.
    if (at + 1 >= words.size() || words[at + 1].empty() || words[at + 1].rfind("--", 0) == 0) {
        error = word + " needs a value: " + takes;
        return 1;
    }
    const std::string& value = words[at + 1];
    const auto refuse = [&] { error = word + " takes " + takes + ", not \"" + value + "\""; };
    if (word == "--dir") {
        // Typed on a Linux command line: UTF-8, made Windows text.
        if (const auto dir = WindowsTextOfTyped(value))
            answers.Dir = *dir;
        else
            error = "--dir: Windows cannot hold a character of \"" + value + "\" (code page 1252)";
    } else if (word == "--finish") {
        if (value == "launch" || value == "restart" || value == "return")
            answers.Finish = value;
        else
            refuse();
    } else if (word == "--until") {
        // Takes "license" as well as the five words listed in the message.
        answers.Until = PageByWord(value);
        if (!answers.Until) refuse();
    } else {
        answers.WindowsFiles = value == "yes" ? ui::ModalResult::Yes
                               : value == "no" ? ui::ModalResult::No
                               : value == "all" ? ui::ModalResult::All
                                                : ui::ModalResult::None;
        if (answers.WindowsFiles == ui::ModalResult::None) refuse();
    }
    // 2 even after a refused value, so the bad value is not taken for an option.
    return 2;
}

EntrySteps HeadlessWizardSteps(const WizardAnswers& answers) {
    // The two lambdas share the session and keep it alive, so it lasts as long as the returned
    // steps.
    auto session = std::make_shared<Session>();
    session->Answers = answers;
    EntrySteps steps;
    steps.CreateWizard = [session](const startup::StartCommand& command, const EntrySteps& entry) {
        ui::Application().SetTitle(startup::ApplicationTitle);
        auto* wizard = ui::Application().CreateForm<TDisplayScreen>(
            command, [&entry](const startup::StartCommand& parsed) { InitWorkspaceReported(parsed, entry); });
        wizard->OnPageShown = [wizard, session](int page) {
            // The first page comes once the script is read: a --until that the script
            // rules out stops the run before anything is printed of it.
            CheckUntil(*session, *wizard);
            // A refused --until prints nothing; Driver::Run reports it and cancels.
            if (!session->UntilRefusal.empty()) return;
            // The install page is announced as its run begins; the page change that ends a
            // failed run would show it again.
            if (page == wizard::wpInstall && session->LastPrinted == wizard::wpInstall) return;
            session->LastPrinted = page;
            // The banner as the script dressed it, before the first page.
            if (!session->BannerShown) PrintBanner(std::cout, *wizard);
            session->BannerShown = true;
            PrintPage(std::cout, *wizard, page);
        };
    };
    // RunHeadlessWizard finds the wizard as the application's main form, so CreateWizard must have
    // run before this step.
    steps.RunMessageLoop = [session] { return RunHeadlessWizard(*session); };
    return steps;
}

}  // namespace tarnwick::app
