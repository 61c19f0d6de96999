// The string cutters every script record is parsed with, and the path text helpers.
#include <gtest/gtest.h>

#include "platform/PathText.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::utilities {
namespace {

// Token is what the call returns, and After is what is left in the string.
struct SplitCase {
    bool First;  // SplitFirst, else SplitLast
    const char* Before;
    char Separator;
    const char* Token;
    const char* After;
};

TEST(SplitTest, CutsTokensAsTheScriptsNeed) {
    // SplitFirst cuts at the first separator and SplitLast at the last. Without a separator, both
    // return the whole text as the token and leave the string empty.
    const SplitCase cases[] = {
        {true, "a,b,c", ',', "a", "b,c"},
        {true, ",b", ',', "", "b"},
        {true, "a,", ',', "a", ""},
        {true, "abc", ',', "abc", ""},
        {true, "", ',', "", ""},
        {true, "a\tb,c", '\t', "a", "b,c"},
        {false, "a\\b\\c", '\\', "c", "a\\b"},
        {false, "a\\", '\\', "", "a"},
        {false, "\\a", '\\', "a", ""},
        {false, "abc", '\\', "abc", ""},
        {false, "", '\\', "", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.Before;
        const auto token = c.First ? SplitFirst(text, c.Separator) : SplitLast(text, c.Separator);
        EXPECT_EQ(token, c.Token) << (c.First ? "SplitFirst " : "SplitLast ") << c.Before;
        EXPECT_EQ(text, c.After) << (c.First ? "SplitFirst " : "SplitLast ") << c.Before;
    }
}

TEST(SplitTest, RepeatedSplitFirstWalksARecord) {
    std::string record = "Prog,<InstallDir>\\prog.exe,X,,X";
    std::vector<std::string> fields;
    while (!record.empty()) fields.push_back(SplitFirst(record, ','));
    EXPECT_EQ(fields, (std::vector<std::string>{"Prog", "<InstallDir>\\prog.exe", "X", "", "X"}));
}

TEST(PathTextTest, FileAndFolderParts) {
    struct Case {
        const char* Path;
        const char* Folder;
        const char* Name;
    } const cases[] = {
        {"C:\\dir\\file.txt", "C:\\dir\\", "file.txt"},
        {"C:\\dir\\", "C:\\dir\\", ""},
        {"D:", "D:", ""},
        {"D:file", "D:", "file"},
        {"file", "", "file"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // A drive with no backslash, as in "D:file", keeps "D:" as its folder part.
        EXPECT_EQ(FolderPart(c.Path), c.Folder) << c.Path;
        EXPECT_EQ(FileNamePart(c.Path), c.Name) << c.Path;
    }
    EXPECT_EQ(WithTrailingBackslash("C:\\a"), "C:\\a\\");
    EXPECT_EQ(WithTrailingBackslash("C:\\a\\"), "C:\\a\\");
    // An empty path becomes the backslash alone, the value ShellFolderPath returns for an absent
    // registry value.
    EXPECT_EQ(WithTrailingBackslash(""), "\\");
    // Only one trailing backslash is removed, and a drive root loses its backslash too.
    EXPECT_EQ(WithoutTrailingBackslash("C:\\a\\\\"), "C:\\a\\");
    EXPECT_EQ(WithoutTrailingBackslash("C:\\"), "C:");
    // Compares regardless of letter case.
    EXPECT_TRUE(SameFileName("C:\\Dir\\FILE.txt", "c:\\dir\\file.TXT"));
    EXPECT_FALSE(SameFileName("C:\\dir", "C:\\dir2"));
}

}  // namespace
}  // namespace tarnwick::utilities
