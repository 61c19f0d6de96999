// Program entry: following an uninstall registration and deciding the run mode.
#include <gtest/gtest.h>

#include "StartupTestSupport.h"
#include "platform/Exceptions.h"
#include "startup/CommandLine.h"
#include "startup/RunMode.h"

namespace tarnwick::startup {
namespace {

// Each test starts in the Media folder, while My App, whose name holds a blank, holds the
// uninstall log; each title registered through Register is deleted from the machine's uninstall
// key in TearDown.
class RunModeTest : public test::StartupTest {
protected:
    void SetUp() override {
        start = windows.Scratch() + "Media";
        app = windows.Scratch() + "My App";
        windows.CreateDirectories(start);
        windows.CreateDirectories(app);
        // A folder holding this log as a file runs in uninstall mode, as the tests below show.
        windows.WriteFileBytes(app + "\\" + kUninstallLogName, "[Name]\r\n");
        ASSERT_TRUE(platform::Files().SetCurrentDirectory(start));
    }
    void TearDown() override {
        // Moves the current folder back to the scratch folder, out of the two test folders.
        platform::Files().SetCurrentDirectory(windows.Scratch());
        for (const auto& title : registered) platform::Reg().DeleteKey(platform::RootKey::LocalMachine, kUninstallKey + title);
    }
    // Writes the command under the title's key and remembers the title, so TearDown removes it
    // even when an assertion later in the test fails.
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

// With no arguments only the current folder counts: Media has no log, so the run stays in install
// mode with the default title; My App has the log, so the same call returns true and switches to
// uninstall.
TEST_F(RunModeTest, NoArgumentsDecidesByTheCurrentFolder) {
    EXPECT_FALSE(DecideRunMode(ParseStartCommand({})));
    EXPECT_FALSE(UninstallMode);
    EXPECT_EQ(ApplicationTitle, "Tarnwick 2000");
    EXPECT_EQ(Current(), start);

    ASSERT_TRUE(platform::Files().SetCurrentDirectory(app));
    EXPECT_TRUE(DecideRunMode(ParseStartCommand({})));
    EXPECT_TRUE(UninstallMode);
    EXPECT_EQ(ApplicationTitle, "TWK2000 - Uninstaller");
}

// The registered command's program folder becomes the current folder, and the run switches to
// uninstall mode.
TEST_F(RunModeTest, RegistrationLeadsToTheInstallationDirectory) {
    Register("Tarnwick Test App", app + "\\setup.exe Tarnwick Test App");
    EXPECT_TRUE(DecideRunMode(ParseStartCommand({"Tarnwick", "Test", "App"})));
    EXPECT_EQ(Current(), app);
    EXPECT_EQ(ApplicationTitle, "TWK2000 - Uninstaller");

    // The program path quoted, as Windows needs it when the folder holds blanks.
    ASSERT_TRUE(platform::Files().SetCurrentDirectory(start));
    Register("Tarnwick Quoted App", "\"" + app + "\\setup.exe\" Tarnwick Quoted App");
    EXPECT_TRUE(DecideRunMode(ParseStartCommand({"Tarnwick", "Quoted", "App"})));
    EXPECT_EQ(Current(), app);
}

// The folder keeps its trailing backslash; a quoted path ends at its closing quote even when the
// arguments hold backslashes or the quote is never closed, and a program name without a folder
// gives "".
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

// Three registrations give no usable folder: a program without a folder, a folder that does not
// exist, and an empty command.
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
    // Each of these leaves the run in install mode: the current folder and the default title stay
    // as they were.
    for (const auto& args : cases) {
        EXPECT_FALSE(DecideRunMode(ParseStartCommand(args))) << JoinArguments(args);
        EXPECT_EQ(Current(), start) << JoinArguments(args);
        EXPECT_EQ(ApplicationTitle, "Tarnwick 2000");
    }
}

// A registration is found however the title's blanks and quotes were split on the way: runs
// of blanks and tabs count as one blank, quotes not at all, letter case not at all.
TEST_F(RunModeTest, TitlesMatchHoweverTheirBlanksAndQuotesWereSplit) {
    // The registered title holds two blanks in a row and quotes, so only the matching rule can
    // find it from words split apart.
    const std::string pro = "Tarnwick  Sample \"Pro\"";
    Register(pro, "\"" + app + "\\setup.exe\" x");
    Register("Viewer 1.0", "\"" + app + "\\setup.exe\" Viewer 1.0");
    const struct {
        const char* line;  // as Windows hands it over, program name first
        std::string registration;
        bool silent = false;
    } cases[] = {
        {"setup.exe \"Tarnwick  Sample \"\"Pro\"\"\"", pro},  // quoted as the registration quotes it
        {"setup.exe /S \"Tarnwick  Sample \"\"Pro\"\"\"", pro, true},
        {"setup.exe Tarnwick Sample Pro", pro},
        {"setup.exe Tarnwick  Sample \"Pro\"", pro},
        {"setup.exe\tTarnwick\t\tSample \"Pro\"\t", pro},
        {"setup.exe \"tarnwick sample\" PRO", pro},
        {"setup.exe Viewer 1.0", "Viewer 1.0"},
        {"setup.exe \"Viewer\t1.0\"", "Viewer 1.0"},
        {"setup.exe Tarnwick SamplePro", ""},
        {"setup.exe Tarnwick Sample", ""},
        {"setup.exe \"", ""},
        {"setup.exe \"D:\\setup files\\\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The line goes through the same splitting and switch parsing as a real start, so /S is
        // taken off before the title is matched.
        const auto command = ParseStartCommand(SplitCommandLine(c.line));
        EXPECT_EQ(command.Registration, c.registration);
        EXPECT_EQ(command.Switches.Silent, c.silent);
        ASSERT_TRUE(platform::Files().SetCurrentDirectory(start));
        // DecideRunMode returns true exactly when a registration was found, and only then moves
        // into the app folder.
        EXPECT_EQ(DecideRunMode(command), !c.registration.empty());
        EXPECT_EQ(Current(), c.registration.empty() ? start : app);
    }
    // The ends are trimmed as well, and an empty pair of quotes leaves no extra blank behind.
    EXPECT_EQ(TitleForMatching(" \"A\"\t\t B  \"\" C "), "A B C");

    // Two programs whose titles differ only in blanks and quotes: a line that names neither
    // exactly starts no uninstall; one that names either exactly starts that one's.
    Register("Twin  Title", "\"" + app + "\\setup.exe\" x");
    // Both titles reduce to the same matching form, so an inexact line is ambiguous and finds
    // neither, while each exact form picks its own.
    Register("twin \"Title\"", "\"" + app + "\\setup.exe\" x");
    EXPECT_EQ(ParseStartCommand(SplitCommandLine("setup.exe Twin Title")).Registration, "");
    EXPECT_EQ(ParseStartCommand(SplitCommandLine("setup.exe \"Twin  Title\"")).Registration, "Twin  Title");
}

// A number stored as the uninstall value makes DecideRunMode throw ERegistryException to its
// caller, and the current folder has not changed by then.
TEST_F(RunModeTest, ValueOfAnotherTypeIsNotCaught) {
    auto key = platform::Reg().OpenKey(platform::RootKey::LocalMachine, std::string(kUninstallKey) + "Tarnwick Number", true);
    ASSERT_TRUE(key);
    key->WriteInteger(kUninstallStringValue, 7);
    registered.push_back("Tarnwick Number");
    EXPECT_THROW(DecideRunMode(ParseStartCommand({"Tarnwick", "Number"})), ERegistryException);
    EXPECT_EQ(Current(), start);
}

// A folder named like the log does not count; only a file makes the run an uninstall.
TEST_F(RunModeTest, UninstallLogMustBeAFile) {
    windows.CreateDirectories(start + "\\" + kUninstallLogName);
    EXPECT_FALSE(DecideRunMode(ParseStartCommand({})));
}

}  // namespace
}  // namespace tarnwick::startup
