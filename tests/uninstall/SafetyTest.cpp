// What an uninstall never takes, whatever its log or its directory says: system and shell
// folders, "Program Files", drive roots, shared registry keys and another installation's
// registration.
#include <gtest/gtest.h>

#include <set>

#include "UninstallTestSupport.h"
#include "install/UninstallLog.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "install/ProtectedFolders.h"
#include "uninstall/RegistryRemoval.h"
#include "uninstall/UninstallRun.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::test {
namespace {

using platform::RootKey;

class SafetyTest : public VirtualWindowsTest {
protected:
    SafetyTest() : w(utilities::WindowsDir()) {
        for (const auto& folder : ProtectedList()) windows.CreateDirectories(folder);
        windows.CreateDirectories(dir);
        programFilesShort = utilities::ShortPathName("C:\\Program Files\\");
    }

    // The folders that must survive, each as the log or a user would spell it.
    std::vector<std::string> ProtectedList() const {
        return {w + "\\",
                w + "\\System\\",
                w + "\\System32\\",
                w + "\\Fonts\\",
                "C:\\Program Files\\",
                w + "\\Desktop\\",
                w + "\\Start Menu\\",
                w + "\\Start Menu\\Programs\\",
                programFilesShort,
                w + "\\Start Menu\\Programs\\..\\",
                "c:\\windows\\system"};
    }

    uninstall::UninstallResult RunWithLog(const std::string& logDir,
                                          const std::vector<std::pair<std::string, std::string>>& lines,
                                          RecordingPage& page) {
        windows.CreateDirectories(logDir);
        // The log's directory counts as made by the installation (unless it is protected).
        auto all = lines;
        all.insert(all.begin(), {"Created Folders", WithTrailingBackslash(logDir)});
        WriteLog(install::UninstallLog::InDirectory(logDir).File(), all);
        return uninstall::removeClick(page, {"Viewer 1.0", WithTrailingBackslash(logDir), WithTrailingBackslash(logDir)});
    }

    const std::string w;
    const std::string dir = "C:\\Program Files\\Viewer\\";
    std::string programFilesShort = "C:\\Program Files\\";  // until its short form is known
};

TEST_F(SafetyTest, InstallationDirectoryThatIsOrHoldsASystemOrShellFolderIsNotRemoved) {
    ASSERT_EQ(programFilesShort, "C:\\PROGRA~1\\");
    auto folders = ProtectedList();
    folders.push_back("C:\\.\\Program Files\\..\\");  // the drive root, spelled long enough to pass the length test
    folders.push_back(w + "\\Start Menu\\..\\");     // holds the shell folders (and is the Windows directory)
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder);
        const std::string sentinel = WithTrailingBackslash(folder) + "sentinel.txt";
        windows.WriteFileBytes(sentinel, "keep");
        RecordingPage page;
        const auto result = RunWithLog(folder, {{"Folder", "C:\\Nothing\\"}}, page);
        EXPECT_FALSE(result.TreeRemoved);
        EXPECT_TRUE(windows.Exists(sentinel));
        EXPECT_TRUE(page.Closed);
        platform::Files().DeleteFile(sentinel);
    }
}

TEST_F(SafetyTest, FolderHoldingAShellFolderIsNotRemovedAsATree) {
    // The shell folders live below a user profile folder here.
    const std::string profile = "C:\\Profiles\\Ann\\";
    windows.CreateDirectories(profile + "Desktop");
    windows.WriteFileBytes(profile + "Desktop\\letter.doc", "keep");
    platform::Reg()
        .OpenKey(RootKey::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", true)
        ->WriteString("Desktop", profile + "Desktop");
    RecordingPage page;
    const auto result = RunWithLog(profile, {{"Files", profile + "app.exe"}}, page);
    EXPECT_FALSE(result.TreeRemoved);
    EXPECT_TRUE(windows.Exists(profile + "Desktop\\letter.doc"));
}

TEST_F(SafetyTest, MaskKeyIsNeverAppliedToASystemOrShellFolder) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const auto& folder : ProtectedList()) {
        windows.WriteFileBytes(WithTrailingBackslash(folder) + "precious.txt", "keep");
        lines.push_back({"Files", WithTrailingBackslash(folder) + "*.*"});
    }
    lines.push_back({"Files", "C:\\*.*"});
    windows.WriteFileBytes("C:\\precious.txt", "keep");
    lines.push_back({"Files", "*.*"});  // no folder at all
    windows.WriteFileBytes(dir + "viewer.exe", "x");
    lines.push_back({"Files", dir + "*.*"});

    RecordingPage page;
    page.Answers = {uninstall::TConfirmAnswer::caAll};
    const auto result = RunWithLog(dir, lines, page);
    for (const auto& folder : ProtectedList())
        EXPECT_TRUE(windows.Exists(WithTrailingBackslash(folder) + "precious.txt")) << folder;
    EXPECT_TRUE(windows.Exists("C:\\precious.txt"));
    EXPECT_TRUE(page.Questions.empty());  // nothing left to ask about
    EXPECT_FALSE(windows.Exists(dir));
    // Every mask key but the installation directory's was refused (the log holds each
    // spelling of a folder once, letter case ignored).
    std::set<std::string> distinct;
    for (const auto& line : lines) distinct.insert(LowerCaseAscii(line.second));
    EXPECT_EQ(result.Kept.size(), distinct.size() - 1);
    EXPECT_GE(result.Kept.size(), ProtectedList().size());
}

TEST_F(SafetyTest, EmptySystemAndShellFoldersAreNotRemoved) {
    // The only shortcut on the desktop goes, the desktop folder stays; likewise a log that
    // names shell folders under "Folder".
    const std::string desktop = w + "\\Desktop\\";
    windows.WriteFileBytes(desktop + "Viewer.lnk", "lnk");
    RecordingPage page;
    RunWithLog(dir, {{"Files", desktop + "Viewer.lnk"},
                     {"Folder", w + "\\Start Menu\\Programs"},
                     {"Folder", w + "\\Start Menu"},
                     {"Folder", w + "\\Fonts\\"}},
               page);
    EXPECT_FALSE(windows.Exists(desktop + "Viewer.lnk"));
    for (const auto& folder : {desktop, w + "\\Start Menu\\Programs", w + "\\Start Menu", w + "\\Fonts"})
        EXPECT_TRUE(windows.Exists(folder)) << folder;
}

struct KeyCase {
    const char* logKey;
    RootKey root;
    const char* path;  // the key that must stay (or go)
    bool goes;
};

TEST_F(SafetyTest, RegistryKeysRootsAndFirstLevelsStay) {
    auto& reg = platform::Reg();
    reg.OpenKey(RootKey::LocalMachine, "Software\\Vendor\\Product", true)->WriteString("v", "1");
    reg.OpenKey(RootKey::CurrentUser, "Software\\Vendor\\Product", true)->WriteString("v", "1");
    reg.OpenKey(RootKey::CurrentUser, "Software\\Mine\\Settings", true)->WriteString("v", "1");
    reg.OpenKey(RootKey::ClassesRoot, ".viewer\\shell", true)->WriteString("", "open");
    reg.OpenKey(RootKey::CurrentUser, ".viewer\\shell", true)->WriteString("", "open");
    reg.OpenKey(RootKey::CurrentUser, "Lonely", true)->WriteString("v", "1");  // a first-level key without subkeys
    const KeyCase cases[] = {
        {"HKEY_CURRENT_USER\\Lonely", RootKey::CurrentUser, "Lonely", false},
        {"HKEY_CURRENT_USER\\\\Lonely\\", RootKey::CurrentUser, "Lonely", false},
        {"HKEY_LOCAL_MACHINE", RootKey::LocalMachine, "Software", false},
        {"HKEY_LOCAL_MACHINE\\Software", RootKey::LocalMachine, "Software", false},
        {"HKEY_LOCAL_MACHINE\\Software\\", RootKey::LocalMachine, "Software", false},
        {"HKEY_LOCAL_MACHINE\\\\Software", RootKey::LocalMachine, "Software", false},
        {"HKEY_CURRENT_USER\\Software\\\\", RootKey::CurrentUser, "Software", false},
        {"Software\\Mine\\Settings", RootKey::CurrentUser, "Software\\Mine\\Settings", false},
        {"HKEY_NOWHERE\\Software\\Mine\\Settings", RootKey::CurrentUser, "Software\\Mine\\Settings", false},
        {"hkey_current_user\\Software\\Mine\\Settings", RootKey::CurrentUser, "Software\\Mine\\Settings", true},
        {"HKEY_LOCAL_MACHINE\\Software\\\\Vendor\\Product", RootKey::LocalMachine, "Software\\Vendor\\Product", true},
        {"HKEY_CLASSES_ROOT\\.viewer\\shell", RootKey::ClassesRoot, ".viewer\\shell", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logKey);
        RecordingPage page;
        RunWithLog(dir, {{"Files", dir + "*.*"}, {"Registry", c.logKey}}, page);
        EXPECT_EQ(reg.KeyExists(c.root, c.path), !c.goes);
    }
    // The key of the same name below another root was not touched.
    EXPECT_TRUE(reg.KeyExists(RootKey::CurrentUser, ".viewer\\shell"));
    EXPECT_TRUE(reg.KeyExists(RootKey::CurrentUser, "Software\\Vendor\\Product"));
}

TEST_F(SafetyTest, KeyHoldingSubkeysOfOthersStaysItsOwnGo) {
    auto& reg = platform::Reg();
    // Settings holds Colors, which the installation made too, and Plugins\Other, which
    // another program added later.
    reg.OpenKey(RootKey::LocalMachine, "Software\\Viewer\\Settings", true)->WriteString("Path", "C:\\Viewer");
    reg.OpenKey(RootKey::LocalMachine, "Software\\Viewer\\Settings\\Colors", true)->WriteString("Back", "red");
    reg.OpenKey(RootKey::LocalMachine, "Software\\Viewer\\Settings\\Parts\\Main", true)->WriteString("x", "1");
    reg.OpenKey(RootKey::LocalMachine, "Software\\Shared\\Plugins\\Other", true)->WriteString("x", "1");
    reg.OpenKey(RootKey::LocalMachine, "Software\\Shared\\Plugins\\Viewer", true)->WriteString("x", "1");
    RecordingPage page;
    const auto result = RunWithLog(dir,
                                   {{"Files", dir + "*.*"},
                                    {"Registry", "HKEY_LOCAL_MACHINE\\Software\\Viewer\\Settings"},
                                    {"Registry", "HKEY_LOCAL_MACHINE\\Software\\Viewer\\Settings\\Colors"},
                                    {"Registry", "HKEY_LOCAL_MACHINE\\Software\\Viewer\\Settings\\Parts\\Main"},
                                    {"Registry", "HKEY_LOCAL_MACHINE\\Software\\Shared\\Plugins"},
                                    {"Registry", "HKEY_LOCAL_MACHINE\\Software\\Shared\\Plugins\\Viewer"}},
                                   page);
    // Settings held only the installation's keys (Colors logged, Parts on the way to a
    // logged key): it goes with them.
    EXPECT_FALSE(reg.KeyExists(RootKey::LocalMachine, "Software\\Viewer\\Settings"));
    EXPECT_TRUE(reg.KeyExists(RootKey::LocalMachine, "Software\\Viewer"));
    // Plugins holds another program's key: it stays, with that key; its own subkey goes.
    EXPECT_TRUE(reg.KeyExists(RootKey::LocalMachine, "Software\\Shared\\Plugins\\Other"));
    EXPECT_FALSE(reg.KeyExists(RootKey::LocalMachine, "Software\\Shared\\Plugins\\Viewer"));
    EXPECT_EQ(result.Kept, (std::vector<uninstall::KeptItem>{{"HKEY_LOCAL_MACHINE\\Software\\Shared\\Plugins",
                                                              "holds keys this installation did not create", false}}));
}

TEST_F(SafetyTest, OnlyARegistrationThatNamesThisInstallationGoes) {
    const std::string key = "Software\\Microsoft\\Windows\\currentversion\\uninstall\\Viewer 1.0";
    const struct {
        const char* command;
        std::string location;
        bool goes;
    } cases[] = {
        // Another installation under the same title, with or without a log in its folder.
        {"\"C:\\Program Files\\Viewer2\\setup.exe\" Viewer 1.0", "", false},
        {"\"C:\\Program Files\\Viewer2\\setup.exe\" Viewer 1.0", "C:\\Program Files\\Viewer2\\", false},
        {"", "", false},
        // This one, by its command (any spelling of the folder) or by its location.
        {"C:\\PROGRA~1\\Viewer\\setup.exe Viewer 1.0", "", true},
        {"\"C:\\Elsewhere\\setup.exe\" Viewer 1.0", "C:\\Program Files\\Viewer", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        auto registration = platform::Reg().OpenKey(RootKey::LocalMachine, key, true);
        registration->WriteString("UninstallString", c.command);
        if (!c.location.empty()) registration->WriteString("InstallLocation", c.location);
        registration.reset();
        RecordingPage page;
        const auto result = RunWithLog(dir, {{"Files", dir + "*.*"}}, page);
        EXPECT_EQ(result.RegistrationDeleted, c.goes);
        EXPECT_EQ(platform::Reg().KeyExists(RootKey::LocalMachine, key), !c.goes);
        platform::Reg().DeleteKey(RootKey::LocalMachine, key);
    }
}

TEST_F(SafetyTest, EmptyTitleNeverDeletesTheWholeUninstallKey) {
    const std::string key = "Software\\Microsoft\\Windows\\currentversion\\uninstall\\Other 2.0";
    platform::Reg().OpenKey(RootKey::LocalMachine, key, true)->WriteString("DisplayName", "Other 2.0");
    for (const auto* title : {"", "\\", "\\\\"}) {
        windows.CreateDirectories(dir);
        WriteLog(install::UninstallLog::InDirectory(dir).File(), {{"Files", dir + "*.*"}});
        RecordingPage page;
        uninstall::removeClick(page, {title, dir, dir});
        EXPECT_TRUE(platform::Reg().KeyExists(RootKey::LocalMachine, key)) << title;
    }
}

}  // namespace
}  // namespace tarnwick::test
