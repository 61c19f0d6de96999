// The install plan: folder tokens, prefixed script paths and repeated targets.
#include <gtest/gtest.h>

#include "StartupTestSupport.h"
#include "startup/InstallPlan.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::startup {
namespace {

// The fixture fills the shared globals that BuildInstallPlan and ResolvePrefixedPath read: w is
// the real Windows folder without a trailing backslash, d its drive root, and Main_Dir ends in a
// backslash unless a test changes it.
class InstallPlanTest : public test::StartupTest {
protected:
    void SetUp() override {
        w = utilities::WindowsDir();
        // The first three characters, such as "C:\", which the first test compares with
        // WindowsDrive.
        d = w.substr(0, 3);
        WorkDir = "C:\\WINDOWS\\Temp\\twk2000_101010\\";
        SegTempDir = "C:\\WINDOWS\\Temp\\";
        Main_Dir = "C:\\Program Files\\App\\";
    }
    std::string w, d;
};

TEST_F(InstallPlanTest, WindowsDriveIsTheRootOfTheWindowsDirectory) {
    EXPECT_EQ(WindowsDrive(), d);
    EXPECT_EQ(d.size(), 3u);
    EXPECT_EQ(d.substr(1), ":\\");
}

// Each line ends in a source path; the tokens before it pick a base folder and subfolders, and the
// source becomes WorkDir plus that path with its drive taken off, so "C:\src\app.hlp" becomes
// "src\app.hlp".
TEST_F(InstallPlanTest, LinesBecomeSourcesAndTargets) {
    const std::string m = Main_Dir;
    struct Case {
        std::string Line, Target, Source;
    } const cases[] = {
        {"Installation Directory,C:\\setup.exe", m + "setup.exe", "setup.exe"},
        {"Windows\tHelp\tC:\\src\\app.hlp", w + "\\Help\\app.hlp", "src\\app.hlp"},
        {"Installation Directory,data,C:\\src\\data\\", m + "data\\", "src\\data\\"},
        {"Installation Directory,,C:\\a.txt", m + "\\a.txt", "a.txt"},
        // A source without drive keeps its whole name.
        {"Installation Directory,C:\\dir,with\\x.txt", m + "C:\\dir\\x.txt", "with\\x.txt"},
        {"C:\\bare.txt", "bare.txt", "bare.txt"},
        {"Windows,Installation Directory,C:\\x", m + "x", "x"},
        {"Program Files,Sub,C:\\p.exe", d + "Program Files\\Sub\\p.exe", "p.exe"},
        {"Root,C:\\boot.ini", d + "boot.ini", "boot.ini"},
        {"System,C:\\a.dll", w + "\\System\\a.dll", "a.dll"},
        {"System32,C:\\b.dll", w + "\\System32\\b.dll", "b.dll"},
        {"Fonts,C:\\c.ttf", w + "\\Fonts\\c.ttf", "c.ttf"},
        {"windows,C:\\a", "windows\\a", "a"},
        {"Windows\tHelp,Sub,C:\\f", w + "\\Help\\Sub\\f", "f"},
        {"A,B\tC:\\f", "A,B\\f", "f"},
        {"Windows,D:file", w + "\\file", "file"},
        {"Windows,C:", w + "\\", ""},
    };
    // Lines are appended to the shared InstallFiles; BuildInstallPlan reads them and fills
    // TargetPaths and SourcePaths with one entry each per line, in the same order.
    for (const auto& c : cases) InstallFiles.push_back(c.Line);
    BuildInstallPlan();
    ASSERT_EQ(TargetPaths.size(), std::size(cases));
    ASSERT_EQ(SourcePaths.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(TargetPaths[i], cases[i].Target) << cases[i].Line;
        EXPECT_EQ(SourcePaths[i], WorkDir + cases[i].Source) << cases[i].Line;
    }
}

TEST_F(InstallPlanTest, InstallationDirectoryGetsItsBackslash) {
    // Given without a trailing backslash; BuildInstallPlan appends one to Main_Dir itself before
    // building targets.
    Main_Dir = "D:\\Apps\\Tool";
    InstallFiles = {"Installation Directory,C:\\tool.exe"};
    BuildInstallPlan();
    EXPECT_EQ(Main_Dir, "D:\\Apps\\Tool\\");
    EXPECT_EQ(TargetPaths, (TStringList{"D:\\Apps\\Tool\\tool.exe"}));
    // A second build finds the backslash already there and leaves Main_Dir as it is.
    BuildInstallPlan();
    EXPECT_EQ(Main_Dir, "D:\\Apps\\Tool\\") << "only one backslash";
}

TEST_F(InstallPlanTest, EmptyLinesDoNotShiftTheFilesAfterThem) {
    InstallFiles = {"Installation Directory,C:\\a.txt", "", "Windows,C:\\b.txt", "", "", "Fonts,C:\\c.ttf", ""};
    BuildInstallPlan();
    // Empty lines add nothing to either list, so index i in SourcePaths and TargetPaths still
    // describes the same file.
    ASSERT_EQ(TargetPaths.size(), 3u);
    ASSERT_EQ(SourcePaths.size(), 3u);
    const std::pair<std::string, std::string> pairs[] = {
        {WorkDir + "a.txt", Main_Dir + "a.txt"},
        {WorkDir + "b.txt", w + "\\b.txt"},
        {WorkDir + "c.ttf", w + "\\Fonts\\c.ttf"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(SourcePaths[i], pairs[i].first);
        EXPECT_EQ(TargetPaths[i], pairs[i].second);
    }
}

TEST_F(InstallPlanTest, RebuildStartsFromScratch) {
    InstallFiles = {"Installation Directory,C:\\a.txt"};
    BuildInstallPlan();
    // The second build must drop the first build's entries and use the new Main_Dir, which again
    // gets its backslash: two targets, not three.
    Main_Dir = "E:\\Other";
    InstallFiles.push_back("Installation Directory,C:\\setup.exe");
    BuildInstallPlan();
    EXPECT_EQ(TargetPaths, (TStringList{"E:\\Other\\a.txt", "E:\\Other\\setup.exe"}));
    EXPECT_EQ(SourcePaths, (TStringList{WorkDir + "a.txt", WorkDir + "setup.exe"}));
}

// The angle-bracket prefixes match only in this exact case, so "<installdir>" is taken as a plain
// name; a leading backslash is dropped before joining with Main_Dir, and paths with a drive or a
// server are kept whole.
TEST_F(InstallPlanTest, PrefixedPathsResolve) {
    const std::string m = Main_Dir;
    const std::pair<std::string, std::string> cases[] = {
        {"<InstallDir>\\prog.exe", m + "prog.exe"},
        {"<ProgramFiles>\\x\\y.exe", d + "Program Files\\x\\y.exe"},
        {"<Windows>\\notepad.exe", w + "\\notepad.exe"},
        {"<Windows>\\System\\a.dll", w + "\\System\\a.dll"},
        {"<Windows>\\System32\\b.dll", w + "\\System32\\b.dll"},
        {"<Windows>\\Fonts\\c.ttf", w + "\\Fonts\\c.ttf"},
        {"<Root>\\autoexec.bat", d + "autoexec.bat"},
        {"", m},
        // Without a prefix: a name in the installation directory, or a full path as it is.
        {"prog.exe", m + "prog.exe"},
        {"README.TXT", m + "README.TXT"},
        {"\\docs\\manual.txt", m + "docs\\manual.txt"},
        {"<installdir>\\prog.exe", m + "<installdir>\\prog.exe"},
        {"E:\\tools\\x.exe", "E:\\tools\\x.exe"},
        {"\\\\server\\share\\x.exe", "\\\\server\\share\\x.exe"},
        {"<InstallDir>\\<Root>\\x", d + "x"},
        {"<Root>\\<InstallDir>\\x", d + "<InstallDir>\\x"},
    };
    for (const auto& [path, resolved] : cases) EXPECT_EQ(ResolvePrefixedPath(path), resolved) << path;
}

// Main_Dir is set without a backslash: an empty path returns it unchanged and a prefixed path gets
// a single backslash, but unlike BuildInstallPlan the resolver does not append one to Main_Dir.
TEST_F(InstallPlanTest, ResolveLeavesMainDirAsItIs) {
    Main_Dir = "C:\\App";
    EXPECT_EQ(ResolvePrefixedPath(""), "C:\\App");
    EXPECT_EQ(ResolvePrefixedPath("<InstallDir>\\prog.exe"), "C:\\App\\prog.exe");
    EXPECT_EQ(Main_Dir, "C:\\App");
}

// IsTargetRepeated looks for the path only at positions after the given index: index 0 finds the
// "C:\a" at 2, index 2 finds nothing after it, -1 searches the whole list, an index past the end
// finds nothing, and the match is case sensitive.
TEST_F(InstallPlanTest, RepeatedTargetsLookOnlyAhead) {
    TargetPaths = {"C:\\a", "C:\\b", "C:\\a", "C:\\c"};
    struct Case {
        std::ptrdiff_t Index;
        const char* Path;
        bool Repeated;
    } const cases[] = {
        {0, "C:\\a", true}, {1, "C:\\b", false}, {2, "C:\\a", false}, {3, "C:\\c", false},
        {-1, "C:\\b", true}, {0, "c:\\A", false}, {9, "C:\\a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsTargetRepeated(c.Index, c.Path), c.Repeated) << c.Index << " " << c.Path;
}

}  // namespace
}  // namespace tarnwick::startup
