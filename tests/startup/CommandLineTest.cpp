// Splitting the process's command line into the program's arguments: quotes removed,
// backslashes kept as they are, the program name skipped; then the switches of unattended
// runs taken off the front, never out of a title or a source folder.
#include <gtest/gtest.h>

#include <set>

#include "startup/CommandLine.h"

namespace tarnwick::startup {
namespace {

TEST(SplitCommandLine, QuotesRemovedBackslashesKept) {
    const struct {
        const char* line;
        CommandLine args;
    } cases[] = {
        {R"(setup.exe)", {}},
        {R"("C:\Program Files\App\setup.exe")", {}},
        {R"(setup.exe "D:\setup files\")", {R"(D:\setup files\)"}},
        {R"("C:\media dir\setup.exe" "D:\setup files\")", {R"(D:\setup files\)"}},
        {R"(setup.exe D:\)", {R"(D:\)"}},
        {R"(setup.exe D:)", {"D:"}},
        {R"(setup.exe My  App)", {"My", "App"}},
        {"setup.exe\tMy \t App ", {"My", "App"}},
        {R"(setup.exe "My  App")", {"My  App"}},
        {R"(setup.exe a"b c"d)", {"ab cd"}},
        {R"(setup.exe C:\a\"b c\"\d)", {R"(C:\a\b c\\d)"}},
        {R"(setup.exe \"x\")", {R"(\x\)"}},
        {R"(setup.exe "" App "")", {"App"}},
        {R"(setup.exe "unclosed \ quote)", {R"(unclosed \ quote)"}},
        {R"(setup.exe \\server\share\ two)", {R"(\\server\share\)", "two"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitCommandLine(c.line), c.args);
    }
}

// The switches as the program sees them: the command line split by the program's rule,
// then parsed with "/SILENT Edition" and "/S Viewer" as registered titles.
TEST(ParseSetupSwitches, SwitchesLeadTitlesAndFoldersFollow) {
    const std::set<std::string> registered = {"/SILENT Edition", "/S Viewer", "Viewer 1.0"};
    const auto namesInstallation = [&](const std::string& title) { return registered.count(title) > 0; };
    struct Expected {
        bool Silent, VerySilent, Suppress, NoRestart;
        std::string Dir, Log;
        CommandLine Rest;
    };
    const struct {
        const char* line;
        Expected expected;
    } cases[] = {
        {R"(setup.exe)", {false, false, false, false, "", "", {}}},
        {R"(setup.exe /S)", {true, false, false, false, "", "", {}}},
        {R"(setup.exe /s)", {true, false, false, false, "", "", {}}},
        {R"(setup.exe /SILENT)", {true, false, false, false, "", "", {}}},
        {R"(setup.exe /VERYSILENT /SUPPRESSMSGBOXES)", {true, true, true, false, "", "", {}}},
        {R"(setup.exe /SUPPRESSMSGBOXES)", {false, false, true, false, "", "", {}}},
        {R"(setup.exe /NORESTART)", {false, false, false, true, "", "", {}}},
        {R"(setup.exe /verysilent /norestart /LOG="C:\logs\setup log.txt" /DIR="C:\Program Files\Viewer")",
         {true, true, false, true, R"(C:\Program Files\Viewer)", R"(C:\logs\setup log.txt)", {}}},
        // /D= takes the rest of the line, blanks included, without quotes.
        {R"(setup.exe /S /D=C:\Program Files\My Viewer)", {true, false, false, false, R"(C:\Program Files\My Viewer)", "", {}}},
        {R"(setup.exe /S /D=C:\Program Files\Viewer /NORESTART)",
         {true, false, false, false, R"(C:\Program Files\Viewer /NORESTART)", "", {}}},
        {R"(setup.exe /DIR=C:\A /D=C:\B)", {false, false, false, false, R"(C:\B)", "", {}}},
        {R"(setup.exe /LOG=)", {false, false, false, false, "", "", {}}},
        // A source folder or a title after the switches.
        {R"(setup.exe /S "D:\setup files\")", {true, false, false, false, "", "", {R"(D:\setup files\)"}}},
        {R"(setup.exe "D:\setup files\" /S)", {false, false, false, false, "", "", {R"(D:\setup files\)", "/S"}}},
        {R"("C:\Viewer\setup.exe" /S Viewer 1.0)", {true, false, false, false, "", "", {"Viewer", "1.0"}}},
        {R"("C:\Viewer\setup.exe" Viewer 1.0)", {false, false, false, false, "", "", {"Viewer", "1.0"}}},
        // Words that look like switches but are not on the list end the switches.
        {R"(setup.exe /Tools 2.0)", {false, false, false, false, "", "", {"/Tools", "2.0"}}},
        {R"(setup.exe /S /SP- /S)", {true, false, false, false, "", "", {"/SP-", "/S"}}},
        {R"(setup.exe /DIR)", {false, false, false, false, "", "", {"/DIR"}}},
        // A registered title that begins with a switch word stays a title.
        {R"(setup.exe /SILENT Edition)", {false, false, false, false, "", "", {"/SILENT", "Edition"}}},
        {R"(setup.exe /S /SILENT Edition)", {true, false, false, false, "", "", {"/SILENT", "Edition"}}},
        {R"(setup.exe /S Viewer)", {false, false, false, false, "", "", {"/S", "Viewer"}}},
        {R"(setup.exe /S /S Viewer)", {true, false, false, false, "", "", {"/S", "Viewer"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto switches = ParseSetupSwitches(SplitCommandLine(c.line), namesInstallation);
        EXPECT_EQ(switches.Silent, c.expected.Silent);
        EXPECT_EQ(switches.VerySilent, c.expected.VerySilent);
        EXPECT_EQ(switches.SuppressMsgBoxes, c.expected.Suppress);
        EXPECT_EQ(switches.NoRestart, c.expected.NoRestart);
        EXPECT_EQ(switches.Dir, c.expected.Dir);
        EXPECT_EQ(switches.LogFile, c.expected.Log);
        EXPECT_EQ(switches.Rest, c.expected.Rest);
    }
}

// Without a registry to ask, every leading switch is taken.
TEST(ParseSetupSwitches, WithoutLookupEveryLeadingSwitchCounts) {
    const auto switches = ParseSetupSwitches({"/S", "/SILENT", "Edition"});
    EXPECT_TRUE(switches.Silent);
    EXPECT_EQ(switches.Rest, (CommandLine{"Edition"}));
}

}  // namespace
}  // namespace tarnwick::startup
