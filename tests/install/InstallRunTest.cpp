// Headless install runs over small plans on the platform backend.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

#include "InstallTestSupport.h"
#include "install/RegisterUninstall.h"
#include "install/SharedFiles.h"
#include "install/UninstallLog.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/CommandLine.h"
#include "startup/InstallPlan.h"
#include "startup/RunMode.h"
#include "startup/SetupLog.h"
#include "support/SetupLogLines.h"
#include "startup/Workspace.h"

namespace tarnwick::install::test {
namespace {

using platform::RootKey;

std::string ReadValue(RootKey root, const std::string& path, const std::string& name) {
    auto key = platform::Reg().OpenKey(root, path, false);
    return key ? key->ReadString(name) : std::string("<no key>");
}

// One plan that meets most rules of the log at once: ordinary folders, a directory entry,
// files for System and Fonts, a directory entry that is the System folder, an existing
// folder below the Windows directory, one destination twice, a nested group with the
// desktop group, a shortcut entry without group (its own shortcuts only), INI and registry
// entries with commas and an empty value name, and entries that cannot be carried out.
TEST_F(InstallTest, FullRunLogsEveryChangeInOrder) {
    const auto helpFolder = windowsDir + "\\TwkHelpTest\\";
    windows.CreateDirectories(helpFolder);  // exists before the run, like C:\WINDOWS\Help
    // The System folder is there, as on every Windows 9x (a Wine prefix may lack it; the run
    // would then log it as a folder it created).
    windows.CreateDirectories(windowsDir + "\\System");
    RememberTree(helpFolder);
    for (const char* name : {"\\System\\TWKTEST.DLL", "\\Fonts\\TWKTEST.TTF", "\\TWKTEST.INI"})
        Remember(windowsDir + name);
    for (const auto& base : {startMenu, desktop, programs}) RememberTree(base + "TwkTest Vendor");
    for (const auto& base : {startMenu, desktop}) Remember(base + "Viewer.lnk");
    for (const auto& base : {startMenu, desktop, quickLaunch}) Remember(base + "Broken.lnk");

    Stage("C:\\app\\viewer.exe", "viewer program");
    Stage("C:\\app\\help\\viewer.hlp", "help");
    Stage("C:\\app\\help\\index.hlp", "index");
    Stage("C:\\app\\sys\\TWKTEST.DLL", "library");
    Stage("C:\\app\\fonts\\TWKTEST.TTF", "font");
    Stage("C:\\app\\winhelp\\TWKTEST.HLP", "windows help");
    Stage("C:\\app\\v1\\readme.txt", "first readme");
    Stage("C:\\app\\v2\\readme.txt", "second readme");
    Plan({
        "Installation Directory,C:\\app\\viewer.exe",
        "Installation Directory,Help,C:\\app\\help\\viewer.hlp",
        "Installation Directory\tHelp\tC:\\app\\help\\index.hlp",
        "Installation Directory,Data,C:\\app\\data\\",
        "System,C:\\app\\sys\\TWKTEST.DLL",
        "Fonts,C:\\app\\fonts\\TWKTEST.TTF",
        "System,C:\\app\\sysdir\\",
        "Windows,TwkHelpTest,C:\\app\\winhelp\\TWKTEST.HLP",
        "Installation Directory,C:\\app\\v1\\readme.txt",
        "Installation Directory,C:\\app\\v2\\readme.txt",
    });
    startup::DesktopEntries = {
        "Viewer,<InstallDir>\\viewer.exe,X,X,,C:\\app\\viewer.exe,TwkTest Vendor\\Viewer,C:\\app\\viewer.ico",
        "Broken,<InstallDir>\\viewer.exe,X,,,C:\\app\\viewer.exe,,",
    };
    startup::IniRegEntries = {
        "TWKTEST.INI,Options,Path,C:\\Viewer,dropped",
        "HKEY_LOCAL_MACHINE\\Software\\TwkTest,Settings,Path,C:\\Viewer",
        "HKEY_CURRENT_USER\\Software\\TwkTest,Settings,,default value",
        "HKEY_CLASSES_ROOT\\.twktest,Shell,,TwkTest.Document",
        ",,,",
        "HKEY_BOGUS\\Software\\TwkTest,Settings,Path,x",
        "TWKTEST.INI,,Key,1",
    };
    choices.CheckBox2 = true;                                 // the group also on the desktop
    choices.ShortcutRows = {true, true, false, true, true, true};  // entry 1: Start menu and desktop

    const auto outcome = Run();
    ASSERT_TRUE(outcome.Completed) << outcome.Error;
    EXPECT_TRUE(page.Failures.empty());

    EXPECT_EQ(LogLines(), Expand(std::vector<std::string>{
                              "[Created Folders]",
                              "<I>=",
                              "<I>Help\\=",
                              "<I>Data\\=",
                              "[Files]",
                              "<I>*.*=",
                              "<I>Help\\*.*=",
                              "<I>Data\\*.*=",
                              "<W>\\System\\TWKTEST.DLL=",
                              "<W>\\Fonts\\TWKTEST.TTF=",
                              "<W>\\TwkHelpTest\\TWKTEST.HLP=",
                              "<SM>Viewer.lnk=",
                              "<SD>Viewer.lnk=",
                              "<SD>TwkTest Vendor\\Viewer\\Viewer.lnk=",
                              "<SP>TwkTest Vendor\\Viewer\\Viewer.lnk=",
                              "<SM>Broken.lnk=",
                              "<SD>Broken.lnk=",
                              "<Q>Broken.lnk=",
                              "<W>\\TWKTEST.INI=",
                              "[Folder]",
                              "<I>Data\\=",
                              "<SM>TwkTest Vendor\\Viewer=",
                              "<SM>TwkTest Vendor=",
                              "<SD>TwkTest Vendor\\Viewer=",
                              "<SD>TwkTest Vendor=",
                              "<SP>TwkTest Vendor\\Viewer=",
                              "<SP>TwkTest Vendor=",
                              // Counted under SharedDLLs; the registry keys made on the way.
                              "[Shared Files]",
                              "<W>\\System\\TWKTEST.DLL=",
                              "<W>\\Fonts\\TWKTEST.TTF=",
                              "[Created Keys]",
                              "HKEY_LOCAL_MACHINE\\Software\\TwkTest=",
                              "HKEY_CURRENT_USER\\Software\\TwkTest=",
                              "HKEY_CLASSES_ROOT\\.twktest=",
                              "[Registry]",
                              "HKEY_LOCAL_MACHINE\\Software\\TwkTest\\Settings=",
                              "HKEY_CURRENT_USER\\Software\\TwkTest\\Settings=",
                              "HKEY_CLASSES_ROOT\\.twktest\\Shell=",
                              "[Name]",
                              "Title=Tarnwick Test Viewer",
                          }));

    // Files: the later of two entries for one destination wins; the workspace is gone.
    EXPECT_EQ(Read(installDir + "viewer.exe"), "viewer program");
    EXPECT_EQ(Read(installDir + "Help\\index.hlp"), "index");
    EXPECT_EQ(Read(installDir + "readme.txt"), "second readme");
    EXPECT_EQ(Read(installDir + "setup.exe"), "setup program");
    EXPECT_EQ(Read(installDir + "finstall.cfg"), "install plan");
    EXPECT_EQ(Read(windowsDir + "\\System\\TWKTEST.DLL"), "library");
    EXPECT_EQ(Read(helpFolder + "TWKTEST.HLP"), "windows help");
    EXPECT_TRUE(windows.Exists(installDir + "Data\\"));
    EXPECT_FALSE(windows.Exists(startup::WorkDir));

    // Shortcuts: the group on the desktop and in the Programs menu, the two single ones; the
    // entry without group has its own shortcuts and no group part.
    EXPECT_TRUE(windows.Exists(desktop + "TwkTest Vendor\\Viewer\\Viewer.lnk"));
    EXPECT_TRUE(windows.Exists(programs + "TwkTest Vendor\\Viewer\\Viewer.lnk"));
    EXPECT_FALSE(windows.Exists(startMenu + "TwkTest Vendor\\Viewer\\Viewer.lnk"));
    EXPECT_TRUE(windows.Exists(startMenu + "Viewer.lnk"));
    EXPECT_TRUE(windows.Exists(desktop + "Viewer.lnk"));
    EXPECT_TRUE(windows.Exists(startMenu + "Broken.lnk"));
    EXPECT_TRUE(windows.Exists(desktop + "Broken.lnk"));
    EXPECT_FALSE(windows.Exists(programs + "Broken.lnk"));
    EXPECT_FALSE(windows.Exists(programs + "\\Broken.lnk"));

    // INI and registry entries; the text after a fourth comma is dropped.
    EXPECT_EQ(platform::Profiles().ReadString("TWKTEST.INI", "Options", "Path", "?"), "C:\\Viewer");
    EXPECT_EQ(ReadValue(RootKey::LocalMachine, "Software\\TwkTest\\Settings", "Path"), "C:\\Viewer");
    EXPECT_EQ(ReadValue(RootKey::CurrentUser, "Software\\TwkTest\\Settings", ""), "default value");
    EXPECT_EQ(ReadValue(RootKey::ClassesRoot, ".twktest\\Shell", ""), "TwkTest.Document");
    EXPECT_FALSE(platform::Reg().KeyExists(RootKey::CurrentUser, ".twktest")) << "not cut down below HKCU";
    EXPECT_EQ(page.Skipped.size(), 3u);  // three INI/registry entries
    for (const auto& message : page.Skipped) EXPECT_NE(message.find("skipped"), std::string::npos) << message;

    // Registration with the quoted program path.
    const std::string key = std::string(startup::kUninstallKey) + choices.Title;
    EXPECT_EQ(ReadValue(RootKey::LocalMachine, key, "DisplayName"), choices.Title);
    EXPECT_EQ(ReadValue(RootKey::LocalMachine, key, "UninstallString"),
              "\"" + installDir + "setup.exe\" \"Tarnwick Test Viewer\"");
    // Without publisher and version in the script, neither is registered.
    auto entry = platform::Reg().OpenKey(RootKey::LocalMachine, key, false);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->ValueExists("Publisher"));
    EXPECT_FALSE(entry->ValueExists("DisplayVersion"));

    // Progress: twice the ten plan lines, two shortcut entries, seven INI/registry entries;
    // one step per plan entry (thirteen with the setup files), shortcut and entry.
    EXPECT_EQ(page.Maximum, 2 * 10 + 2 + 7);
    EXPECT_EQ(page.Position, 13 + 2 + 7);

    // The page: marks in order, the step captions of Label2, then the finish page.
    EXPECT_EQ(page.EventsStarting("mark"), (std::vector<std::string>{"mark 1", "mark 2", "mark 3"}));
    EXPECT_EQ(page.EventsStarting("label 3"),
              (std::vector<std::string>{"label 3 Creating Folders", "label 3 Creating Registry Entries",
                                        "label 3 Creating Uninstaller", "label 3 Finished"}));
    EXPECT_EQ(page.Events.back(), "finish page");
    EXPECT_EQ(page.Labels[2], "Folders: Broken");
    EXPECT_EQ(page.EventsStarting("label 1 Creating Directories .. ").size(), 2u);
    EXPECT_EQ(page.EventsStarting("label 1 Installing : readme.txt").size(), 2u);

    // Each file of the Windows folders counted once.
    for (const char* name : {"\\System\\TWKTEST.DLL", "\\Fonts\\TWKTEST.TTF"}) {
        auto counts = platform::Reg().OpenKey(RootKey::LocalMachine, install::kSharedDllsKey, false);
        ASSERT_NE(counts, nullptr);
        EXPECT_EQ(counts->ReadInteger(windowsDir + name), std::optional<uint32_t>(1)) << name;
    }
    for (RootKey root : {RootKey::LocalMachine, RootKey::CurrentUser}) platform::Reg().DeleteKey(root, "Software\\TwkTest");
    platform::Reg().DeleteKey(RootKey::ClassesRoot, ".twktest");
}

// The local time now as a DOS date-time (it grows with time).
int32_t DosNow() {
    const auto now = platform::Sys().Now();
    return static_cast<int32_t>((static_cast<uint32_t>(((now.Year - 1980) << 9) | (now.Month << 5) | now.Day) << 16) |
                                static_cast<uint32_t>((now.Hour << 11) | (now.Minute << 5) | (now.Second / 2)));
}

// A workspace file used for the last time is moved into place, and the result is what a
// copy leaves: the contents, the default attributes and the time of installation, whatever
// the workspace copy had.
TEST_F(InstallTest, FilesUsedForTheLastTimeMoveAndEndAsCopiesWould) {
    Stage("C:\\app\\plain.txt", "plain");
    Stage("C:\\app\\readonly.txt", "was read-only in the workspace");
    Stage("C:\\app\\twice.txt", "named by two plan lines");
    Stage("C:\\app\\kept.txt", "new version");
    Stage("C:\\app\\replaced.txt", "replaces the older file");
    Stage("C:\\app\\launch.exe", "the launch list runs it from the workspace");
    const auto work = [&](const char* name) { return startup::WorkDir + "app\\" + name; };
    ASSERT_TRUE(platform::Files().SetAttributes(work("readonly.txt"), platform::faReadOnly | platform::faHidden));
    {
        auto old = platform::Files().Open(work("plain.txt"), platform::OpenMode::ReadWrite);
        ASSERT_TRUE(old && old->SetDosTime(0x21210000));  // 1996
    }
    windows.CreateDirectories(installDir);
    windows.WriteFileBytes(installDir + "kept.txt", "old version");
    ASSERT_TRUE(platform::Files().SetAttributes(installDir + "kept.txt", platform::faReadOnly));
    windows.WriteFileBytes(installDir + "replaced.txt", "older file");
    startup::ExternalApps = {work("launch.exe")};
    Plan({"Installation Directory,C:\\app\\plain.txt", "Installation Directory,C:\\app\\readonly.txt",
          "Installation Directory,One,C:\\app\\twice.txt", "Installation Directory,Two,C:\\app\\twice.txt",
          "Installation Directory,C:\\app\\kept.txt", "Installation Directory,C:\\app\\replaced.txt",
          "Installation Directory,C:\\app\\launch.exe"});
    const auto start = DosNow();
    ASSERT_TRUE(Run().Completed);
    const auto end = DosNow();

    const struct {
        const char* target;
        const char* contents;
        const char* source;  // the workspace file
        bool sourceStays;
    } cases[] = {
        {"plain.txt", "plain", "plain.txt", false},
        {"readonly.txt", "was read-only in the workspace", "readonly.txt", false},
        {"One\\twice.txt", "named by two plan lines", "twice.txt", false},
        {"Two\\twice.txt", "named by two plan lines", "twice.txt", false},
        {"replaced.txt", "replaces the older file", "replaced.txt", false},
        {"launch.exe", "the launch list runs it from the workspace", "launch.exe", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto target = installDir + c.target;
        EXPECT_EQ(Read(target), c.contents);
        EXPECT_EQ(platform::Files().GetAttributes(target), platform::faArchive);
        auto file = platform::Files().Open(target, platform::OpenMode::Read);
        ASSERT_NE(file, nullptr);
        EXPECT_GE(file->GetDosTime(), start);
        EXPECT_LE(file->GetDosTime(), end + 1);
        EXPECT_EQ(windows.Exists(work(c.source)), c.sourceStays);
    }
    // A read-only destination keeps its old file, and the workspace keeps the new one.
    EXPECT_EQ(Read(installDir + "kept.txt"), "old version");
    EXPECT_TRUE(windows.Exists(work("kept.txt")));
    platform::Files().SetAttributes(installDir + "kept.txt", 0);
}

TEST_F(InstallTest, DirectoryWithoutFinalBackslashKeepsTheLogInside) {
    // The plan begins with a file for the System folder: the log's first line is written
    // before any file reaches the installation directory.
    Remember(windowsDir + "\\System\\TWKFIRST.DLL");
    Stage("C:\\app\\TWKFIRST.DLL", "library");
    Stage("C:\\app\\viewer.exe", "viewer");
    startup::Main_Dir = installDir.substr(0, installDir.size() - 1);
    Plan({"System,C:\\app\\TWKFIRST.DLL", "Installation Directory,C:\\app\\viewer.exe"});
    ASSERT_TRUE(Run().Completed) << (page.Failures.empty() ? "" : page.Failures[0]);
    EXPECT_TRUE(windows.Exists(installDir + "uninstaller.cfg"));
    EXPECT_FALSE(windows.Exists(installDir.substr(0, installDir.size() - 1) + "uninstaller.cfg"));
    EXPECT_EQ(LogLines(), Expand(std::vector<std::string>{"[Created Folders]", "<I>=", "[Files]",
                                                          "<W>\\System\\TWKFIRST.DLL=", "<I>*.*=", "[Shared Files]",
                                                          "<W>\\System\\TWKFIRST.DLL=", "[Name]",
                                                          "Title=Tarnwick Test Viewer"}));
}

// A folder that held files before the run is not the installation's to empty: its files
// are logged one by one.
TEST_F(InstallTest, ExistingInstallationDirectoryLogsEachFile) {
    windows.CreateDirectories(installDir + "Shared\\");
    windows.WriteFileBytes(installDir + "other.dat", "someone else's");
    Stage("C:\\app\\viewer.exe", "viewer");
    Stage("C:\\app\\lib.dll", "lib");
    Stage("C:\\app\\new.txt", "new");
    startup::LogoFile = "art\\logo.bmp";
    Stage("C:\\art\\logo.bmp", "logo");
    Plan({"Installation Directory,C:\\app\\viewer.exe", "Installation Directory,Shared,C:\\app\\lib.dll",
          "Installation Directory,Fresh,C:\\app\\new.txt", "Installation Directory,Shared,C:\\empty\\"});
    ASSERT_TRUE(Run().Completed);
    EXPECT_EQ(LogLines(), Expand(std::vector<std::string>{
                              "[Files]",
                              "<I>viewer.exe=",
                              "<I>Shared\\lib.dll=",
                              "<I>Fresh\\*.*=",
                              "<I>setup.exe=",
                              "<I>install.cfg=",
                              "<I>finstall.cfg=",
                              "<I>logo.bmp=",
                              "[Created Folders]",
                              "<I>Fresh\\=",
                              "[Name]",
                              "Title=Tarnwick Test Viewer",
                          }));
    EXPECT_EQ(Read(installDir + "logo.bmp"), "logo");
    EXPECT_EQ(Read(installDir + "other.dat"), "someone else's");
}

TEST_F(InstallTest, ReadOnlyTargetKeepsItsContentsAndTheRunGoesOn) {
    windows.CreateDirectories(installDir);
    windows.WriteFileBytes(installDir + "locked.dat", "old");
    platform::Files().SetAttributes(installDir + "locked.dat", platform::faReadOnly);
    Stage("C:\\app\\locked.dat", "new");
    Stage("C:\\app\\after.dat", "after");
    Plan({"Installation Directory,C:\\app\\locked.dat", "Installation Directory,C:\\app\\after.dat"});
    ASSERT_TRUE(Run().Completed);
    EXPECT_EQ(Read(installDir + "locked.dat"), "old");
    EXPECT_EQ(Read(installDir + "after.dat"), "after");
    platform::Files().SetAttributes(installDir + "locked.dat", 0);
}

// The install log's sink records one line per action: what was kept and why, what could
// not be copied and why, the script's entries with their values, the registration.
TEST_F(InstallTest, InstallLogHasOneLinePerActionWithReasons) {
    tarnwick::test::SetupLogLines recorder;
    windows.CreateDirectories(installDir);
    windows.WriteFileBytes(installDir + "locked.dat", "old");
    platform::Files().SetAttributes(installDir + "locked.dat", platform::faReadOnly);
    Stage("C:\\app\\locked.dat", "new");
    Stage("C:\\app\\after.dat", "after");
    Plan({"Installation Directory,C:\\app\\locked.dat", "Installation Directory,C:\\app\\missing.dat",
          "Installation Directory,Sub,C:\\app\\after.dat"});
    startup::IniRegEntries = {"HKEY_CURRENT_USER\\Software,TwkTestLog,Path,C:\\x", "NOROOT\\Software,a,b,c", " "};
    ASSERT_TRUE(Run().Completed);
    platform::Files().SetAttributes(installDir + "locked.dat", 0);

    const auto has = [&](const std::string& line) {
        return std::find(recorder.Lines.begin(), recorder.Lines.end(), line) != recorder.Lines.end();
    };
    const auto startingWith = [&](const std::string& start) {
        return std::count_if(recorder.Lines.begin(), recorder.Lines.end(),
                             [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    for (const std::string& line : {
             "skipped|" + installDir + "locked.dat|the existing file is read-only, hidden or a system file",
             "created|" + installDir + "Sub\\|", "copied|" + installDir + "Sub\\after.dat|",
             "copied|" + installDir + "setup.exe|",
             std::string("registry|HKEY_CURRENT_USER\\Software\\TwkTestLog|Path=C:\\x")})
        EXPECT_TRUE(has(line)) << line;
    EXPECT_EQ(startingWith("failed|" + installDir + "missing.dat|"), 1);
    // Skipped entries are named as the script names them.
    EXPECT_EQ(startingWith("skipped|script entry|The registry entry \"NOROOT\\Software\\a\" (INIREG 1) "), 1);
    EXPECT_TRUE(has("skipped|script entry|The entry INIREG 2 of [INI\\Registry] is empty and is skipped."));
    EXPECT_EQ(startingWith("registered|HKEY_LOCAL_MACHINE\\" + std::string(startup::kUninstallKey) + choices.Title +
                           "|\"" + installDir + "setup.exe\" /S "),
              1);
    EXPECT_EQ(startingWith("copied|" + installDir + "locked.dat"), 0);
    platform::Reg().DeleteKey(RootKey::CurrentUser, "Software\\TwkTestLog");
}

TEST_F(InstallTest, RefusedLogWriteStopsTheRunWithoutClaimingSuccess) {
    windows.CreateDirectories(installDir);
    windows.WriteFileBytes(installDir + "uninstaller.cfg", "[Files]\r\n");
    platform::Files().SetAttributes(installDir + "uninstaller.cfg", platform::faReadOnly);
    Stage("C:\\app\\viewer.exe", "viewer");
    Plan({"Installation Directory,C:\\app\\viewer.exe"});
    startup::IniRegEntries = {"HKEY_CURRENT_USER\\Software\\TwkTestStopped,Settings,Path,x"};
    const auto outcome = Run();
    EXPECT_FALSE(outcome.Completed);
    ASSERT_EQ(page.Failures.size(), 1u);
    EXPECT_NE(page.Failures[0].find(installDir + "uninstaller.cfg"), std::string::npos) << page.Failures[0];
    EXPECT_EQ(outcome.Error, page.Failures[0]);
    EXPECT_TRUE(page.EventsStarting("finish page").empty());
    EXPECT_FALSE(platform::Reg().KeyExists(RootKey::CurrentUser, "Software\\TwkTestStopped"));
    EXPECT_FALSE(platform::Reg().KeyExists(RootKey::LocalMachine, std::string(startup::kUninstallKey) + choices.Title));
    platform::Files().SetAttributes(installDir + "uninstaller.cfg", 0);
}

TEST_F(InstallTest, RefusedDirectoryStopsTheRunBeforeAnythingHappens) {
    startup::Main_Dir = windowsDir;
    Plan({});
    const auto outcome = Run();
    EXPECT_FALSE(outcome.Completed);
    ASSERT_EQ(page.Failures.size(), 1u);
    EXPECT_NE(page.Failures[0].find("Windows directory"), std::string::npos) << page.Failures[0];
    EXPECT_FALSE(windows.Exists(windowsDir + "\\setup.exe"));
    EXPECT_FALSE(windows.Exists(windowsDir + "\\uninstaller.cfg"));
    EXPECT_TRUE(windows.Exists(startup::WorkDir)) << "the wizard's destruction removes the workspace";
}

TEST_F(InstallTest, AFailingPageSwitchIsIgnored) {
    page.ThrowOnFinishPage = true;
    Plan({});
    EXPECT_TRUE(Run().Completed);
    EXPECT_TRUE(page.Failures.empty());
}

// Entry 1 and 3 name one destination, entries 1 and 2 one source: every planned file
// arrives, the later entry for a destination wins.
TEST_F(InstallTest, RepeatedTargetLosesNoPlannedFile) {
    Stage("C:\\app\\a.txt", "first");
    Stage("C:\\app2\\a.txt", "second");
    Plan({"Installation Directory,C:\\app\\a.txt", "Installation Directory,Copy,C:\\app\\a.txt",
          "Installation Directory,C:\\app2\\a.txt"});
    ASSERT_TRUE(Run().Completed);
    EXPECT_EQ(Read(installDir + "Copy\\a.txt"), "first");
    EXPECT_EQ(Read(installDir + "a.txt"), "second");
}

TEST_F(InstallTest, TrailingEmptyPlanLinesDoNotShiftTheSetupCopies) {
    Stage("C:\\app\\a.txt", "a");
    Plan({"Installation Directory,C:\\app\\a.txt", "", ""});
    ASSERT_TRUE(Run().Completed);
    EXPECT_EQ(Read(installDir + "a.txt"), "a");
    EXPECT_EQ(Read(installDir + "setup.exe"), "setup program");
    EXPECT_EQ(Read(installDir + "install.cfg"), "installation script");
    EXPECT_EQ(Read(installDir + "finstall.cfg"), "install plan");
}

TEST_F(InstallTest, SourceWithoutDriveKeepsItsWholeName) {
    Stage("app\\nodrive.txt", "no drive");
    Plan({"Installation Directory,app\\nodrive.txt"});
    ASSERT_TRUE(Run().Completed);
    EXPECT_EQ(Read(installDir + "nodrive.txt"), "no drive");

    const struct {
        const char *path, *below;
    } cases[] = {{"C:\\app\\x.txt", "app\\x.txt"}, {"app\\x.txt", "app\\x.txt"}, {"\\app\\x.txt", "app\\x.txt"},
                 {"D:x.txt", "x.txt"},             {"x.txt", "x.txt"},          {"C:\\", ""}};
    for (const auto& c : cases) EXPECT_EQ(startup::PathBelowDrive(c.path), c.below) << c.path;
}

// [Desktop] entries as authors write them: a program without path prefix is a name in the
// installation directory; an entry without group folder keeps its own shortcuts and has no
// group; one without program is skipped with a message, and its shortcuts are not made.
TEST_F(InstallTest, ShortcutEntriesWithoutPrefixOrGroup) {
    tarnwick::test::SetupLogLines recorder;
    RememberTree(programs + "TwkTest Vendor");
    struct Case {
        std::string Entry;
        std::vector<bool> Rows;           // Start menu, desktop, Quick Launch
        std::vector<std::string> Links;   // the shortcuts made (markers of Expand)
        std::string Target;               // what they start; empty: the entry is skipped
    };
    const Case cases[] = {
        {"Readme,README.TXT,,X,,C:\\app\\README.TXT,,", {false, true, false}, {"<SD>Readme.lnk"}, "<I>README.TXT"},
        {"Manual,\\docs\\manual.txt,X,,,C:\\app\\docs\\manual.txt,,", {true, false, false}, {"<SM>Manual.lnk"},
         "<I>docs\\manual.txt"},
        {"Viewer,<InstallDir>\\viewer.exe,X,,,C:\\app\\viewer.exe,TwkTest Vendor,", {true, false, false},
         {"<SM>Viewer.lnk", "<SP>TwkTest Vendor\\Viewer.lnk"}, "<I>viewer.exe"},
        {"Nothing,,X,X,,C:\\app\\viewer.exe,TwkTest Vendor,", {true, true, false}, {}, ""},
    };
    startup::DesktopEntries.clear();
    choices.ShortcutRows.clear();
    for (const auto& c : cases) {
        startup::DesktopEntries.push_back(c.Entry);
        choices.ShortcutRows.insert(choices.ShortcutRows.end(), c.Rows.begin(), c.Rows.end());
        const auto name = c.Entry.substr(0, c.Entry.find(','));
        for (const auto& base : {startMenu, desktop, quickLaunch}) Remember(base + name + ".lnk");
    }
    Stage("C:\\app\\viewer.exe", "viewer program");
    Stage("C:\\app\\README.TXT", "read me");
    Stage("C:\\app\\docs\\manual.txt", "manual");
    Plan({"Installation Directory,C:\\app\\viewer.exe", "Installation Directory,C:\\app\\README.TXT",
          "Installation Directory,docs,C:\\app\\docs\\manual.txt"});
    ASSERT_TRUE(Run().Completed);

    const auto logged = LogLines();
    const auto has = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Entry);
        const auto name = c.Entry.substr(0, c.Entry.find(','));
        for (const auto& link : c.Links) {
            EXPECT_TRUE(windows.Exists(Expand(link))) << link;
            EXPECT_TRUE(has(recorder.Lines, "shortcut|" + Expand(link) + "|" + Expand(c.Target))) << link;
            EXPECT_TRUE(has(logged, Expand(link) + "=")) << link;
        }
        if (c.Target.empty()) {
            for (const auto& folder : {startMenu, desktop, programs + "TwkTest Vendor\\"})
                EXPECT_FALSE(windows.Exists(folder + name + ".lnk")) << folder;
        }
        const bool skipped = std::any_of(page.Skipped.begin(), page.Skipped.end(),
                                         [&](const std::string& m) { return m.find("\"" + c.Entry + "\"") != std::string::npos; });
        EXPECT_EQ(skipped, c.Target.empty());
    }
    // No group part for the entries without one: no shortcut straight in the Programs folder.
    EXPECT_FALSE(windows.Exists(programs + "Readme.lnk"));
    EXPECT_FALSE(windows.Exists(programs + "Manual.lnk"));
}

TEST_F(InstallTest, PlanEntryWithoutFolderStopsTheRun) {
    Stage("bare.txt", "x");
    Plan({"bare.txt"});
    const auto outcome = Run();
    EXPECT_FALSE(outcome.Completed);
    ASSERT_EQ(page.Failures.size(), 1u);
    EXPECT_NE(page.Failures[0].find("bare.txt"), std::string::npos);
}

#ifndef _WIN32
// The icon of each shortcut, read back from the .lnk file with lnkinfo: the entry's icon
// name in the installation directory, or the program itself where that name is the
// program's own and the program lies in a subfolder.
TEST_F(InstallTest, ShortcutIconsNameInstalledFiles) {
    if (std::system("command -v lnkinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
    RememberTree(programs + "TwkTest Vendor");
    Stage("C:\\app\\viewer.exe", "viewer program");
    Stage("C:\\app\\tools\\helper.exe", "helper program");
    Stage("C:\\app\\docs\\notes.txt", "notes");
    Plan({"Installation Directory,C:\\app\\viewer.exe", "Installation Directory,tools,C:\\app\\tools\\helper.exe",
          "Installation Directory,docs,C:\\app\\docs\\notes.txt"});
    startup::DesktopEntries = {
        "Helper,<InstallDir>\\tools\\helper.exe,,,,C:\\app\\tools\\helper.exe,TwkTest Vendor,helper.exe",
        "Viewer,<InstallDir>\\viewer.exe,,,,C:\\app\\viewer.exe,TwkTest Vendor,C:\\app\\viewer.exe",
        "Notes,<InstallDir>\\docs\\notes.txt,,,,C:\\app\\docs\\notes.txt,TwkTest Vendor,viewer.ico",
        "Plain,<InstallDir>\\viewer.exe,,,,C:\\app\\viewer.exe,TwkTest Vendor,",
    };
    choices.ShortcutRows = std::vector<bool>(12, false);
    const auto outcome = Run();
    ASSERT_TRUE(outcome.Completed) << outcome.Error;

    const struct {
        const char* Shortcut;
        std::string Icon;  // empty: the link holds no icon location
    } cases[] = {
        {"Helper", Expand("<I>tools\\helper.exe")},
        {"Viewer", Expand("<I>viewer.exe")},
        {"Notes", Expand("<I>viewer.ico")},  // not the program's own name: kept as the entry says
        {"Plain", ""},
    };
    for (const auto& c : cases) {
        const auto link = platform::HostPathOf(programs + "TwkTest Vendor\\" + c.Shortcut + ".lnk");
        ASSERT_TRUE(std::filesystem::exists(link)) << link;
        const auto out = windows.Root() / "lnkinfo.txt";
        const std::string command = "lnkinfo '" + link.string() + "' >'" + out.string() + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << c.Shortcut;
        std::ifstream in(out);
        const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (c.Icon.empty())
            EXPECT_EQ(report.find("Icon location"), std::string::npos) << c.Shortcut << "\n" << report;
        else
            EXPECT_NE(report.find("Icon location\t\t\t: " + c.Icon + "\n"), std::string::npos)
                << c.Shortcut << "\n" << report;
    }
}
#endif

// The launch list's programs lie in the workspace: it stays for the finish page.
TEST_F(InstallTest, WorkspaceStaysForTheLaunchList) {
    Stage("C:\\tools\\prepare.exe", "MZ");
    startup::ExternalApps = {startup::WorkDir + "tools\\prepare.exe"};
    Plan({});
    ASSERT_TRUE(Run().Completed);
    EXPECT_TRUE(windows.Exists(startup::WorkDir + "tools\\prepare.exe"));
}

TEST_F(InstallTest, SecondInstallationWritesAFreshLog) {
    Stage("C:\\app\\a.txt", "a");
    Plan({"Installation Directory,Old,C:\\app\\a.txt"});
    ASSERT_TRUE(Run().Completed);
    windows.CreateDirectories(startup::WorkDir);
    Stage("C:\\setup.exe", "setup program");
    Stage("C:\\app\\a.txt", "a");
    Plan({"Installation Directory,New,C:\\app\\a.txt"});
    ASSERT_TRUE(Run().Completed);
    const auto lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), Expand("<I>Old\\*.*=")), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), Expand("<I>New\\*.*=")), 1);
}

// The values the Windows list and package managers read: the quiet command with its switch
// before the title, the icon and location, the size of each installed file counted once
// (6544 bytes: the three setup files, a 2000-byte file installed twice, 3000 and 1500
// bytes), the date, the flags and the script's publisher and version.
TEST_F(InstallTest, RegistrationCarriesTheValuesOfTheWindowsList) {
    choices.Title = "Tarnwick Test Viewer 2.5";
    choices.Product = {"Tarnwick Test Vendor", "2.5.1"};
    Stage("C:\\app\\big.dat", std::string(3000, 'b'));
    Stage("C:\\app\\sub\\half.dat", std::string(1500, 'h'));
    Stage("C:\\app\\v1\\twice.dat", std::string(2000, '1'));
    Stage("C:\\app\\v2\\twice.dat", std::string(2000, '2'));
    Plan({
        "Installation Directory,C:\\app\\big.dat",
        "Installation Directory,Sub,C:\\app\\sub\\half.dat",
        "Installation Directory,C:\\app\\v1\\twice.dat",
        "Installation Directory,C:\\app\\v2\\twice.dat",
    });
    const auto dayBefore = platform::Sys().Now();
    ASSERT_TRUE(Run().Completed);
    const auto dayAfter = platform::Sys().Now();

    auto entry = platform::Reg().OpenKey(RootKey::LocalMachine, std::string(startup::kUninstallKey) + choices.Title, false);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ReadString("DisplayName"), choices.Title);
    EXPECT_EQ(entry->ReadString("UninstallString"), "\"" + installDir + "setup.exe\" \"Tarnwick Test Viewer 2.5\"");
    EXPECT_EQ(entry->ReadString("QuietUninstallString"), "\"" + installDir + "setup.exe\" /S \"Tarnwick Test Viewer 2.5\"");
    EXPECT_EQ(entry->ReadString("DisplayIcon"), installDir + "setup.exe");
    EXPECT_EQ(entry->ReadString("InstallLocation"), installDir);
    EXPECT_EQ(entry->ReadInteger("EstimatedSize"), std::optional<uint32_t>(7));
    const auto date = entry->ReadString("InstallDate");
    EXPECT_TRUE(date == InstallDateText(dayBefore.Year, dayBefore.Month, dayBefore.Day) ||
                date == InstallDateText(dayAfter.Year, dayAfter.Month, dayAfter.Day))
        << date;
    EXPECT_EQ(entry->ReadInteger("NoModify"), std::optional<uint32_t>(1));
    EXPECT_EQ(entry->ReadInteger("NoRepair"), std::optional<uint32_t>(1));
    EXPECT_EQ(entry->ReadString("Publisher"), "Tarnwick Test Vendor");
    EXPECT_EQ(entry->ReadString("DisplayVersion"), "2.5.1");
    EXPECT_EQ(Read(installDir + "twice.dat"), std::string(2000, '2'));
}

// The date is written as eight digits, month and day with their leading zeros.
TEST(RegisterUninstallText, DatesAndCommands) {
    EXPECT_EQ(InstallDateText(2026, 1, 5), "20260105");
    EXPECT_EQ(InstallDateText(1999, 12, 31), "19991231");
    // A title that begins with the switch's own text stays whole after the switch.
    EXPECT_EQ(QuietUninstallCommand("C:\\Program Files\\Viewer", "/S Viewer"),
              "\"C:\\Program Files\\Viewer\\setup.exe\" /S \"/S Viewer\"");
}

// The registration that the run writes leads uninstall mode back to the installation: its
// two commands, split as the program splits a command line, name it again whatever blanks
// and quotes the title holds.
TEST_F(InstallTest, RegistrationLeadsTheUninstallerToItsDirectory) {
    const auto before = platform::Files().GetCurrentDirectory();
    int installation = 0;
    for (const std::string title : {"Tarnwick Test Viewer 1.0", "Tarnwick  Test \"Pro\"", "/S Viewer"}) {
        SCOPED_TRACE(title);
        choices.Title = title;
        // Each installation in a folder of its own.
        installDir = windows.Scratch() + "Viewer App " + std::to_string(++installation) + "\\";
        startup::Main_Dir = installDir;
        Plan({});
        ASSERT_TRUE(Run().Completed) << (page.Failures.empty() ? "" : page.Failures.back());
        auto key = platform::Reg().OpenKey(RootKey::LocalMachine, std::string(startup::kUninstallKey) + title, false);
        ASSERT_NE(key, nullptr);
        for (const char* value : {"UninstallString", "QuietUninstallString"}) {
            const auto command = startup::ParseStartCommand(startup::SplitCommandLine(key->ReadString(value)));
            EXPECT_EQ(command.Registration, title) << value;
            EXPECT_EQ(command.Switches.Silent, std::string(value) == "QuietUninstallString");
            platform::Files().SetCurrentDirectory(before);
            EXPECT_TRUE(startup::DecideRunMode(command)) << value;
            EXPECT_TRUE(SameFileName(platform::Files().GetCurrentDirectory() + "\\", installDir))
                << platform::Files().GetCurrentDirectory();
        }
        key.reset();
        platform::Files().SetCurrentDirectory(before);
        platform::Reg().DeleteKey(RootKey::LocalMachine, std::string(startup::kUninstallKey) + title);
        windows.CreateDirectories(startup::WorkDir);
        Stage("C:\\setup.exe", "setup program");
    }
    // A title with a backslash of its own still finds the folder of the program.
    EXPECT_EQ(UninstallCommand("C:\\Program Files\\Viewer\\", "A\\B"), "\"C:\\Program Files\\Viewer\\setup.exe\" \"A\\B\"");
    EXPECT_EQ(QuotedTitle("say \"hi\""), "\"say \"\"hi\"\"\"");
}

}  // namespace
}  // namespace tarnwick::install::test
