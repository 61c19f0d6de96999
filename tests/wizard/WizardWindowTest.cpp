// The wizard window with its bootstrap window on the headless toolkit, over media made for
// each test: the start, the pages and their buttons, the folders page and the summary, the
// destination check, closing, the install and finish pages, and the bootstrap window's
// failure paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/Platform.h"
#include "startup/ExitCode.h"
#include "startup/InstallPlan.h"
#include "startup/RunMode.h"
#include "utilities/ShellUtils.h"
#include "WizardFixture.h"
#include "startup/SetupLog.h"
#include "support/SetupLogLines.h"
#include "support/PictureFiles.h"

namespace tarnwick::test {
namespace {

using namespace wizard;

const std::string kDesktopSection =
    "\r\n[Desktop]\r\n"
    "Prog,<InstallDir>\\prog.exe,X,,X,C:\\app\\prog.exe,Grp,prog.exe\r\n"
    "Tool,<InstallDir>\\tool.exe,,X,,C:\\app\\tool.exe,Grp\\Tools,tool.exe\r\n";

std::string Script(bool restart, bool folders = true) {
    return std::string("[Setup Screen]\r\nText Line 1=Test App\r\nReStart Option=") + (restart ? "1" : "0") +
           "\r\nDisplay Desktop Options=" + (folders ? "1" : "0") + "\r\n" + kDesktopSection;
}

const std::vector<std::pair<std::string, std::string>> kFiles = {
    {"prog.exe", "MZ program"}, {"tool.exe", "MZ tool"}, {"docs\\LICENSE.TXT", kLicenseText}};
const std::vector<std::pair<std::string, std::string>> kFilesWithoutLicense = {{"prog.exe", "MZ program"},
                                                                               {"tool.exe", "MZ tool"}};

class WizardWindowTest : public WizardTest {
protected:
    void ExpectButtons(bool cancel, bool decline, bool accept, bool back, bool next) {
        EXPECT_EQ(w->Cancel1->Visible(), cancel);
        EXPECT_EQ(w->decline->Visible(), decline);
        EXPECT_EQ(w->Accept->Visible(), accept);
        EXPECT_EQ(w->Back1->Visible(), back);
        EXPECT_EQ(w->Next1->Visible(), next);
    }
    std::vector<bool> RowChecks() const {
        std::vector<bool> checks;
        for (const auto& row : w->ListView1->Items()) checks.push_back(row.Checked);
        return checks;
    }
};

TEST_F(WizardWindowTest, DesignOfTheWindowAndTheBootstrapWindow) {
    WriteMedia(Script(false), kFiles, {60});
    CreateWizard();
    EXPECT_EQ(w->Caption(), kWizardCaption);
    EXPECT_EQ(w->BorderStyle(), ui::bsNone);
    EXPECT_EQ(w->WindowState(), ui::wsMaximized);
    EXPECT_EQ(w->Color(), ui::clNavy);
    EXPECT_FALSE(w->Wizard->Visible());
    EXPECT_EQ(w->Wizard->Width(), 441);
    EXPECT_EQ(w->Wizard->Height(), 273);
    EXPECT_EQ(w->Panel1->Height(), 41);
    EXPECT_EQ(w->Notebook1->PageCount(), kPageCount);
    for (int i = 0; i < kPageCount; ++i) EXPECT_EQ(w->Notebook1->Page(i)->Name(), kPageNames[i]);
    EXPECT_TRUE(w->Next1->Default());
    EXPECT_EQ(w->Back1->Caption(), "<< &Back");
    // The licence text stands between the two wrapped labels, hiding neither.
    EXPECT_GE(w->LicenseMemo->Top(), w->Label3->Top() + w->Label3->Height());
    EXPECT_EQ(w->LicenseMemo->BoundsRect().Bottom, 185);
    EXPECT_LE(w->LicenseMemo->BoundsRect().Bottom, w->Label4->Top());
    EXPECT_EQ(w->LicenseMemo->Width(), 415);
    EXPECT_FALSE(w->LicenseMemo->WordWrap());
    EXPECT_EQ(w->Label14->Caption(), kWelcomeText);
    // The wrapped texts keep their widths and take the height of several lines.
    for (const auto* label : {w->Label14, w->Label3, w->Label4, w->Label6}) {
        EXPECT_EQ(label->Width(), label == w->Label14 || label == w->Label6 ? 290 : 415) << label->Name();
        EXPECT_GT(label->Height(), 20) << label->Name();
    }
    EXPECT_EQ(w->Label1Mark->Left(), 8);
    EXPECT_EQ(w->Label1Mark->Top(), w->Label1->Top());
    EXPECT_EQ(w->Start4Mark->Top(), w->Start4->Top());
    ASSERT_EQ(w->ListView1->Columns().size(), 2u);
    EXPECT_EQ(w->ListView1->Columns()[0].Caption, "Program to Add");
    EXPECT_EQ(w->ListView1->Columns()[1].Width, 110);
    EXPECT_TRUE(w->ListView1->SystemSmallImages());
    EXPECT_FALSE(w->Timer1->Enabled());
    EXPECT_EQ(w->TextInfo1->Caption(), kDesignTextInfo1);
    EXPECT_EQ(w->TextInfo1->Font().Height(), -32);
    EXPECT_EQ(w->TextInfo2->Top(), 48);
    EXPECT_EQ(w->TextInfo4->Align(), ui::alBottom);
    EXPECT_EQ(w->TextInfo4->Alignment(), ui::taCenter);
    EXPECT_EQ(w->SetupScreen->Effect(), ui::bdHorzIn);
    EXPECT_EQ(startup::SourceDir, media);

    ui::Application().Dispatch([this] { w->Show(); });
    EXPECT_TRUE(w->Timer1->Enabled());
    EXPECT_EQ(bootstrap::UNZIP, nullptr);
    backend.Advance(999);
    EXPECT_EQ(bootstrap::UNZIP, nullptr);
    // The expansion's first step lets messages run; by then the window is up.
    const int before = backend.ProcessMessagesCalls();
    backend.Advance(1);
    EXPECT_GT(backend.ProcessMessagesCalls(), before);
    EXPECT_EQ(bootstrap::UNZIP, nullptr);  // freed when it closed
    EXPECT_FALSE(startup::ExpandFailed);
    EXPECT_TRUE(w->Wizard->Visible());
    EXPECT_EQ(w->TextInfo1->Caption(), "Test App");
}

TEST_F(WizardWindowTest, OpensOnTheLicensePageWithAcceptAndDecline) {
    WriteMedia(Script(false), kFiles);
    StartWizard();
    ASSERT_FALSE(startup::ExpandFailed) << w->ExpansionFailure();
    EXPECT_TRUE(w->Wizard->Visible());
    EXPECT_EQ(w->Page(), wpLicense);
    EXPECT_EQ(w->FirstPage, wpLicense);
    EXPECT_FALSE(w->NoLicense);
    ExpectButtons(true, true, true, false, false);
    EXPECT_EQ(w->LicenseMemo->Lines(), (std::vector<std::string>{"LICENCE", "Use it well."}));
    // The panel centred on the 800 x 600 screen.
    EXPECT_EQ(w->Wizard->Left(), 400 - 441 / 2);
    EXPECT_EQ(w->Wizard->Top(), 300 - 273 / 2);
    EXPECT_TRUE(Shown().empty());

    // Back does nothing on the first page; Accept moves on.
    w->Back1Click();
    EXPECT_EQ(w->Page(), wpLicense);
    ASSERT_TRUE(Click(*w->Accept));
    EXPECT_EQ(w->Page(), wpDestination);
    ExpectButtons(true, false, false, true, true);
    ASSERT_TRUE(Click(*w->Back1));
    EXPECT_EQ(w->Page(), wpLicense);
    EXPECT_FALSE(w->Back1->Visible());
}

// Back is shown only where it leads to a page: without a licence the licence page is
// passed over in both directions, so the welcome page stays reachable when the wizard
// opened there, and the destination page offers no Back when it is the first page shown.
TEST_F(WizardWindowTest, BackLeadsToAPageOrIsHidden) {
    struct Case {
        const char* label;
        bool restart;  // ReStart Option: the wizard opens on the welcome page
        bool licence;
        int opens;
        std::optional<int> backFromDestination;  // nullopt: Back hidden there
    };
    const Case cases[] = {
        {"licence", false, true, wpLicense, wpLicense},
        {"welcome and licence", true, true, wpWelcome, wpLicense},
        {"no licence", false, false, wpDestination, std::nullopt},
        {"welcome, no licence", true, false, wpWelcome, wpWelcome},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ui::Application().Reset();
        w = nullptr;
        startup::ResetWorkspaceState();
        WriteMedia(Script(c.restart), c.licence ? kFiles : kFilesWithoutLicense);
        StartWizard();
        ASSERT_FALSE(startup::ExpandFailed) << w->ExpansionFailure();
        ASSERT_EQ(w->Page(), c.opens);
        EXPECT_FALSE(w->Back1->Visible()) << "Back on the first page";
        while (w->Page() != wpDestination) ASSERT_TRUE(Click(w->Page() == wpLicense ? *w->Accept : *w->Next1));
        EXPECT_EQ(w->Back1->Visible(), c.backFromDestination.has_value());
        if (!c.backFromDestination) continue;
        ASSERT_TRUE(Click(*w->Back1));
        EXPECT_EQ(w->Page(), *c.backFromDestination);
        EXPECT_EQ(w->Back1->Visible(), *c.backFromDestination != c.opens);
    }
}

TEST_F(WizardWindowTest, FoldersPageHiddenAndTheInstallCaption) {
    WriteMedia(Script(false, false), kFiles);
    StartWizard();
    ASSERT_TRUE(Click(*w->Accept));
    EXPECT_EQ(w->Next1->Caption(), "&Next >>");
    ASSERT_TRUE(Click(*w->Next1));
    EXPECT_EQ(w->Page(), wpReady);  // the folders page is passed over, the summary built
    EXPECT_EQ(w->Next1->Caption(), "&Install");
    EXPECT_EQ(w->Memo3->Lines(), (std::vector<std::string>{"Install To: " + startup::Main_Dir, "", "Folders:",
                                                            "Grp: Prog", "Shortcuts to Prog: StartMenu, Quick Launch",
                                                            "Grp\\Tools: Tool", "Shortcuts to Tool: Desktop"}));
    EXPECT_EQ(w->ListView1->ItemCount(), 6);
    ASSERT_TRUE(Click(*w->Back1));
    EXPECT_EQ(w->Page(), wpDestination);
    EXPECT_EQ(w->Next1->Caption(), "&Next >>");
}

// The rows are made once and keep the user's checks when the user comes Back; the summary is
// made each time the ready page is entered, from the directory, the folder checks and the
// rows as they then stand.
TEST_F(WizardWindowTest, SummaryFollowsTheChoicesAndBackKeepsTheRows) {
    WriteMedia(Script(false), kFiles);
    StartWizard();
    ASSERT_TRUE(Click(*w->Accept));
    ASSERT_TRUE(Click(*w->Next1));
    ASSERT_EQ(w->Page(), wpFolders);
    EXPECT_EQ(w->CreateFolder->Caption(), "Applications");
    const std::vector<bool> preset = {true, false, true, false, true, false};
    EXPECT_EQ(RowChecks(), preset);
    ASSERT_EQ(w->ListView1->ItemCount(), 6);
    EXPECT_EQ(w->ListView1->Item(0).Caption, "Prog");
    EXPECT_EQ(w->ListView1->Item(2).SubItems, (std::vector<std::string>{"Quick Launch"}));
    EXPECT_EQ(w->ListView1->Item(4).Caption, "Tool");
    EXPECT_TRUE(w->ListView1->Checkboxes());

    ASSERT_TRUE(ui::headless::ClickItemCheck(*w->ListView1, 0));
    ASSERT_TRUE(ui::headless::ClickItemCheck(*w->ListView1, 1));
    ASSERT_TRUE(Click(*w->CheckBox2));
    const std::string dir = startup::Main_Dir;
    struct Step {
        const char* label;
        std::function<void()> act;  // on the folders page, before Next
        std::vector<std::string> summary;
    };
    const Step steps[] = {
        {"the user's rows and \"Add Folder to Desktop\"", [] {},
         {"Install To: " + dir, "", "Folders:", "Grp: Prog", "Grp Desktop : Prog",
          "Shortcuts to Prog: Desktop, Quick Launch", "Grp\\Tools: Tool", "Grp\\Tools Desktop : Tool",
          "Shortcuts to Tool: Desktop"}},
        {"\"Add Folder to Start Menu\" too, and one row less", [this] {
             ASSERT_TRUE(Click(*w->CheckBox1));
             ASSERT_TRUE(ui::headless::ClickItemCheck(*w->ListView1, 4));
         },
         {"Install To: " + dir, "", "Folders:", "Grp: Prog", "Grp Desktop : Prog", "Grp StartMenu : Prog",
          "Shortcuts to Prog: Desktop, Quick Launch", "Grp\\Tools: Tool", "Grp\\Tools Desktop : Tool",
          "Grp\\Tools StartMenu : Tool"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        ASSERT_EQ(w->Page(), wpFolders);
        step.act();
        ASSERT_TRUE(Click(*w->Next1));
        ASSERT_EQ(w->Page(), wpReady);
        EXPECT_EQ(w->Memo3->Lines(), step.summary);
        // Back to the folders page: the rows stay as the user left them.
        const auto rows = RowChecks();
        ASSERT_TRUE(Click(*w->Back1));
        EXPECT_EQ(RowChecks(), rows);
    }
    // A new directory shows on the summary at the next entry.
    ASSERT_TRUE(Click(*w->Back1));
    w->SetMainDir("C:\\Other\\");
    ASSERT_TRUE(Click(*w->Next1));
    ASSERT_TRUE(Click(*w->Next1));
    EXPECT_EQ(w->Memo3->Lines().front(), "Install To: C:\\Other\\");
}

TEST_F(WizardWindowTest, DestinationRefusesDriveWindowsAndProgramFilesThemselves) {
    WriteMedia(Script(false), kFiles);
    StartWizard();
    ASSERT_TRUE(Click(*w->Accept));
    const std::string windowsDir = utilities::WindowsDir();
    const std::string drive = startup::WindowsDrive();
    for (const std::string& refused : {drive, drive.substr(0, 2), windowsDir, windowsDir + "\\",
                                       drive + "Program Files", drive + "program files\\"}) {
        w->Main_Dir->TextChangedByBackend(refused);
        EXPECT_EQ(startup::Main_Dir, refused);
        ASSERT_TRUE(Click(*w->Next1));
        EXPECT_EQ(w->Page(), wpDestination) << refused;
    }
    EXPECT_EQ(dialogs->History().size(), 6u);
    for (const auto& shown : dialogs->History()) EXPECT_EQ(shown.Kind, "message");
    w->Main_Dir->TextChangedByBackend(drive + "Program Files\\Test App");
    ASSERT_TRUE(Click(*w->Next1));
    EXPECT_EQ(w->Page(), wpFolders);
    EXPECT_EQ(dialogs->History().size(), 6u);
}

TEST_F(WizardWindowTest, CancelAndDeclineCloseThroughTheCloseQuery) {
    for (const bool useDecline : {false, true}) {
        WriteMedia(Script(false), kFiles);
        w = nullptr;
        StartWizard();
        const std::string work = startup::WorkDir;
        ASSERT_TRUE(windows.Exists(work));
        ASSERT_TRUE(Click(useDecline ? static_cast<ui::TControl&>(*w->decline) : *w->Cancel1));
        EXPECT_TRUE(ui::Application().Terminated());
        EXPECT_EQ(w->ExitCode(), startup::kExitCancelled);
        EXPECT_EQ(w->WindowState(), ui::wsMinimized);
        EXPECT_FALSE(w->Next1->OnClick);
        EXPECT_FALSE(w->Notebook1->OnPageChanged);
        EXPECT_FALSE(w->Accept->OnClick);
        Click(*w->Accept);  // detached: nothing moves
        EXPECT_EQ(w->Page(), wpLicense);
        // The end of the message loop frees the window: the workspace goes with it.
        ui::Application().Run();
        EXPECT_FALSE(windows.Exists(work));
        ui::Application().Reset();
        startup::ResetWorkspaceState();
    }
}

TEST_F(WizardWindowTest, InstallAndFinishPages) {
    WriteMedia(Script(false), kFiles);
    StartWizard();
    ASSERT_TRUE(Click(*w->Accept));
    const std::string dir = windows.Scratch() + "Installed\\";
    w->Main_Dir->TextChangedByBackend(dir);
    ASSERT_TRUE(Click(*w->Next1));
    // No shortcuts are made outside the test's folders.
    for (int row = 0; row < w->ListView1->ItemCount(); ++row)
        if (w->ListView1->ItemChecked(row)) {
            ASSERT_TRUE(ui::headless::ClickItemCheck(*w->ListView1, row));
        }
    ASSERT_TRUE(Click(*w->Next1));
    ASSERT_EQ(w->Page(), wpReady);
    std::vector<int> pages;
    ui::TRect installPanel;
    w->OnPageShown = [&](int page) {
        pages.push_back(page);
        if (page == wpInstall) installPanel = w->Wizard->BoundsRect();
    };
    ASSERT_TRUE(Click(*w->Next1));
    EXPECT_TRUE(w->InstallFailure().empty()) << w->InstallFailure();
    EXPECT_EQ(pages, (std::vector<int>{wpInstall, wpFinished}));
    // Install page: 300 x 105, centred across, its bottom 15 pixels above the banner's last line.
    EXPECT_EQ(installPanel, (ui::TRect{250, w->TextInfo4->Top() - 120, 550, w->TextInfo4->Top() - 15}));
    EXPECT_EQ(w->Page(), wpFinished);
    EXPECT_FALSE(w->Panel1->Visible());
    EXPECT_EQ(w->Wizard->BoundsRect(), (ui::TRect{400 - 220, 300 - 115, 400 + 220, 300 + 115}));
    EXPECT_EQ(w->RxLabel3->Caption(), "Test App");
    EXPECT_TRUE(w->ReturnToWIndows->Checked());
    EXPECT_EQ(w->Image1->Picture(), w->GreenImage->Picture());
    EXPECT_EQ(w->Label2Mark->Picture(), w->GreenImage->Picture());
    EXPECT_EQ(windows.ReadFileText(dir + "prog.exe"), "MZ program");
    EXPECT_EQ(windows.ReadFileText(dir + "LICENSE.TXT"), kLicenseText);
    EXPECT_TRUE(windows.Exists(dir + "uninstaller.cfg"));
    EXPECT_EQ(w->ExitCode(), startup::kExitSuccess) << "installed, even before Finished";

    ASSERT_TRUE(Click(*w->Finished1));
    EXPECT_TRUE(ui::Application().Terminated());
    EXPECT_EQ(w->ExitCode(), startup::kExitSuccess);
    EXPECT_FALSE(windows.Exists(startup::WorkDir));
    platform::Reg().DeleteKey(platform::RootKey::LocalMachine, std::string(startup::kUninstallKey) + "Test App");
}

#ifndef _WIN32
// "ReStart Windows" chosen while /NORESTART holds: not carried out, and the status says a
// restart is needed. (On the host only: a slip would restart the Windows under test.)
TEST_F(WizardWindowTest, RestartKeptByNoRestart) {
    std::string script = Script(false);
    script.insert(script.find("Text Line 1="), "ReBoot Option=1\r\n");
    WriteMedia(script, kFiles);
    CreateWizard();
    w->NoRestart = true;
    w->PresetDir = windows.Scratch() + "Preset Dir";
    StartWizard();
    ASSERT_TRUE(Click(*w->Accept));
    EXPECT_EQ(w->Main_Dir->Text(), windows.Scratch() + "Preset Dir") << "the directory given on the command line";
    ASSERT_TRUE(Click(*w->Next1));
    for (int row = 0; row < w->ListView1->ItemCount(); ++row)
        if (w->ListView1->ItemChecked(row)) {
            ASSERT_TRUE(ui::headless::ClickItemCheck(*w->ListView1, row));
        }
    ASSERT_TRUE(Click(*w->Next1));
    ASSERT_TRUE(Click(*w->Next1));
    ASSERT_EQ(w->Page(), wpFinished);
    ASSERT_TRUE(w->reboot->Visible());
    ASSERT_TRUE(Click(*w->reboot));
    ASSERT_TRUE(Click(*w->Finished1));
    EXPECT_EQ(w->ExitCode(), startup::kExitRestartNeeded);
    EXPECT_FALSE(std::filesystem::exists(windows.Root() / "restart.log"));
    platform::Reg().DeleteKey(platform::RootKey::LocalMachine, std::string(startup::kUninstallKey) + "Test App");
}
#endif

// The silent run on the same window, never shown: the script's defaults, the directory
// given, the preselected shortcuts only, status 0.
TEST_F(WizardWindowTest, SilentRunInstallsWithTheScriptsDefaults) {
    WriteMedia(Script(false), kFiles);
    CreateWizard();
    const std::string dir = windows.Scratch() + "Silent\\";
    w->PresetDir = dir;
    int pagesShown = 0;
    w->OnPageShown = [&](int) { ++pagesShown; };
    EXPECT_EQ(w->RunSilent(), startup::kExitSuccess) << w->InstallFailure() << w->ExpansionFailure();
    EXPECT_TRUE(ui::Application().Terminated());
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(pagesShown, 0);
    EXPECT_EQ(windows.ReadFileText(dir + "prog.exe"), "MZ program");
    EXPECT_TRUE(windows.Exists(dir + "uninstaller.cfg"));
    EXPECT_TRUE(Shown().empty()) << "no box";
    // The shortcut rows as the script preselects them: Prog in the Start menu and Quick
    // Launch, Tool on the desktop.
    EXPECT_EQ(RowChecks(), (std::vector<bool>{true, false, true, false, true, false}));
    ui::Application().Run();
    EXPECT_FALSE(windows.Exists(startup::WorkDir));
    platform::Reg().DeleteKey(platform::RootKey::LocalMachine, std::string(startup::kUninstallKey) + "Test App");
}

// Hostile pictures on the media (a huge animation saved as .bmp for the logo, a huge canvas
// of many frames as the background): the banner goes on without them, the install log
// says why, and the installation runs to its end without a box.
TEST_F(WizardWindowTest, UnusablePicturesOnTheMediaLeaveACleanRun) {
    using namespace pictures;
    tarnwick::test::SetupLogLines log;
    const auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
    auto files = kFiles;
    files.push_back({"logo.bmp", text(GifOf(3000, 3000, std::vector<GifFrame>(3, EmptyFrame(3000, 3000, 3))))});
    files.push_back({"back.bmp", text(GifOf(8000, 8000, std::vector<GifFrame>(12, EmptyFrame(8000, 8000))))});
    WriteMedia("[Setup Screen]\r\nText Line 1=Test App\r\nLogo File=C:\\app\\logo.bmp\r\n"
               "BitMap=C:\\app\\back.bmp\r\nDisplay Style=Stretch Bitmap Image\r\n",
               files);
    CreateWizard();
    const auto designBitmap = w->SetupScreen->Bitmap();
    const std::string dir = windows.Scratch() + "Pictures\\";
    w->PresetDir = dir;
    EXPECT_EQ(w->RunSilent(), startup::kExitSuccess) << w->InstallFailure() << w->ExpansionFailure();
    EXPECT_FALSE(w->LogoImage2->Visible());
    EXPECT_FALSE(w->ImageHolder1->Visible());
    EXPECT_EQ(w->SetupScreen->Bitmap(), designBitmap);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_EQ(windows.ReadFileText(dir + "prog.exe"), "MZ program");
    for (const char* name : {"logo.bmp", "back.bmp"}) {
        const auto said = std::count_if(log.Lines.begin(), log.Lines.end(), [&](const std::string& line) {
            return line.find("skipped|") == 0 && line.find(name) != std::string::npos &&
                   line.find("The picture is too large") != std::string::npos;
        });
        EXPECT_EQ(said, 1) << name;
    }
    ui::Application().Run();
    platform::Reg().DeleteKey(platform::RootKey::LocalMachine, std::string(startup::kUninstallKey) + "Test App");
}

// ---- the bootstrap window's failure paths, through the window ----

const std::string kBox2 = "show: Please Insert Disk #2 into Floppy Drive.";
const std::string kError = "show: Error Expanding Files!!";

TEST_F(WizardWindowTest, MissingSegmentTwoBoxesThenRetryThenCancel) {
    WriteMedia(Script(false), kFiles, {60});
    platform::Files().DeleteFile(media + "disk.002");
    dialogs->Push(ui::ModalResult::Cancel);  // the retry box
    int wizardVisibleAtClose = -1;
    bool looked = false;
    dialogs->OnShowMessage = [&](const std::string& text) {
        auto* unzip = bootstrap::UNZIP;
        if (!looked && unzip) {
            // The bootstrap window as it stands while it asks for the disk.
            looked = true;
            EXPECT_EQ(unzip->Caption(), "TWK2000 - Setup");
            EXPECT_EQ(unzip->ClientWidth(), 339);
            EXPECT_EQ(unzip->ClientHeight(), 71);
            EXPECT_EQ(unzip->BorderIcons(), 0u);
            EXPECT_EQ(unzip->BorderStyle(), ui::bsSingle);
            EXPECT_EQ(unzip->Position(), ui::poScreenCenter);
            EXPECT_TRUE(unzip->Modal());
            EXPECT_EQ(unzip->Font().Height(), -13);
            EXPECT_EQ(unzip->Label1->BoundsRect(), (ui::TRect{16, 8, 329, 41}));
            EXPECT_EQ(unzip->Label1->Caption(), bootstrap::kUnzipLabelText);
            EXPECT_EQ(unzip->Label1->Font().Height(), -11);
            EXPECT_TRUE(unzip->Label1->WordWrap());
            EXPECT_EQ(unzip->ProgressBar1->BoundsRect(), (ui::TRect{16, 48, 329, 65}));
            // No plan yet when segment 1 was mounted: maximum 2, and the bar full.
            EXPECT_EQ(unzip->ProgressBar1->Max(), 2);
            EXPECT_EQ(unzip->ProgressBar1->Position(), 2);
            EXPECT_FALSE(unzip->Timer1->Enabled());
            // The wizard shows the design texts until the script replaces them.
            EXPECT_EQ(w->TextInfo1->Caption(), kDesignTextInfo1);
            EXPECT_EQ(w->TextInfo2->Caption(), kDesignTextInfo2);
            EXPECT_FALSE(w->Wizard->Visible());
        }
        if (text == bootstrap::kExpandErrorText) {
            ASSERT_NE(bootstrap::UNZIP, nullptr);  // the box comes while the window is up
            wizardVisibleAtClose = w->Wizard->Visible();
        }
    };
    StartWizard();
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], kBox2);
    EXPECT_EQ(shown[1], kBox2);
    EXPECT_EQ(shown[2].rfind("message: Unable to locate \"disk.002\"", 0), 0u) << shown[2];
    EXPECT_EQ(shown[3], kError);
    EXPECT_TRUE(looked);
    EXPECT_EQ(wizardVisibleAtClose, 0);
    EXPECT_TRUE(startup::ExpandFailed);
    EXPECT_EQ(w->ExpansionFailure(), "(TSegCompress) Operation aborted by user");
    EXPECT_EQ(w->ExitCode(), startup::kExitFailed);
    EXPECT_EQ(bootstrap::UNZIP, nullptr);
    // The wizard closes after showing its panel; its end removes the workspace.
    EXPECT_TRUE(w->Wizard->Visible());
    EXPECT_TRUE(ui::Application().Terminated());
    const std::string work = startup::WorkDir;
    EXPECT_TRUE(windows.Exists(work));
    ui::Application().Run();
    EXPECT_FALSE(windows.Exists(work));
}

TEST_F(WizardWindowTest, MissingSegmentInsertedAtTheRetryBoxContinues) {
    WriteMedia(Script(false), kFiles, {60});
    const auto disk2 = windows.ReadFileBytes(media + "disk.002");
    platform::Files().DeleteFile(media + "disk.002");
    dialogs->Push(ui::ModalResult::Ok);
    dialogs->OnMessageDlg = [&](const std::string&) { windows.WriteFileBytes(media + "disk.002", disk2); };
    StartWizard();
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], kBox2);
    EXPECT_EQ(shown[1], kBox2);
    EXPECT_FALSE(startup::ExpandFailed) << w->ExpansionFailure();
    EXPECT_EQ(w->Page(), wpLicense);
    EXPECT_EQ(windows.ReadFileText(startup::WorkDir + "app\\prog.exe"), "MZ program");
}

TEST_F(WizardWindowTest, FailingScriptReadEndsTheExpansion) {
    // A "Main Directory" value that is not a string: the reader's error is an expansion error.
    WriteMedia("[Setup Screen]\r\nMain Directory=HKEY_LOCAL_MACHINE,Software\\TarnwickTest\\Bad,Dir,X\r\n", kFiles);
    {
        auto key = platform::Reg().OpenKey(platform::RootKey::LocalMachine, "Software\\TarnwickTest\\Bad", true);
        ASSERT_TRUE(key);
        key->WriteInteger("Dir", 7);
    }
    StartWizard();
    EXPECT_EQ(Shown(), (std::vector<std::string>{kError}));
    EXPECT_TRUE(startup::ExpandFailed);
    EXPECT_EQ(w->ExpansionFailure(), "Invalid data type for 'Dir'");
    EXPECT_TRUE(ui::Application().Terminated());
    platform::Reg().DeleteKey(platform::RootKey::LocalMachine, "Software\\TarnwickTest");
}

}  // namespace
}  // namespace tarnwick::test
