// Program entry: following an uninstall registration and deciding the run mode.
#include <gtest/gtest.h>

#include "StartupTestSupport.h"
#include "platform/Exceptions.h"
#include "startup/RunMode.h"

namespace tarnwick::startup {
namespace {

class RunModeTest : public test::StartupTest {
protected:
    void SetUp() override {
        start = windows.Scratch() + "Media";
        app = windows.Scratch() + "My App";
        windows.CreateDirectories(start);
        windows.CreateDirectories(app);
        windows.WriteFileBytes(app + "\\" + kUninstallLogName, "[Name]\r\n");
        ASSERT_TRUE(platform::Files().SetCurrentDirectory(start));
    }
    void TearDown() override {
        platform::Files().SetCurrentDirectory(windows.Scratch());
        for (const auto& title : registered) platform::Reg().DeleteKey(platform::RootKey::LocalMachine, kUninstallKey + title);
    }
    void Register(const std::string& title, const std::string& command) {
        auto key = platform::Reg().OpenKey(platform::RootKey::LocalMachine, kUninstallKey + title, true);
        ASSERT_TRUE(key);
        key->WriteString(kUninstallStringValue, command);
        registered.push_back(title);
    }
    std::string Current() { return platform::Files().GetCurrentDirectory(); }

    std::string start, app;
    std::vector<std::string> registered;
};

TEST_F(RunModeTest, NoArgumentsDecidesByTheCurrentFolder) {
    EXPECT_FALSE(DecideRunMode({}));
    EXPECT_FALSE(UninstallMode);
    EXPECT_EQ(ApplicationTitle, "Tarnwick 2000");
    EXPECT_EQ(Current(), start);

    ASSERT_TRUE(platform::Files().SetCurrentDirectory(app));
    EXPECT_TRUE(DecideRunMode({}));
    EXPECT_TRUE(UninstallMode);
    EXPECT_EQ(ApplicationTitle, "TWK2000 - Uninstaller");
}

TEST_F(RunModeTest, RegistrationLeadsToTheInstallationDirectory) {
    Register("Tarnwick Test App", app + "\\setup.exe Tarnwick Test App");
    EXPECT_TRUE(DecideRunMode({"Tarnwick", "Test", "App"}));
    EXPECT_EQ(Current(), app);
    EXPECT_EQ(ApplicationTitle, "TWK2000 - Uninstaller");

    // The program path quoted, as Windows needs it when the folder holds blanks.
    ASSERT_TRUE(platform::Files().SetCurrentDirectory(start));
    Register("Tarnwick Quoted App", "\"" + app + "\\setup.exe\" Tarnwick Quoted App");
    EXPECT_TRUE(DecideRunMode({"Tarnwick", "Quoted", "App"}));
    EXPECT_EQ(Current(), app);
}

TEST_F(RunModeTest, FolderOfUninstallCommand) {
    struct Case {
        const char* command;
        const char* folder;
    } cases[] = {
        {"C:\\Program Files\\Viewer\\setup.exe Viewer 1.0", "C:\\Program Files\\Viewer\\"},
        {"\"C:\\Program Files\\Viewer\\setup.exe\" Viewer 1.0", "C:\\Program Files\\Viewer\\"},
        {"\"C:\\Program Files\\Viewer\\setup.exe\" A\\B", "C:\\Program Files\\Viewer\\"},
        {"\"C:\\Program Files\\Viewer\\setup.exe", "C:\\Program Files\\Viewer\\"},
        {"setup.exe Viewer 1.0", ""},
        {"\"setup.exe\" C:\\x", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderOfUninstallCommand(c.command), c.folder) << c.command;
}

TEST_F(RunModeTest, RegistrationsThatLeadNowhereKeepTheCurrentFolder) {
    Register("Tarnwick No Folder", "setup.exe Tarnwick No Folder");
    Register("Tarnwick Gone", windows.Scratch() + "Gone\\setup.exe Tarnwick Gone");
    Register("Tarnwick Empty", "");
    const CommandLine cases[] = {
        {"Tarnwick", "No", "Folder"},
        {"Tarnwick", "Gone"},
        {"Tarnwick", "Empty"},
        {"Tarnwick", "Not", "Registered"},
        {windows.Scratch() + "Media\\"},  // a source folder, not a title
    };
    for (const auto& args : cases) {
        EXPECT_FALSE(DecideRunMode(args)) << JoinArguments(args);
        EXPECT_EQ(Current(), start) << JoinArguments(args);
        EXPECT_EQ(ApplicationTitle, "Tarnwick 2000");
    }
}

TEST_F(RunModeTest, ValueOfAnotherTypeIsNotCaught) {
    auto key = platform::Reg().OpenKey(platform::RootKey::LocalMachine, std::string(kUninstallKey) + "Tarnwick Number", true);
    ASSERT_TRUE(key);
    key->WriteInteger(kUninstallStringValue, 7);
    registered.push_back("Tarnwick Number");
    EXPECT_THROW(DecideRunMode({"Tarnwick", "Number"}), ERegistryException);
    EXPECT_EQ(Current(), start);
}

TEST_F(RunModeTest, UninstallLogMustBeAFile) {
    windows.CreateDirectories(start + "\\" + kUninstallLogName);
    EXPECT_FALSE(DecideRunMode({}));
}

}  // namespace
}  // namespace tarnwick::startup
