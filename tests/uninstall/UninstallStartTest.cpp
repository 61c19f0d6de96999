// The start of uninstall mode: title and installation directory from the log, from the
// arguments and from the registration, the fallbacks, and the self-removal script.
#include <gtest/gtest.h>

#include "UninstallTestSupport.h"
#include "install/UninstallLog.h"
#include "platform/Platform.h"
#include "startup/Workspace.h"
#include "uninstall/SelfRemoval.h"
#include "uninstall/UninstallStart.h"

namespace tarnwick::test {
namespace {

// The workspace state is reset before and after each test, so a startup::WorkDir set by one test
// (checked in the first test) does not carry over to the next.
class UninstallStartTest : public VirtualWindowsTest {
protected:
    UninstallStartTest() { startup::ResetWorkspaceState(); }
    ~UninstallStartTest() override { startup::ResetWorkspaceState(); }

    // The command is written verbatim, so tests can vary the quoting and leave the folder out.
    void Register(const std::string& title, const std::string& command) {
        platform::Reg()
            .OpenKey(platform::RootKey::LocalMachine, "Software\\Microsoft\\Windows\\currentversion\\uninstall\\" + title,
                     true)
            ->WriteString("UninstallString", command);
    }
    // Every log gets one Files mask. The title is written only when it is non-empty, so
    // MakeLog(dir, "") leaves a log without a title.
    void MakeLog(const std::string& dir, const std::string& title) {
        windows.CreateDirectories(dir);
        const install::UninstallLog log = install::UninstallLog::InDirectory(dir);
        log.WriteFile(dir + "*.*");
        if (!title.empty()) log.WriteTitle(title);
    }
    // Makes dir the current directory, the folder the start looks in for a log.
    void StartIn(const std::string& dir) {
        windows.CreateDirectories(dir);
        ASSERT_TRUE(platform::Files().SetCurrentDirectory(dir));
    }

    const std::string viewer = "C:\\Program Files\\Viewer\\";
    const std::string elsewhere = "C:\\Elsewhere\\";
};

// Both rounds must give the same result. The quotes around setup.exe make no difference to the
// directory taken from the registration.
TEST_F(UninstallStartTest, TitleFromTheLogAndDirectoryFromTheRegistration) {
    for (const bool quoted : {false, true}) {
        MakeLog(viewer, "Viewer 1.0");
        Register("Viewer 1.0", quoted ? "\"" + viewer + "setup.exe\" Viewer 1.0" : viewer + "setup.exe Viewer 1.0");
        StartIn(viewer);
        const auto start = uninstall::StartUninstallMode(startup::ParseStartCommand({}));
        EXPECT_EQ(start.TextInfo1, "Viewer 1.0");
        EXPECT_TRUE(start.RemoveOffered);
        EXPECT_EQ(start.Target.Title, "Viewer 1.0");
        EXPECT_EQ(start.Target.StartDir, viewer);
        EXPECT_EQ(start.Target.WorkDir, viewer);
        EXPECT_EQ(startup::WorkDir, viewer);
        // The self-removal script lies at the fixed SelfRemovalScriptPath and exists once the
        // start has run.
        EXPECT_EQ(start.ScriptPath, uninstall::SelfRemovalScriptPath());
        EXPECT_TRUE(windows.Exists(start.ScriptPath));
    }
}

TEST_F(UninstallStartTest, TitleFromTheArgumentsWhenNoLogLiesHere) {
    // Started with the words of the title from a folder without a log: the registration
    // names the directory, quoted or not.
    for (const bool quoted : {false, true}) {
        Register("Viewer 1.0", quoted ? "\"" + viewer + "setup.exe\" Viewer 1.0" : viewer + "setup.exe Viewer 1.0");
        StartIn(elsewhere);
        // The two arguments join into the title "Viewer 1.0". StartDir stays the folder the
        // program started in, and WorkDir comes from the registration.
        const auto target = uninstall::FindInstallation(startup::ParseStartCommand({"Viewer", "1.0"}));
        EXPECT_EQ(target.Title, "Viewer 1.0");
        EXPECT_EQ(target.StartDir, elsewhere);
        EXPECT_EQ(target.WorkDir, viewer);
    }
}

TEST_F(UninstallStartTest, WithoutRegistrationTheCurrentDirectoryIsTheInstallation) {
    MakeLog(viewer, "Viewer 1.0");
    StartIn(viewer);
    // No registration exists, so WorkDir falls back to the current directory, which holds the log.
    const auto target = uninstall::FindInstallation(startup::ParseStartCommand({}));
    EXPECT_EQ(target.Title, "Viewer 1.0");
    EXPECT_EQ(target.WorkDir, viewer);

    // A registration without a folder in its command names no directory either.
    Register("Viewer 1.0", "setup.exe Viewer 1.0");
    EXPECT_EQ(uninstall::FindInstallation(startup::ParseStartCommand({})).WorkDir, viewer);
}

TEST_F(UninstallStartTest, TheLogHereWinsOverARegistrationOfTheSameTitleElsewhere) {
    // A second installation under the same title took the registration over; the first is
    // started from its own folder and must not remove the second.
    const std::string second = "C:\\Program Files\\Viewer2\\";
    MakeLog(viewer, "Viewer 1.0");
    MakeLog(second, "Viewer 1.0");
    Register("Viewer 1.0", second + "setup.exe Viewer 1.0");
    StartIn(viewer);
    const auto target = uninstall::FindInstallation(startup::ParseStartCommand({}));
    // The current folder's log decides: WorkDir is viewer, not the second folder the registration
    // names.
    EXPECT_EQ(target.WorkDir, viewer);
    EXPECT_EQ(target.StartDir, viewer);
}

TEST_F(UninstallStartTest, NoTitleAnywhereOffersNoStartAndWritesNoScript) {
    struct Case {
        const char* label;
        bool log;
        startup::CommandLine args;
    } cases[] = {
        {"a log without a title, no arguments", true, {}},
        {"a log without a title, with arguments", true, {"Viewer", "1.0"}},
        {"no log, no arguments", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // With an empty title, MakeLog writes a log that has a Files key but no title.
        if (c.log) MakeLog(viewer, "");
        // The registration is present in every case. Without a title from the log or the
        // arguments, it is never found.
        Register("Viewer 1.0", viewer + "setup.exe Viewer 1.0");
        StartIn(c.log ? viewer : elsewhere);
        const auto start = uninstall::StartUninstallMode(startup::ParseStartCommand(c.args));
        EXPECT_EQ(start.TextInfo1, "No Uninstall Information Found!!");
        EXPECT_FALSE(start.RemoveOffered);
        EXPECT_TRUE(start.Target.Title.empty());
        EXPECT_TRUE(start.ScriptPath.empty());
        // No script is written, not even at its fixed path.
        EXPECT_FALSE(windows.Exists(uninstall::SelfRemovalScriptPath()));
    }
}

}  // namespace
}  // namespace tarnwick::test
