// The example application's installation, start to finish, on the host backend: its files
// staged into the workspace as the media would expand them, its script's lists read into
// the shared state, the run, and everything it left checked.
#include <filesystem>

#include <gtest/gtest.h>

#include "InstallTestSupport.h"
#include "install/UninstallLog.h"
#include "platform/Platform.h"
#include "startup/InstallPlan.h"
#include "startup/RunMode.h"
#include "startup/Workspace.h"
#include "support/SampleAppStaging.h"

namespace tarnwick::install::test {
namespace {

namespace stdfs = std::filesystem;
using tarnwick::test::HostText;
using tarnwick::test::StageSampleApp;
using tarnwick::test::TextLines;

class SampleAppInstall : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        const stdfs::path app = TARNWICK_EXAMPLE_APP;
        StageSampleApp(app);
        installDir = startup::WindowsDrive() + "Program Files\\Tarnwick Sample\\";
        startup::Main_Dir = installDir;
        startup::BuildInstallPlan();
        choices.Title = platform::Profiles().ReadString(startup::WorkDir + "install.cfg", "Setup Screen", "Text Line 1", "");
        choices.CheckBox1 = true;  // the group also directly in the Start menu
        // Entry 1 all three shortcuts, entry 2 the Start menu one, entry 3 Start menu and desktop.
        choices.ShortcutRows = {true, true, true, true, false, false, true, true, false};
    }
};

TEST_F(SampleAppInstall, InstallsFilesLogShortcutsIniAndRegistry) {
    ASSERT_EQ(choices.Title, "Tarnwick Sample Application 1.0");
    const auto outcome = Run();
    ASSERT_TRUE(outcome.Completed) << outcome.Error;
    EXPECT_TRUE(page.Skipped.empty()) << page.Skipped[0];

    // The log, line by line, against the expected file.
    const auto expected = TextLines(HostText(stdfs::path(TARNWICK_INSTALL_TEST_DATA) / "sample-app-uninstaller.cfg"));
    std::vector<std::string> wanted;
    for (const auto& line : expected)
        if (!line.empty()) wanted.push_back(Expand(line));
    EXPECT_EQ(LogLines(), wanted);


    // Every planned file, byte for byte.
    const stdfs::path app = TARNWICK_EXAMPLE_APP;
    for (const char* rel : {"sample.exe", "LICENSE.TXT", "README.TXT", "logo.bmp", "back.bmp", "empty.log",
                            "data\\levels\\level1.dat", "data\\levels\\level2.dat", "data\\config\\defaults.ini",
                            "docs\\manual.txt", "tools\\helper.exe", "tools\\welcome.bat"}) {
        std::string hostRel = rel;
        for (char& c : hostRel)
            if (c == '\\') c = '/';
        EXPECT_EQ(Read(installDir + rel), HostText(app / hostRel)) << rel;
    }
    EXPECT_TRUE(windows.Exists(installDir + "saves\\"));
    EXPECT_EQ(Read(windowsDir + "\\System\\SAMPLEHK.DLL"), HostText(app / "sys/SAMPLEHK.DLL"));
    for (const char* setupFile : {"setup.exe", "install.cfg", "finstall.cfg"})
        EXPECT_TRUE(windows.Exists(installDir + setupFile)) << setupFile;
    // The launch list's program stays until the finish page has run it.
    EXPECT_TRUE(windows.Exists(startup::WorkDir + "sample-app\\tools\\welcome.bat"));

    // Shortcuts: the Start menu group replaces the Programs group (the log names both).
    EXPECT_TRUE(windows.Exists(startMenu + "Tarnwick Sample\\Sample Application.lnk"));
    EXPECT_TRUE(windows.Exists(startMenu + "Tarnwick Sample\\Documentation\\Sample Manual.lnk"));
    EXPECT_TRUE(windows.Exists(startMenu + "Tarnwick Sample\\Tools\\Editors\\Level Helper.lnk"));
    EXPECT_FALSE(windows.Exists(programs + "Tarnwick Sample"));
    EXPECT_TRUE(windows.Exists(desktop + "Sample Application.lnk"));
    EXPECT_TRUE(windows.Exists(quickLaunch + "Sample Application.lnk"));
    EXPECT_TRUE(windows.Exists(desktop + "Level Helper.lnk"));
    EXPECT_FALSE(windows.Exists(desktop + "Sample Manual.lnk"));

    // INI files and registry.
    EXPECT_EQ(platform::Profiles().ReadString("SAMPLE.INI", "Settings", "Theme", ""), "Blue");
    EXPECT_EQ(platform::Profiles().ReadString(windowsDir + "\\SAMPLEAPP.INI", "Paths", "Data", ""),
              "C:\\Program Files\\Tarnwick Sample\\data");
    auto version = platform::Reg().OpenKey(platform::RootKey::LocalMachine, "Software\\Sample Software\\Sample", false);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->ReadString("Version"), "1.0");
    auto window = platform::Reg().OpenKey(platform::RootKey::CurrentUser, "Software\\Sample Software\\Sample\\Window", false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ReadString("Width"), "640");
    auto registration = platform::Reg().OpenKey(platform::RootKey::LocalMachine,
                                                std::string(startup::kUninstallKey) + choices.Title, false);
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration->ReadString("UninstallString"),
              "\"" + installDir + "setup.exe\" \"Tarnwick Sample Application 1.0\"");

    // The progress: 15 plan lines twice, 3 shortcut entries, 4 INI/registry entries and one
    // Autoexec line; one step per plan entry (18 with the setup files), shortcut and entry.
    EXPECT_EQ(page.Maximum, 2 * 15 + 3 + 4 + 1);
    EXPECT_EQ(page.Position, 18 + 3 + 4);

    // The finish page runs the launch list from the workspace, then removes it.
    FinishChoices finish;
    finish.LaunchItOption = true;
    finish.LaunchIt = startup::ResolvePrefixedPath("<InstallDir>\\README.TXT");
    Finished1Click(finish, page);
    const auto shell = HostText(platform::HostRoot() / "shell.log");
    EXPECT_NE(shell.find("CreateProcess\tstarted\t5\twait\t" + startup::WorkDir + "\\sample-app\\tools\\welcome.bat"),
              std::string::npos)
        << shell;
    EXPECT_NE(shell.find("\t\tREADME.TXT\t\t" + installDir + "\t5"), std::string::npos) << shell;
    EXPECT_FALSE(windows.Exists(startup::WorkDir));
}

}  // namespace
}  // namespace tarnwick::install::test
