// The wizard window TDisplayScreen: a borderless, maximised window whose client area is the
// banner SetupScreen (four text lines with drop shadows, a logo, a gradient or bitmap
// background), with the wizard panel Wizard centred on it: the page book Notebook1 of
// eight pages (wizard/WizardRules.h lists them) above the button bar Panel1.
//
// Road of an installation through the window:
//   FormCreate     controls made, status marks and LicenseMemo, welcome texts, InitWorkspace
//   FormShow       install mode: Timer1 on
//   Timer1Timer    bootstrap window TUNZIP shown modally (expansion, ReadInstallScript);
//                  on failure the window closes; otherwise licence search, first page
//   Notebook1PageChanged   each page's entry actions (one switch, below)
//   Next1Click / Back1Click / acceptClick   moves by WizardRules
//   page 5         install::RunInstall, ending on page 6
//   Finished1Click install::Finished1Click, which closes the window
//   FormCloseQuery handlers detached, window minimised (never refuses)
//   FormDestroy    lists released, workspace folder removed (when this run made it)
//
// Road of an uninstallation (started in an installation directory):
//   FormShow       page 7, the installation found (uninstall/UninstallStart.h), the
//                  self-removal script written, the banner dressed from the installation's
//                  copy of install.cfg
//   removeClick    the uninstall run (uninstall/UninstallRun.h) through the page's controls
//   FormDestroy    the self-removal script started hidden, only after a run
//
// The banner routines AdjustFonts1Click, LoadLogo1Click, LogoPosChanges1Click and
// DisplayStyleChanges1Click lay out the banner after the script is read and on each resize.
//
// Decisions of this implementation:
// - Back is hidden wherever it leads to no page (WizardRules BackPage): on the first page,
//   and on the destination page when the wizard opened on a licence page that was passed
//   over. Without a licence, Back from the destination page goes to the welcome page when
//   the wizard opened there.
// - The folders page's rows are made when the page is first entered and kept when the user
//   comes Back to it; the ready page's summary is made each time that page is entered, from
//   the directory, the two folder checks and the rows as they then stand.
// - The destination page refuses a drive root, the Windows directory and the Program Files
//   folder itself (install::InstallDirectoryRefusal): Next shows why and stays on the page.
// - A licence file that exists but cannot be read: the error is shown and the wizard
//   closes, since the licence cannot be offered for acceptance.
// - The workspace folder is removed at destruction only when this run made it.
// - An install run that stops on an error shows it on the install page and offers Cancel.
// - Cancel (BitBtn1) is disabled while the uninstall run goes on, like Start: a click on it
//   between two items would close the window under the running passes.
// - The uninstall page shows the run's status text in StatusText, beside the "Status:"
//   caption Label5, with ProgressBar2 under both.
// - When the self-removal script cannot be written, the error is shown and the page stays
//   as it is (Start offered); the run then leaves the setup program and the emptied
//   installation directory behind.
// - ExitCode() gives the program's exit status (startup/ExitCode.h) from what happened:
//   success, cancelled before anything was done, failed, or success with a restart that
//   NoRestart kept from happening.
//
// Silent runs (RunSilent, wizard/SilentRun.cpp) never show the window: the same handlers
// run in the order a user would trigger them, with the script's defaults for every choice.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "install/InstallPage.h"
#include "startup/Workspace.h"
#include "uninstall/UninstallRun.h"
#include "uninstall/UninstallStart.h"
#include "ui/AnimatedImage.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/DirectoryEdit.h"
#include "ui/Form.h"
#include "ui/GradientPanel.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ListView.h"
#include "ui/Memo.h"
#include "ui/PageBook.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"
#include "ui/RadioButton.h"
#include "ui/Timer.h"
#include "wizard/WizardRules.h"

namespace tarnwick::wizard {

// The window caption: the product and the maker's web address.
inline constexpr const char* kWizardCaption = "Tarnwick 2000 (http://www.tarnwick.example/)";

// Default texts of the banner's four lines, before the script gives its own.
inline constexpr const char* kDefaultTextLine1 = "Tarnwick 2000 Application";
inline constexpr const char* kDefaultTextLine2 = "Tarnwick Software";
inline constexpr const char* kDefaultTextLine3 = "Visit us at http://www.tarnwick.example/";
inline constexpr const char* kDefaultTextLine4 = "Copyright (C) 2000 Tarnwick Software. All rights reserved.";

// Design texts of the first two lines while the media are expanded.
inline constexpr const char* kDesignTextInfo1 = "Initializing Wizard For TWK2000  .....";
inline constexpr const char* kDesignTextInfo2 = "De-Compressing .... Please Standby.";

inline constexpr const char* kWelcomeText =
    "It is strongly recommended that you exit all windows programs before running this Setup program. "
    "Click Cancel to quit Setup and then close any programs you have running ( Re-Boot if Necessary ). "
    "Click Next continue with Setup Program.";

class TDisplayScreen : public ui::TForm {
public:
    // command: the parsed command line, for InitWorkspace at the end of FormCreate and for
    // uninstall mode's start. initWorkspace, when set, runs in InitWorkspace's place (the
    // program entry reports its error its own way).
    using InitWorkspaceStep = std::function<void(const startup::StartCommand&)>;
    TDisplayScreen(ui::TComponent* owner, startup::StartCommand command = {}, InitWorkspaceStep initWorkspace = {});
    ~TDisplayScreen() override;

    // The banner.
    ui::TGradientPanel* SetupScreen;
    ui::TShadowLabel* TextInfo1;
    ui::TShadowLabel* TextInfo2;
    ui::TShadowLabel* TextInfo3;
    ui::TShadowLabel* TextInfo4;
    ui::TImage* LogoImage2;
    ui::TPanel* ImageHolder1;
    ui::TAnimatedImage* LogoImage;

    // The wizard panel and its button bar.
    ui::TPanel* Wizard;
    ui::TPageBook* Notebook1;
    ui::TPanel* Panel1;
    ui::TBevel* Bevel1;
    ui::TBitBtn* Cancel1;
    ui::TBitBtn* decline;
    ui::TBitBtn* Accept;
    ui::TBitBtn* Back1;
    ui::TBitBtn* Next1;

    // Page 0: welcome.
    ui::TLabel* Label14;
    ui::TLabel* Label15;
    ui::TLabel* Label16;
    ui::TGradientPanel* GradPan5;
    // Page 1: licence.
    ui::TLabel* Label3;
    ui::TLabel* Label4;
    ui::TMemo* LicenseMemo = nullptr;  // made by FormCreate
    // Page 2: destination.
    ui::TLabel* Label6;
    ui::TGroupBox* GroupBox1;
    ui::TDirectoryEdit* Main_Dir;
    ui::TGradientPanel* GradPan6;
    // Page 3: folders.
    ui::TLabel* CreateFolder;
    ui::TCheckBox* CheckBox1;
    ui::TCheckBox* CheckBox2;
    ui::TListView* ListView1;
    ui::TGradientPanel* GradPan3;
    // Page 4: ready to install.
    ui::TShadowLabel* RxLabel5;
    ui::TMemo* Memo3;
    ui::TGradientPanel* GradPan1;
    // Page 5: install.
    ui::TLabel* source;
    ui::TImage* Image1;
    ui::TLabel* Dest1;
    ui::TLabel* Label1;
    ui::TLabel* Label2;
    ui::TProgressBar* ProgressBar1;
    ui::TImage* GreenImage;
    ui::TImage* Label1Mark = nullptr;  // made by FormCreate
    ui::TImage* Label2Mark = nullptr;
    // Page 6: finished.
    ui::TShadowLabel* RxLabel2;
    ui::TShadowLabel* RxLabel3;
    ui::TRadioButton* reboot;
    ui::TRadioButton* LaunchItOption;
    ui::TLabel* LaunchIt;
    ui::TRadioButton* ReturnToWIndows;
    ui::TBitBtn* Finished1;
    ui::TGradientPanel* GradPan4;
    // Page 7: uninstaller.
    ui::TLabel* Start1;
    ui::TLabel* Start2;
    ui::TLabel* Start3;
    ui::TLabel* Start4;
    ui::TImage* Start1Mark = nullptr;
    ui::TImage* Start2Mark = nullptr;
    ui::TImage* Start3Mark = nullptr;
    ui::TImage* Start4Mark = nullptr;
    ui::TLabel* Label5;
    ui::TLabel* StatusText;  // the run's status text, beside Label5
    ui::TProgressBar* ProgressBar2;
    ui::TBitBtn* Remove;
    ui::TBitBtn* BitBtn1;

    ui::TTimer* Timer1;

    // The lowest page Back may reach; true when no licence text was found.
    int FirstPage = 0;
    bool NoLicense = true;
    // The current directory when the window was created.
    std::string StartDir;

    // Set by the program entry from its switches, before the window is shown.
    // NoRestart: "ReStart Windows" is not carried out; the exit status says it is needed.
    bool NoRestart = false;
    // The installation directory offered on the destination page instead of the script's.
    std::string PresetDir;
    // The answer to "File Possible used by Windows." without asking (a silent run).
    std::optional<uninstall::TConfirmAnswer> WindowsFilesAnswer;

    // The exit status of the program as things stand (startup/ExitCode.h).
    int ExitCode() const;
    // The whole run without showing the window: install mode expands the media, takes the
    // script's defaults (PresetDir as the installation directory when set), installs and
    // finishes without launching anything visible or restarting; uninstall mode finds the
    // installation and removes it, answering the Windows-file question with
    // WindowsFilesAnswer (No unless set). Returns ExitCode(); the window is closed.
    int RunSilent();

    // Event handlers.
    void FormCreate();
    void FormShow();
    void FormResize();
    void Timer1Timer();
    void Notebook1PageChanged();
    void Next1Click();
    void Back1Click();
    void acceptClick();
    void declineClick();
    void Cancel1Click();
    void BitBtn1Click();
    void Finished1Click();
    void removeClick();
    void FormCloseQuery(bool& CanClose);
    void FormDestroy();

    // The ready page's text, from the choices as they stand (called as the page is entered).
    void BuildReadySummary();
    // The folders page's rows from DesktopEntries, checked as the script presets them; made
    // once, when the folders page is first entered (or by BuildReadySummary without it).
    void BuildFolderRows();

    // The installation script (wizard/InstallScript.cpp).
    void ReadInstallScript(const std::string& folder);

    // The banner (wizard/Banner.cpp).
    void AdjustFonts1Click();
    void LoadLogo1Click();
    void LogoPosChanges1Click();
    void DisplayStyleChanges1Click();

    // Shows a page: its entry actions run through the page book's change event.
    void ShowPage(int page) { Notebook1->SetPageIndex(page); }
    int Page() const { return Notebook1->PageIndex(); }

    // Main_Dir's text and the installation directory of startup/ are one value.
    void SetMainDir(const std::string& dir);

    // Why the last expansion failed (empty when it did not), for front ends that print it.
    const std::string& ExpansionFailure() const { return expansionFailure_; }
    // The error that stopped the install run (empty when none).
    const std::string& InstallFailure() const { return installFailure_; }
    // The messages of script entries that the install run passed over.
    const std::vector<std::string>& SkippedEntries() const { return skipped_; }
    // Called at each page's entry, after its entry actions (front ends print the page).
    std::function<void(int page)> OnPageShown;
    // Uninstall mode: what the start found, and whether the run has taken place.
    const uninstall::UninstallStart& UninstallStartFound() const { return uninstallStart_; }
    bool UninstallRan() const { return uninstallRan_; }
    const uninstall::UninstallResult& UninstallOutcome() const { return uninstallResult_; }
    // Called with each step caption as its pass begins and each status text of the
    // uninstall run (front ends print them).
    std::function<void(const std::string& text)> OnUninstallStatus;

private:
    void BuildDesign();
    void BuildBanner();
    void BuildPages();
    void BuildButtonBar();
    ui::TImage* MakeMark(ui::TPage* page, ui::TLabel* beside);
    void CentrePanel(int width, int height);
    void ShowButtonBar(bool show);
    void LetMessagesRun();
    // The same, at most once every 20 ms: for the runs that ask after every file.
    void LetMessagesRunNowAndThen();
    void SearchLicense();
    void EnterInstallPage();
    void PageEntry(int page);
    void UninstallShow();
    void Finish(const install::FinishChoices& choices);

    class InstallPageOfWizard;
    friend class InstallPageOfWizard;
    class UninstallPageOfWizard;
    friend class UninstallPageOfWizard;

    startup::StartCommand command_;
    std::chrono::steady_clock::time_point lastMessageTurn_{};
    InitWorkspaceStep initWorkspace_;
    std::string expansionFailure_;
    std::string installFailure_;
    std::vector<std::string> skipped_;
    bool installing_ = false;
    bool silentRun_ = false;  // RunSilent runs: nothing is shown
    bool folderRowsBuilt_ = false;
    uninstall::UninstallStart uninstallStart_;
    uninstall::UninstallResult uninstallResult_;
    bool uninstallRan_ = false;
    bool quietPageChange_ = false;  // OnPageShown waits until uninstall mode's start is done
    bool installCompleted_ = false;
    bool finished_ = false;
    bool restartSkipped_ = false;
    std::string startFailure_;      // the licence could not be read
};

}  // namespace tarnwick::wizard
