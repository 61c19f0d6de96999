// Install-then-uninstall round trips on the virtual Windows: everything the installation
// made goes, what the user added below the installation's outside folders stays, and
// nothing else on the machine changes.
#include <gtest/gtest.h>

#include "UninstallTestSupport.h"
#include "platform/Platform.h"
#include "startup/RunMode.h"
#include "startup/Workspace.h"
#include "uninstall/SelfRemoval.h"
#include "uninstall/UninstallRun.h"
#include "uninstall/UninstallStart.h"

namespace tarnwick::test {
namespace {

#ifndef _WIN32

// Fixture for both round trips; the installation under test is held in viewer, and the workspace
// state is reset on both sides of each test.
class RoundTripTest : public VirtualWindowsTest {
protected:
    // Resetting in both the constructor and the destructor keeps an InitWorkspace call in one test
    // from carrying into the next, whatever order the tests run in.
    RoundTripTest() { startup::ResetWorkspaceState(); }
    ~RoundTripTest() override { startup::ResetWorkspaceState(); }

    // The installation each test prepares, installs and removes; its DataDir, InstallDir,
    // Programs, StartMenu and Windows paths are what the tests write to and check.
    ViewerInstallation viewer;
};

// What a run leaves on purpose: what the user added where it stays, and the self-removal
// script in the temporary folder. The registry is as it was.
void ExpectOnlyIntendedChanges(const RootListing& before, const RootListing& after,
                               const std::map<std::string, std::string>& userFiles) {
    // Start from the pre-install listing and add the user's entries, so a kept folder appears as
    // "<dir>" and a kept file carries the digest it had after the user wrote it.
    auto expectedFiles = before.Files;
    for (const auto& [path, digest] : userFiles) expectedFiles[path] = digest;
    // The script's content is taken from the after listing, so only its presence is checked; if it
    // is absent, the "missing script" value makes the map comparison fail.
    expectedFiles["c/WINDOWS/Temp/twk2000.bat"] = after.Files.count("c/WINDOWS/Temp/twk2000.bat")
                                                      ? after.Files.at("c/WINDOWS/Temp/twk2000.bat")
                                                      : "missing script";
    // Comparing whole maps catches both an installed file left behind and a file from before the
    // install that went missing.
    EXPECT_EQ(after.Files, expectedFiles);

    EXPECT_EQ(after.Registry, before.Registry);
}

TEST_F(RoundTripTest, StartedInTheInstallationDirectoryRemovesEverythingItInstalled) {
    viewer.PrepareMachine(windows);
    // Taken after PrepareMachine but before Install, so this is the state the uninstall must bring
    // the machine back to.
    const auto before = ListRoot(windows.Root());
    viewer.Install(windows);
    // The user adds files: directly in a folder the installation filled (they go with its
    // "*.*" key) and in subfolders of their own (kept, and so are the folders that hold
    // them).
    windows.CreateDirectories(viewer.DataDir + "Notes");
    windows.WriteFileBytes(viewer.DataDir + "Notes\\mine.txt", "user notes");
    windows.WriteFileBytes(viewer.DataDir + "scratch.txt", "user scratch");
    windows.CreateDirectories(viewer.InstallDir + "Help\\Mine");
    windows.WriteFileBytes(viewer.InstallDir + "Help\\Mine\\own.txt", "user help");
    windows.CreateDirectories(viewer.Programs + "Viewer\\Mine");
    windows.WriteFileBytes(viewer.Programs + "Viewer\\Mine\\own.lnk", "user shortcut");
    // Taken only to read the digests of the user's files, which become their expected values after
    // removal.
    const auto installed = ListRoot(windows.Root());

    // The current directory is the installation folder and no arguments are given, so the run must
    // find its target from where it was started.
    ASSERT_TRUE(platform::Files().SetCurrentDirectory(viewer.InstallDir));
    const auto noArguments = startup::ParseStartCommand({});
    ASSERT_TRUE(startup::DecideRunMode(noArguments));
    startup::InitWorkspace(noArguments);
    const auto start = uninstall::StartUninstallMode(noArguments);
    ASSERT_TRUE(start.RemoveOffered);
    EXPECT_EQ(start.TextInfo1, "Viewer 1.0");

    RecordingPage page;
    // A single caAll answer; the Questions size check below fails if the run asks more than once.
    page.Answers = {uninstall::TConfirmAnswer::caAll};
    const auto result = uninstall::removeClick(page, start.Target);
    uninstall::StartSelfRemovalScript(start.ScriptPath, true);

    EXPECT_TRUE(page.Closed);
    EXPECT_EQ(page.Questions.size(), 1u);
    EXPECT_TRUE(result.RegistrationDeleted);
    EXPECT_FALSE(result.TreeRemoved);
    EXPECT_EQ(result.KeptLines(), std::vector<std::string>{viewer.InstallDir +
                                                           "Help\\Mine\\: not made by this installation (the user's own folder)"});
    EXPECT_FALSE(windows.Exists(viewer.InstallDir + "viewer.exe"));
    EXPECT_FALSE(windows.Exists(viewer.StartMenu + "Viewer"));
    const auto after = ListRoot(windows.Root());
    // Besides the user's files, every folder on the way to them stays; for example, Program
    // Files/Viewer remains only because Help/Mine/own.txt is below it. scratch.txt is not listed,
    // so it must be gone.
    ExpectOnlyIntendedChanges(before, after,
                              {{"c/Program Files/Viewer", "<dir>"},
                               {"c/Program Files/Viewer/Help", "<dir>"},
                               {"c/Program Files/Viewer/Help/Mine", "<dir>"},
                               {"c/Program Files/Viewer/Help/Mine/own.txt",
                                installed.Files.at("c/Program Files/Viewer/Help/Mine/own.txt")},
                               {"c/Program Files/Viewer Data", "<dir>"},
                               {"c/Program Files/Viewer Data/Notes", "<dir>"},
                               {"c/Program Files/Viewer Data/Notes/mine.txt",
                                installed.Files.at("c/Program Files/Viewer Data/Notes/mine.txt")},
                               {"c/WINDOWS/Start Menu/Programs/Viewer", "<dir>"},
                               {"c/WINDOWS/Start Menu/Programs/Viewer/Mine", "<dir>"},
                               {"c/WINDOWS/Start Menu/Programs/Viewer/Mine/own.lnk",
                                installed.Files.at("c/WINDOWS/Start Menu/Programs/Viewer/Mine/own.lnk")}});
}

// Each pass reinstalls and takes its own baseline; the workspace is reset at the top of the loop
// because the fixture resets only once per test.
TEST_F(RoundTripTest, StartedFromTheListOfInstalledSoftwareRemovesTheSame) {
    for (const bool quoted : {true, false}) {
        SCOPED_TRACE(quoted ? "quoted command" : "unquoted command");
        startup::ResetWorkspaceState();
        viewer.PrepareMachine(windows);
        const auto before = ListRoot(windows.Root());
        viewer.Install(windows, quoted);

        // Windows starts the registered command from a folder of its own.
        ASSERT_TRUE(platform::Files().SetCurrentDirectory(viewer.Windows));
        const auto args = startup::ParseStartCommand({"Viewer", "1.0"});
        ASSERT_TRUE(startup::DecideRunMode(args));
        startup::InitWorkspace(args);
        const auto start = uninstall::StartUninstallMode(args);
        ASSERT_TRUE(start.RemoveOffered);
        EXPECT_EQ(start.Target.WorkDir, viewer.InstallDir);

        RecordingPage page;
        uninstall::removeClick(page, start.Target);
        // No answers are given and the script is never started, yet twk2000.bat must still appear
        // in the listing for this comparison to pass.
        ExpectOnlyIntendedChanges(before, ListRoot(windows.Root()), {});
    }
}

#endif

}  // namespace
}  // namespace tarnwick::test
