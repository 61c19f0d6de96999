// The example application installed by the install run, then removed by uninstall mode
// started as Windows starts it from the list of installed software: the virtual Windows is
// as it was before, apart from what the user added and what the runs leave on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "UninstallTestSupport.h"
#include "install/InstallRun.h"
#include "install/UninstallLog.h"
#include "platform/Platform.h"
#include "startup/InstallPlan.h"
#include "startup/RunMode.h"
#include "startup/Workspace.h"
#include "support/SampleAppStaging.h"
#include "uninstall/SelfRemoval.h"
#include "uninstall/UninstallRun.h"
#include "uninstall/UninstallStart.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::test {
namespace {

namespace stdfs = std::filesystem;

class InstallRunRoundTrip : public VirtualWindowsTest {
protected:
    InstallRunRoundTrip() { startup::ResetWorkspaceState(); }
    ~InstallRunRoundTrip() override { startup::ResetWorkspaceState(); }

    // The workspace as the bootstrap window leaves it, and the script's lists read.
    install::InstallChoices StageSampleApplication() {
        const stdfs::path app = TARNWICK_EXAMPLE_APP;
        startup::WorkDir = utilities::WindowsDir() + "\\Temp\\twk2000_120000\\";
        windows.CreateDirectories(startup::WorkDir);
        StageSampleApp(app);
        windows.WriteFileBytes(startup::WorkDir + "setup.exe", "setup program");
        startup::Main_Dir = installDir;
        startup::BuildInstallPlan();

        install::InstallChoices choices;
        choices.Title = platform::Profiles().ReadString(startup::WorkDir + "install.cfg", "Setup Screen", "Text Line 1", "");
        choices.CheckBox1 = true;
        choices.CheckBox2 = true;
        choices.ShortcutRows = {true, true, true, true, false, false, true, true, false};
        return choices;
    }

    const std::string installDir = "C:\\Program Files\\Tarnwick Sample\\";
};

TEST_F(InstallRunRoundTrip, SampleApplicationInstalledAndRemovedAgain) {
    ViewerInstallation machine;  // only its shell folders and the other program are used
    machine.PrepareMachine(windows);
    const auto before = ListRoot(windows.Root());

    NullInstallPage installPage;
    const auto choices = StageSampleApplication();
    const auto outcome = install::RunInstall(choices, installPage);
    ASSERT_TRUE(outcome.Completed) << outcome.Error;
    install::Finished1Click({}, installPage);
    const auto logFiles = install::UninstallLog::InDirectory(installDir).Files();
    const auto logKeys = install::UninstallLog::InDirectory(installDir).RegistryKeys();
    ASSERT_FALSE(logFiles.empty());
    ASSERT_FALSE(logKeys.empty());

    // The user's own files: one in a folder of the installation (goes with it) and one in a
    // program group's subfolder (stays, and so does the group).
    windows.WriteFileBytes(installDir + "saves\\game1.sav", "saved game");
    const std::string group = utilities::ShellFolderPath(utilities::sfStartMenu) + "Tarnwick Sample\\";
    windows.CreateDirectories(group + "Mine");
    windows.WriteFileBytes(group + "Mine\\own.lnk", "user shortcut");
    const auto installed = ListRoot(windows.Root());

    // Windows starts the registered command from a folder of its own.
    const auto command = uninstall::RegisteredUninstallCommand(choices.Title);
    ASSERT_EQ(command.front(), '"');
    ASSERT_TRUE(platform::Files().SetCurrentDirectory(utilities::WindowsDir()));
    const auto started = startup::ParseStartCommand(startup::SplitCommandLine(command));
    ASSERT_TRUE(startup::DecideRunMode(started));
    startup::InitWorkspace(started);
    const auto start = uninstall::StartUninstallMode(started);
    ASSERT_TRUE(start.RemoveOffered);
    EXPECT_EQ(start.TextInfo1, choices.Title);
    EXPECT_EQ(start.Target.WorkDir, installDir);

    RecordingPage page;
    page.Answers = {uninstall::TConfirmAnswer::caAll};
    const auto result = uninstall::removeClick(page, start.Target);
    uninstall::StartSelfRemovalScript(start.ScriptPath, true);
    EXPECT_TRUE(result.TreeRemoved);
    EXPECT_TRUE(result.RegistrationDeleted);
    // The only thing spared: the Quick Launch folder, empty now, which Windows keeps.
    // Nothing to tell: the user's group subfolder is no news, and the empty Quick Launch
    // folder stays without a word.
    EXPECT_EQ(result.KeptLines(), std::vector<std::string>{});
    EXPECT_EQ(page.Steps, 2 * static_cast<int>(logFiles.size()));

    const auto after = ListRoot(windows.Root());
    auto expected = before.Files;
    for (const auto* kept : {"c/WINDOWS/Start Menu/Tarnwick Sample", "c/WINDOWS/Start Menu/Tarnwick Sample/Mine",
                             "c/WINDOWS/Start Menu/Tarnwick Sample/Mine/own.lnk"})
        expected[kept] = installed.Files.at(kept);
    ASSERT_TRUE(after.Files.count("c/WINDOWS/Temp/twk2000.bat"));
    expected["c/WINDOWS/Temp/twk2000.bat"] = after.Files.at("c/WINDOWS/Temp/twk2000.bat");
    EXPECT_EQ(after.Files, expected);

    // The registry: what was there is unchanged; what is new is an empty parent of a
    // logged key, which the install run made on the way and did not log.
    for (const auto& [key, values] : before.Registry) {
        ASSERT_TRUE(after.Registry.count(key)) << key;
        EXPECT_EQ(after.Registry.at(key), values) << key;
    }
    for (const auto& [key, values] : after.Registry) {
        if (before.Registry.count(key)) continue;
        EXPECT_TRUE(values.empty()) << key;
        const auto name = key.substr(1, key.size() - 2);
        const bool parentOfLogged = std::any_of(logKeys.begin(), logKeys.end(), [&](const std::string& logged) {
            return logged.size() > name.size() && logged.compare(0, name.size() + 1, name + "\\") == 0;
        });
        EXPECT_TRUE(parentOfLogged) << key;
    }
}

}  // namespace
}  // namespace tarnwick::test
