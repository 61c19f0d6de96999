// Real installs of a small package by the install run, then its uninstall started as
// Windows starts it, on a virtual Windows that holds another program, the user's files and
// Windows' own: the uninstall takes only what the installation made. Each case compares a
// listing of the whole virtual root and its registry before and after. These cases would
// damage a real Windows folder if they failed: they run on the host only.
#include <gtest/gtest.h>

#include <filesystem>

#include "UninstallTestSupport.h"
#include "support/Junction.h"
#include "install/InstallRun.h"
#include "install/SharedFiles.h"
#include "install/UninstallLog.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/InstallPlan.h"
#include "startup/RunMode.h"
#include "startup/Workspace.h"
#include "uninstall/SelfRemoval.h"
#include "uninstall/UninstallRun.h"
#include "uninstall/UninstallStart.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::test {
namespace {

#ifndef _WIN32

namespace stdfs = std::filesystem;
using platform::RootKey;
using uninstall::TConfirmAnswer;

// A small package: its files at their author paths, its plan and its script entries.
struct Package {
    std::string Title = "Tiny 1.0";
    std::vector<std::pair<std::string, std::string>> Files{{"C:\\tiny\\tiny.exe", "tiny program"},
                                                           {"C:\\tiny\\help\\tiny.hlp", "tiny help"}};
    std::vector<std::string> Plan{"Installation Directory,C:\\tiny\\tiny.exe",
                                  "Installation Directory,Help,C:\\tiny\\help\\tiny.hlp"};
    std::vector<std::string> Entries;  // [INI\Registry]
    std::vector<std::string> Desktop;  // [Desktop]
};

class OwnershipTest : public VirtualWindowsTest {
protected:
    OwnershipTest() : w(utilities::WindowsDir()) {
        startup::ResetWorkspaceState();
        // Another program, Windows' own files and the user's.
        Put("C:\\Program Files\\Other\\other.exe", "other program");
        Put("C:\\Program Files\\Other\\Data\\other.dat", "other data");
        Put("C:\\Program Files\\Common Files\\Shared\\shared.dll", "shared library");
        Put(w + "\\System32\\KERNEL32.DLL", "kernel");
        Put(w + "\\Favorites\\news.url", "favourite");
        Put(w + "\\SendTo\\Notepad.lnk", "send to");
        Put(w + "\\Temp\\user.tmp", "user temp");
        Put("C:\\My Documents\\letter.doc", "letter");
        auto& reg = platform::Reg();
        reg.OpenKey(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", true)
            ->WriteString("Other", "other.exe");
        reg.OpenKey(RootKey::CurrentUser, "Software\\Vendor", true)->WriteString("Keep", "1");
        reg.OpenKey(RootKey::LocalMachine, "Software\\Other\\Settings", true)->WriteString("Path", "C:\\Other");
        auto other = reg.OpenKey(RootKey::LocalMachine, std::string(startup::kUninstallKey) + "Other 2.0", true);
        other->WriteString("DisplayName", "Other 2.0");
        other->WriteString("UninstallString", "C:\\Program Files\\Other\\setup.exe Other 2.0");
    }
    ~OwnershipTest() override { startup::ResetWorkspaceState(); }

    // A file with the folders it needs.
    void Put(const std::string& path, const std::string& content) {
        windows.CreateDirectories(FolderPart(path));
        windows.WriteFileBytes(path, content);
    }

    // Installs the package into dir with the install run, as the wizard would.
    install::InstallOutcome Install(const Package& package, const std::string& dir) {
        startup::ResetWorkspaceState();
        startup::WorkDir = w + "\\Temp\\twk2000_1\\";
        windows.CreateDirectories(startup::WorkDir);
        for (const char* name : {"setup.exe", "install.cfg", "finstall.cfg"})
            Put(startup::WorkDir + name, std::string("setup file ") + name);
        for (const auto& [path, content] : package.Files) Put(startup::WorkDir + path.substr(3), content);
        startup::InstallFiles = package.Plan;
        startup::IniRegEntries = package.Entries;
        startup::DesktopEntries = package.Desktop;
        startup::Main_Dir = dir;
        startup::BuildInstallPlan();
        install::InstallChoices choices;
        choices.Title = package.Title;
        choices.ShortcutRows = std::vector<bool>(3 * package.Desktop.size(), true);
        NullInstallPage installPage;
        const auto outcome = install::RunInstall(choices, installPage);
        install::Finished1Click({}, installPage);
        return outcome;
    }

    // Uninstalls the installation of title as the list of installed software starts it, and
    // runs what its self-removal script would do.
    uninstall::UninstallResult Uninstall(const std::string& title, std::deque<TConfirmAnswer> answers = {}) {
        EXPECT_TRUE(platform::Files().SetCurrentDirectory(w));
        startup::CommandLine words;
        std::string rest = title;
        while (!rest.empty()) words.push_back(utilities::SplitFirst(rest, ' '));
        const auto args = startup::ParseStartCommand(words);
        EXPECT_TRUE(startup::DecideRunMode(args));
        startup::InitWorkspace(args);
        const auto start = uninstall::StartUninstallMode(args);
        EXPECT_TRUE(start.RemoveOffered);
        page = RecordingPage();
        page.Answers = std::move(answers);
        const auto result = uninstall::removeClick(page, start.Target);
        EXPECT_TRUE(page.Closed);
        return result;
    }

    // The listing with the self-removal script left out (its text is checked on its own).
    RootListing List() {
        auto listing = ListRoot(windows.Root());
        listing.Files.erase("c/WINDOWS/Temp/twk2000.bat");
        return listing;
    }

    // Names every file, folder, key and value that differs.
    void ExpectUnchanged(const RootListing& before) {
        const auto after = List();
        std::vector<std::string> changes;
        for (const auto& [path, digest] : before.Files)
            if (!after.Files.count(path) || after.Files.at(path) != digest) changes.push_back("lost or changed " + path);
        for (const auto& [path, digest] : after.Files)
            if (!before.Files.count(path)) changes.push_back("left " + path);
        for (const auto& [key, values] : before.Registry)
            if (!after.Registry.count(key) || after.Registry.at(key) != values) changes.push_back("lost or changed " + key);
        for (const auto& [key, values] : after.Registry)
            if (!before.Registry.count(key)) changes.push_back("left " + key);
        EXPECT_EQ(changes, std::vector<std::string>{});
    }

    std::vector<std::string> KeptItems(const uninstall::UninstallResult& result) const {
        std::vector<std::string> items;
        for (const auto& kept : result.Kept) items.push_back(kept.Item);
        return items;
    }

    const std::string w;
    RecordingPage page;
};

TEST_F(OwnershipTest, AnExistingFolderAsDestinationKeepsEverythingThatWasThere) {
    const auto before = List();
    const Package package;
    ASSERT_TRUE(Install(package, "C:\\Program Files\\Other\\").Completed);
    EXPECT_EQ(windows.ReadFileText("C:\\Program Files\\Other\\tiny.exe"), "tiny program");
    const auto result = Uninstall(package.Title);
    EXPECT_FALSE(result.InstallDirSpared);
    EXPECT_TRUE(result.RegistrationDeleted);
    ExpectUnchanged(before);
    // The script takes setup.exe, and removes no folder that was there before.
    const auto script = windows.ReadFileText(uninstall::SelfRemovalScriptPath());
    EXPECT_NE(script.find("del \"setup.exe\""), std::string::npos);
    EXPECT_EQ(script.find("rd "), std::string::npos) << script;
}

// Empty folders that were there before stay after the uninstall, empty again: the
// destination and a subfolder of it that a plan line fills.
TEST_F(OwnershipTest, AnExistingEmptyFolderStays) {
    windows.CreateDirectories("C:\\Apps\\Empty\\Sub\\");
    const auto before = List();
    Package package;
    package.Files.push_back({"C:\\tiny\\sub.txt", "into an existing folder"});
    package.Plan.push_back("Installation Directory,Sub,C:\\tiny\\sub.txt");
    ASSERT_TRUE(Install(package, "C:\\Apps\\Empty\\").Completed);
    Uninstall(package.Title);
    ExpectUnchanged(before);
}

TEST_F(OwnershipTest, FoldersOfWindowsAndOfTheUserAreRefusedAsDestination) {
    const auto before = List();
    for (const std::string& dir : std::vector<std::string>{"C:\\Program Files\\Common Files\\", w + "\\Favorites\\", w + "\\Temp\\",
                                  w + "\\SendTo", "C:\\My Documents\\", "C:\\PROGRA~1\\COMMON~1\\",
                                  "\\\\?\\C:\\WINDOWS\\System32\\", "\\\\localhost\\c$\\WINDOWS\\Favorites\\"}) {
        SCOPED_TRACE(dir);
        const auto outcome = Install(Package(), dir);
        EXPECT_FALSE(outcome.Completed);
        EXPECT_NE(outcome.Error.find("Please choose"), std::string::npos) << outcome.Error;
    }
    ExpectUnchanged(before);
}

TEST_F(OwnershipTest, EntriesInSharedKeysLeaveEveryOtherValueAndKey) {
    const auto before = List();
    Package package;
    package.Entries = {
        "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion,Run,Tiny,C:\\Tiny\\tiny.exe",
        "HKEY_CURRENT_USER\\Software,Vendor,Tiny,1",
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion,RunOnce,Tiny,tiny.exe /first",
        "HKEY_LOCAL_MACHINE\\Software\\Tiny Corp\\Tiny,Settings\\Window,Width,640",
        "HKEY_CLASSES_ROOT\\.tiny,shell,,open",
    };
    ASSERT_TRUE(Install(package, "C:\\Program Files\\Tiny\\").Completed);
    const auto log = install::UninstallLog::InDirectory("C:\\Program Files\\Tiny\\");
    EXPECT_EQ(log.RegistryKeys(), (std::vector<std::string>{
                                      "HKEY_LOCAL_MACHINE\\Software\\Tiny Corp\\Tiny\\Settings\\Window",
                                      "HKEY_CLASSES_ROOT\\.tiny\\shell",
                                  }));
    EXPECT_EQ(log.Values().size(), 3u);
    Uninstall(package.Title);
    // The Run key keeps the other program's value, Vendor its own, and the keys made on the
    // way (Tiny Corp, RunOnce, .tiny) are gone again.
    ExpectUnchanged(before);
}

TEST_F(OwnershipTest, DamagedLogTakesNothingOfOthers) {
    const auto before = List();
    const Package package;
    const std::string dir = "C:\\Program Files\\Tiny\\";
    ASSERT_TRUE(Install(package, dir).Completed);
    // Lines no install run writes, as a damaged or crafted log holds them.
    WriteLog(install::UninstallLog::InDirectory(dir).File(),
             {
                 {"Files", "C:\\Program Files\\Other\\other.exe"},
                 {"Files", "C:\\Program Files\\Other\\*.*"},
                 {"Files", "C:\\My Documents\\*.*"},
                 {"Files", "C:\\Program Files\\Common Files\\Shared\\shared.dll"},
                 {"Files", w + "\\Favorites\\*.*"},
                 {"Files", w + "\\SendTo\\Notepad.lnk"},
                 {"Files", "..\\..\\WINDOWS\\System32\\KERNEL32.DLL"},
                 {"Files", "C:/WINDOWS/System32/KERNEL32.DLL"},
                 {"Files", "C:\\WINDOWS.\\System32\\KERNEL32.DLL"},
                 {"Files", "\\WINDOWS\\System32\\KERNEL32.DLL"},
                 {"Files", "C:\\WINDOWS\\System32\\x.lnk\\..\\KERNEL32.DLL"},
                 {"Files", "\\\\?\\C:\\WINDOWS\\System32\\KERNEL32.DLL"},
                 {"Files", "\\\\localhost\\C$\\WINDOWS\\System32\\KERNEL32.DLL"},
                 {"Folder", "C:\\Program Files\\Other\\Data\\"},
                 {"Folder", w + "\\SendTo"},
                 {"Created Folders", "C:\\Program Files\\"},
                 {"Created Folders", w + "\\Temp\\"},
                 {"Registry", "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"},
                 {"Registry", "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
                 {"Registry", "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other 2.0"},
                 {"Created Keys", "HKEY_LOCAL_MACHINE\\Software"},
             });
    // Every full spelling of the Windows file is asked about, and so is the user's shortcut
    // in SendTo; each answer is No. A path without its drive is no key an install run writes.
    const auto result = Uninstall(package.Title, std::deque<TConfirmAnswer>(8, TConfirmAnswer::caNo));
    EXPECT_EQ(page.Questions.size(), 6u);
    EXPECT_EQ(std::count_if(page.Questions.begin(), page.Questions.end(),
                            [](const std::string& question) { return question.find("KERNEL32.DLL") != std::string::npos; }),
              5);
    ExpectUnchanged(before);
    // The relative key and the keys outside the installation's folders are reported; a
    // folder of the user is named as such, not as a damaged entry.
    const auto lines = result.KeptLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "C:\\My Documents\\*.*: a folder of Windows or of the user"),
              lines.end());
    const auto kept = KeptItems(result);
    for (const auto* item : {"C:\\Program Files\\Other\\other.exe", "C:\\My Documents\\*.*",
                             "..\\..\\WINDOWS\\System32\\KERNEL32.DLL", "\\WINDOWS\\System32\\KERNEL32.DLL",
                             "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other 2.0"})
        EXPECT_NE(std::find(kept.begin(), kept.end(), item), kept.end()) << item;
}

TEST_F(OwnershipTest, ALogTitledAfterAnotherProgramLeavesItsRegistration) {
    const auto before = List();
    const Package package;
    const std::string dir = "C:\\Program Files\\Tiny\\";
    ASSERT_TRUE(Install(package, dir).Completed);
    platform::Profiles().WriteString(install::UninstallLog::InDirectory(dir).File(), "Name", "Title", "Other 2.0");
    // Started in the installation directory, as from its own setup.exe.
    ASSERT_TRUE(platform::Files().SetCurrentDirectory(dir));
    startup::InitWorkspace(startup::ParseStartCommand({}));
    const auto start = uninstall::StartUninstallMode(startup::ParseStartCommand({}));
    ASSERT_EQ(start.Target.Title, "Other 2.0");
    const auto result = uninstall::removeClick(page, start.Target);
    EXPECT_FALSE(result.RegistrationDeleted);
    EXPECT_TRUE(platform::Reg().KeyExists(RootKey::LocalMachine, std::string(startup::kUninstallKey) + "Other 2.0"));
    EXPECT_TRUE(windows.Exists("C:\\Program Files\\Other\\other.exe"));
    // Its own registration stays too: nothing names it.
    platform::Reg().DeleteKey(RootKey::LocalMachine, std::string(startup::kUninstallKey) + package.Title);
    ExpectUnchanged(before);
}

TEST_F(OwnershipTest, LinksInsideTheInstallationGoAsLinks) {
    const auto before = List();
    const Package package;
    const std::string dir = "C:\\Program Files\\Tiny\\";
    ASSERT_TRUE(Install(package, dir).Completed);
    // A junction to another program's folder and a link to one of its files, one in the
    // installation directory, one in a folder it created.
    const auto host = platform::HostPathOf(dir);
    stdfs::create_directory_symlink(platform::HostPathOf("C:\\Program Files\\Other"), host / "other folder");
    stdfs::create_symlink(platform::HostPathOf("C:\\Program Files\\Other\\other.exe"), host / "Help" / "other.exe");
    // A log key that goes through the junction.
    WriteLog(install::UninstallLog::InDirectory(dir).File(), {{"Files", dir + "other folder\\Data\\other.dat"}});
    Uninstall(package.Title);
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(host / "other folder")));
    ExpectUnchanged(before);
}

// A junction as Windows makes one (it leads into the other program's folder): a log key
// that goes through it is kept, and the tree removal takes only the junction.
TEST_F(OwnershipTest, AJunctionInsideTheInstallationGoesAsTheLink) {
    const auto before = List();
    const Package package;
    const std::string dir = "C:\\Program Files\\Tiny\\";
    ASSERT_TRUE(Install(package, dir).Completed);
    ScopedJunction junction(dir + "Help\\other", "C:\\Program Files\\Other");
    ASSERT_EQ(windows.ReadFileText(dir + "Help\\other\\Data\\other.dat"), "other data") << "the seam leads through";
    WriteLog(install::UninstallLog::InDirectory(dir).File(), {{"Files", dir + "Help\\other\\Data\\other.dat"}});
    const auto result = Uninstall(package.Title);
    EXPECT_FALSE(junction.Files().Present());
    const auto kept = KeptItems(result);
    EXPECT_NE(std::find(kept.begin(), kept.end(), dir + "Help\\other\\Data\\other.dat"), kept.end());
    ExpectUnchanged(before);
}

// Files and folders that the program made read-only, hidden or system go with the tree: their
// attributes are cleared first.
TEST_F(OwnershipTest, ReadOnlyHiddenAndSystemEntriesGoWithTheTree) {
    const auto before = List();
    const Package package;
    const std::string dir = "C:\\Program Files\\Tiny\\";
    ASSERT_TRUE(Install(package, dir).Completed);
    Put(dir + "locked.dat", "read-only");
    Put(dir + "Help\\hidden.dat", "hidden and system");
    auto& files = platform::Files();
    ASSERT_TRUE(files.SetAttributes(dir + "locked.dat", platform::faReadOnly));
    ASSERT_TRUE(files.SetAttributes(dir + "Help\\hidden.dat", platform::faHidden | platform::faSysFile));
    ASSERT_TRUE(files.SetAttributes(dir + "Help", platform::faReadOnly | platform::faDirectory));
    const auto result = Uninstall(package.Title);
    EXPECT_TRUE(result.TreeRemoved);
    ExpectUnchanged(before);
}

TEST_F(OwnershipTest, UsersOwnFoldersAndNestedInstallationsStay) {
    const Package package;
    const std::string dir = "C:\\Program Files\\Tiny\\";
    ASSERT_TRUE(Install(package, dir).Completed);
    Put(dir + "settings.ini", "written by the program");      // goes (rule of "*.*")
    Put(dir + "Help\\notes.txt", "written by the program");   // goes
    Put(dir + "saves\\game1.sav", "the user's game");         // stays
    Put(dir + "Plugins\\Extra\\extra.dll", "another installation");
    install::UninstallLog::InDirectory(dir + "Plugins\\Extra\\").WriteTitle("Extra 1.0");
    // A log key that names a file of the nested installation is no key of this one's.
    WriteLog(install::UninstallLog::InDirectory(dir).File(), {{"Files", dir + "Plugins\\Extra\\extra.dll"}});
    const auto result = Uninstall(package.Title);
    EXPECT_FALSE(windows.Exists(dir + "settings.ini"));
    EXPECT_FALSE(windows.Exists(dir + "Help"));
    EXPECT_TRUE(windows.Exists(dir + "saves\\game1.sav"));
    EXPECT_TRUE(windows.Exists(dir + "Plugins\\Extra\\extra.dll"));
    EXPECT_TRUE(windows.Exists(dir + "Plugins\\Extra\\uninstaller.cfg"));
    EXPECT_FALSE(windows.Exists(dir + "uninstaller.cfg"));
    EXPECT_EQ(result.KeptLines(), (std::vector<std::string>{
                                      dir + "Plugins\\Extra\\extra.dll: the folder of another installation",
                                      dir + "Plugins\\: not made by this installation (the user's own folder)",
                                      dir + "saves\\: not made by this installation (the user's own folder)",
                                  }));
}

TEST_F(OwnershipTest, ParentsTheInstallationCreatedGoWithIt) {
    const auto before = List();
    const Package package;
    ASSERT_TRUE(Install(package, "C:\\Sample\\A\\B").Completed);
    const auto created = install::UninstallLog::InDirectory("C:\\Sample\\A\\B\\").CreatedFolders();
    EXPECT_EQ(created, (std::vector<std::string>{"C:\\Sample\\", "C:\\Sample\\A\\", "C:\\Sample\\A\\B\\",
                                                 "C:\\Sample\\A\\B\\Help\\"}));
    const auto result = Uninstall(package.Title);
    EXPECT_TRUE(result.TreeRemoved);
    ExpectUnchanged(before);
    // On Windows the running setup.exe keeps the folders until the script removes them.
    const auto script = windows.ReadFileText(uninstall::SelfRemovalScriptPath());
    EXPECT_NE(script.find("del \"setup.exe\"\r\ncd..\r\nrd \"B\"\r\ncd..\r\nrd \"A\"\r\ncd..\r\nrd \"Sample\"\r\nexit\r\n"),
              std::string::npos)
        << script;
}

TEST_F(OwnershipTest, SharedFilesStayWhileAnotherInstallationCountsThem) {
    const auto before = List();
    Package first;
    first.Files.push_back({"C:\\tiny\\TINYLIB.DLL", "shared library"});
    first.Files.push_back({"C:\\tiny\\tinyfmt.dll", "common library"});
    first.Files.push_back({"C:\\tiny\\KERNEL32.DLL", "a newer kernel"});
    first.Plan.push_back("System32,C:\\tiny\\TINYLIB.DLL");
    first.Plan.push_back("Program Files,Common Files,Tiny Shared,C:\\tiny\\tinyfmt.dll");
    first.Plan.push_back("System32,C:\\tiny\\KERNEL32.DLL");
    Package second = first;
    second.Title = "Tiny Tools 1.0";
    ASSERT_TRUE(Install(first, "C:\\Program Files\\Tiny\\").Completed);
    ASSERT_TRUE(Install(second, "C:\\Program Files\\Tiny Tools\\").Completed);
    const auto count = [](const std::string& file) {
        return platform::Reg().OpenKey(RootKey::LocalMachine, install::kSharedDllsKey, false)->ReadInteger(file);
    };
    const auto library = w + "\\System32\\TINYLIB.DLL";
    const auto common = "C:\\Program Files\\Common Files\\Tiny Shared\\tinyfmt.dll";
    const auto kernel = w + "\\System32\\KERNEL32.DLL";
    EXPECT_EQ(count(library), 2u);
    EXPECT_EQ(count(common), 2u);
    EXPECT_EQ(count(kernel), 3u);  // one for the copy that was there before

    // The first uninstall keeps every shared file without a question.
    auto result = Uninstall(first.Title);
    EXPECT_TRUE(page.Questions.empty());
    EXPECT_TRUE(windows.Exists(library));
    EXPECT_TRUE(windows.Exists(common));
    EXPECT_EQ(count(library), 1u);
    const auto kept = KeptItems(result);
    EXPECT_NE(std::find(kept.begin(), kept.end(), library), kept.end());

    // The second asks about the library below the Windows folder, and the Common Files one
    // goes without a question; the kernel still counts its first owner.
    result = Uninstall(second.Title, {TConfirmAnswer::caYes});
    EXPECT_EQ(page.Questions, std::vector<std::string>{uninstall::ConfirmDeleteText(library)});
    EXPECT_FALSE(windows.Exists(library));
    EXPECT_FALSE(windows.Exists(common));
    EXPECT_EQ(count(kernel), 1u);
    EXPECT_EQ(windows.ReadFileText(kernel), "a newer kernel");
    EXPECT_FALSE(count(library));
    // What differs from before: the kernel this installation replaced, and its count.
    auto after = List();
    EXPECT_NE(after.Files, before.Files);
    after.Files["c/WINDOWS/System32/KERNEL32.DLL"] = before.Files.at("c/WINDOWS/System32/KERNEL32.DLL");
    EXPECT_EQ(after.Files, before.Files);
    const std::string counts = "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs]";
    EXPECT_EQ(after.Registry.at(counts).size(), 1u);
    after.Registry[counts] = before.Registry.at(counts);
    EXPECT_EQ(after.Registry, before.Registry);
}

TEST_F(OwnershipTest, InstallingAgainUnderTheSameTitleKeepsWhatTheFirstRunMade) {
    const auto before = List();
    Package package;
    package.Files.push_back({"C:\\tiny\\TINYLIB.DLL", "shared library"});
    package.Plan.push_back("System32,C:\\tiny\\TINYLIB.DLL");
    package.Entries = {"HKEY_LOCAL_MACHINE\\Software\\Tiny Corp,Tiny,Version,1"};
    ASSERT_TRUE(Install(package, "C:\\Program Files\\Tiny\\").Completed);
    ASSERT_TRUE(Install(package, "C:\\Program Files\\Tiny\\").Completed);
    const auto log = install::UninstallLog::InDirectory("C:\\Program Files\\Tiny\\");
    EXPECT_EQ(log.CreatedFolders(), (std::vector<std::string>{"C:\\Program Files\\Tiny\\", "C:\\Program Files\\Tiny\\Help\\"}));
    EXPECT_EQ(log.RegistryKeys(), std::vector<std::string>{"HKEY_LOCAL_MACHINE\\Software\\Tiny Corp\\Tiny"});
    Uninstall(package.Title, {TConfirmAnswer::caYes});
    ExpectUnchanged(before);
}

// An earlier log of the same title that claims a folder of Windows (a damaged or planted
// line) does not hand it on: the next run's log names only what it may own.
TEST_F(OwnershipTest, InstallingAgainTakesOverNoProtectedFolderTheEarlierLogClaims) {
    const Package package;
    const std::string dir = "C:\\Program Files\\Tiny\\";
    ASSERT_TRUE(Install(package, dir).Completed);
    WriteLog(install::UninstallLog::InDirectory(dir).File(), {{"Created Folders", "C:\\Program Files\\"}});
    ASSERT_TRUE(Install(package, dir).Completed);
    const auto created = install::UninstallLog::InDirectory(dir).CreatedFolders();
    EXPECT_EQ(std::count(created.begin(), created.end(), "C:\\Program Files\\"), 0);
    EXPECT_EQ(created, (std::vector<std::string>{dir, dir + "Help\\"}));
    Uninstall(package.Title);
    EXPECT_TRUE(windows.Exists("C:\\Program Files\\"));
}

TEST_F(OwnershipTest, SpecialAndNonAsciiNamesRoundTrip) {
    const auto before = List();
    const Package package;
    const std::string dir = "C:\\Program Files\\T\xEFny & (Co) 100%\\";  // "ï" in code page 1252
    ASSERT_TRUE(Install(package, dir).Completed);
    std::string expected;
    for (const auto& line : uninstall::SelfRemovalScriptLines(dir, 1)) expected += *platform::Sys().AnsiToOem(line) + "\r\n";
    Uninstall(package.Title);
    ExpectUnchanged(before);
    // The script is written in the OEM code page the command interpreter reads.
    EXPECT_EQ(windows.ReadFileText(uninstall::SelfRemovalScriptPath()), expected);
    EXPECT_EQ(platform::Sys().AnsiToOem("T\xEFny"), std::optional<std::string>("T\x8Bny"));
}

TEST_F(OwnershipTest, AnInstallationFolderOfWindowsIsLeftAloneWithItsRegistration) {
    // A log that lies in the Temp folder, as if the installation had gone there.
    const std::string temp = w + "\\Temp\\";
    WriteLog(install::UninstallLog::InDirectory(temp).File(),
             {{"Created Folders", temp}, {"Files", temp + "*.*"}, {"Files", temp + "tiny.exe"}});
    platform::Profiles().WriteString(install::UninstallLog::InDirectory(temp).File(), "Name", "Title", "Tiny 1.0");
    Put(temp + "tiny.exe", "tiny");
    platform::Reg()
        .OpenKey(RootKey::LocalMachine, std::string(startup::kUninstallKey) + "Tiny 1.0", true)
        ->WriteString("UninstallString", temp + "setup.exe Tiny 1.0");
    const auto before = List();
    const auto result = Uninstall("Tiny 1.0");
    EXPECT_TRUE(result.InstallDirSpared);
    EXPECT_FALSE(result.RegistrationDeleted);
    ExpectUnchanged(before);
    EXPECT_FALSE(windows.Exists(uninstall::SelfRemovalScriptPath()));
    ASSERT_FALSE(result.KeptLines().empty());
    EXPECT_NE(result.KeptLines().back().find("the registration stays"), std::string::npos);
}

#endif

}  // namespace
}  // namespace tarnwick::test
