// Splitting the process's command line into the program's arguments: quotes removed,
// backslashes kept as they are, the program name skipped.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarnwick::startup
