// The workspace folders and shared lists named at wizard creation.
#include <gtest/gtest.h>

#include <filesystem>

#include "StartupTestSupport.h"
#include "startup/Workspace.h"
#include "platform/PathText.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::startup {
namespace {

// Each test starts in a "Media" folder under the scratch area that holds the first segment, with
// every shared list holding two leftover entries. A test can then see InitWorkspace or
// ReleaseSharedLists empty them. StartupTest resets the workspace state before and after each
// test.
class WorkspaceTest : public test::StartupTest {
protected:
    void SetUp() override {
        // Written without a final backslash; the expectations append one for SourceDir.
        media = windows.Scratch() + "Media";
        windows.CreateDirectories(media);
        // Started from the media: the current folder holds the first segment.
        windows.WriteFileBytes(media + "\\" + kFirstSegmentName, "segment");
        // Every SourceDir expectation rests on this folder being current, so the test stops if it
        // cannot be entered.
        ASSERT_TRUE(platform::Files().SetCurrentDirectory(media));
        FillLists();
    }
    // Leaves whatever folder a test made current and returns to the scratch root.
    void TearDown() override { platform::Files().SetCurrentDirectory(windows.Scratch()); }

    // A new shared list must be added here for ListsEmpty and FillLists to cover it.
    static std::vector<TStringList*> Lists() {
        return {&InstallFiles, &AutoexecLines, &IniRegEntries, &DesktopEntries, &TargetPaths, &ExternalApps, &SourcePaths};
    }
    static void FillLists() {
        // Non-empty entries, so an empty list afterwards can only come from the code under test.
        for (auto* list : Lists()) list->assign({"left", "over"});
    }
    static bool ListsEmpty() {
        for (auto* list : Lists())
            if (!list->empty()) return false;
        return true;
    }
    // Runs InitWorkspace with the clock stopped at hh:nn:ss.
    static void InitAt(const CommandLine& args, int hour, int minute, int second, int day = 16) {
        // The fixed-clock backend borrows platform::Current() and lives only for this call. The
        // time appears in WorkDir as zero-padded hhmmss: 9, 5, 7 gives twk2000_090507.
        platform::ScopedBackend clock(
            std::make_unique<test::FixedClockBackend>(platform::Current(), platform::LocalTime{2026, 12, day, hour, minute, second}));
        InitWorkspace(ParseStartCommand(args));
    }

    std::string media;
};

// The Temp folder keeps the letter case the file system gives it (Wine's prefix spells it
// "temp"); the names are compared as Windows compares them.
TEST_F(WorkspaceTest, InstallModeFolders) {
    InitAt({}, 9, 5, 7);
    const auto w = utilities::WindowsDir();
    // With no argument, and the current folder holding the first segment, the current folder
    // becomes SourceDir with a backslash added.
    EXPECT_EQ(SourceDir, media + "\\");
    // WorkDir is the stamped folder inside the Windows Temp folder; SegTempDir is Temp itself.
    EXPECT_PRED2(SameFileName, WorkDir, w + "\\Temp\\twk2000_090507\\");
    EXPECT_PRED2(SameFileName, SegTempDir, w + "\\Temp\\");
    EXPECT_TRUE(ListsEmpty());
    // InitWorkspace only works out the names and creates no folder.
    EXPECT_FALSE(windows.Exists(WorkDir)) << "names only";
}

TEST_F(WorkspaceTest, SameTimeOfDayGivesTheSameWorkDir) {
    // Days 16 and 17 at the same time give the same folder, because the date is not part of the
    // name.
    InitAt({}, 23, 59, 59, 16);
    const auto first = WorkDir;
    InitAt({}, 23, 59, 59, 17);
    EXPECT_EQ(WorkDir, first);
    EXPECT_NE(first.find("twk2000_235959\\"), std::string::npos);
    // Midnight keeps its leading zeros: 000000.
    InitAt({}, 0, 0, 0);
    EXPECT_NE(WorkDir.find("twk2000_000000\\"), std::string::npos);
}

TEST_F(WorkspaceTest, TheRealClockStampsTheWorkDir) {
    // The real clock is read on both sides of the call: if the second changes in between, the
    // stamp matches one of the two readings.
    const auto before = WorkspaceStamp();
    InitWorkspace(ParseStartCommand({}));
    const auto after = WorkspaceStamp();
    ASSERT_EQ(before.size(), 6u);
    // WorkDir ends in hhmmss and a backslash, so the stamp is the six characters before the last
    // one.
    const auto stamp = WorkDir.substr(WorkDir.size() - 7, 6);
    EXPECT_TRUE(stamp == before || stamp == after) << stamp;
}

TEST_F(WorkspaceTest, ArgumentsThatNameNoFolderKeepTheCurrentOne) {
    // Two plain words, a file path and "x:y" name no existing folder; SourceDir stays the media
    // folder and the current folder does not change.
    for (const CommandLine& args : {CommandLine{"My", "App"}, CommandLine{"C:\\setup\\disk.001"}, CommandLine{"x:y"}}) {
        InitWorkspace(ParseStartCommand(args));
        EXPECT_EQ(SourceDir, media + "\\") << JoinArguments(args);
        EXPECT_EQ(platform::Files().GetCurrentDirectory(), media);
    }
}

TEST_F(WorkspaceTest, FolderArgumentBecomesSourceDirAsWritten) {
    windows.CreateDirectories(windows.Scratch() + "setup files");
    // The two arguments join with one blank into "setup files\", which is taken as written, with
    // its final backslash. The current folder is that folder without the backslash.
    InitWorkspace(ParseStartCommand({windows.Scratch() + "setup", "files\\"}));
    EXPECT_EQ(SourceDir, windows.Scratch() + "setup files\\");
    EXPECT_EQ(platform::Files().GetCurrentDirectory(), windows.Scratch() + "setup files");
}

#ifndef _WIN32
// Every workspace path goes through the Temp folder: spelt as the folder is, a look-up needs
// no search of the Windows directory for a name in another case.
TEST_F(WorkspaceTest, TheWorkspaceTakesTheTempFolderAsItIsSpelt) {
    const auto w = utilities::WindowsDir();
    auto& files = platform::Files();
    const bool there = files.GetAttributes(w + "\\Temp") != platform::kInvalidAttributes;
    // Renames an existing Temp folder or creates a new one; EXPECT rather than ASSERT below lets
    // the restore at the end still run.
    ASSERT_TRUE(there ? files.RenameFile(w + "\\Temp", w + "\\tEmP") : files.CreateDirectory(w + "\\tEmP"));
    InitAt({}, 9, 5, 7);
    EXPECT_EQ(WorkDir, w + "\\tEmP\\twk2000_090507\\");
    EXPECT_EQ(SegTempDir, w + "\\tEmP\\");
    EXPECT_TRUE(there ? files.RenameFile(w + "\\tEmP", w + "\\Temp") : files.RemoveDirectory(w + "\\tEmP"));
}

TEST_F(WorkspaceTest, DriveArgumentKeepsItsForm) {
    // The drive D: is backed by the "d" folder under the virtual root.
    std::filesystem::create_directories(windows.Root() / "d" / "x");
    InitWorkspace(ParseStartCommand({"D:"}));
    // A bare drive stays without a backslash.
    EXPECT_EQ(SourceDir, "D:");
    EXPECT_EQ(platform::Files().GetCurrentDirectory().substr(0, 2), "D:");
    InitWorkspace(ParseStartCommand({"D:\\x\\"}));
    EXPECT_EQ(SourceDir, "D:\\x\\");
    EXPECT_EQ(platform::Files().GetCurrentDirectory(), "D:\\x");
}
#endif

TEST_F(WorkspaceTest, FolderThatCannotBeEnteredIsReportedAfterEverythingIsSet) {
    const auto missing = windows.Scratch() + "NoSuch\\";
    try {
        // Only EFolderNotEntered is caught; any other exception fails the test. Reaching the next
        // line means nothing was thrown.
        InitAt({missing}, 12, 0, 1);
        ADD_FAILURE() << "no error reported";
    } catch (const EFolderNotEntered& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot change to the folder " + missing);
    }
    // The folder names, the stamp 120001 and the emptied lists are all in place before the error
    // is thrown, and the current folder is unchanged.
    EXPECT_EQ(SourceDir, missing);
    EXPECT_PRED2(SameFileName, WorkDir, utilities::WindowsDir() + "\\Temp\\twk2000_120001\\");
    EXPECT_PRED2(SameFileName, SegTempDir, utilities::WindowsDir() + "\\Temp\\");
    EXPECT_TRUE(ListsEmpty());
    EXPECT_EQ(platform::Files().GetCurrentDirectory(), media);
}

TEST_F(WorkspaceTest, UninstallModeUsesOneFolderForAll) {
    // In uninstall mode, SourceDir, WorkDir and SegTempDir are all the current folder.
    UninstallMode = true;
    InitWorkspace(ParseStartCommand({"My", "App"}));
    EXPECT_EQ(SourceDir, media + "\\");
    EXPECT_EQ(WorkDir, SourceDir);
    EXPECT_EQ(SegTempDir, SourceDir);
    EXPECT_TRUE(ListsEmpty());
}

// Where setup takes the install media from: a folder named on the command line, else the
// current folder when it holds disk.001, else the folder of the program itself (started
// from Explorer, Start > Run or a prompt elsewhere), else the current folder.
TEST_F(WorkspaceTest, SourceFolderFromTheStartFolderOrTheProgramsOwn) {
    const std::string elsewhere = windows.Scratch() + "Elsewhere";
    windows.CreateDirectories(elsewhere);
    windows.CreateDirectories(windows.Scratch() + "Named");
    enum Source { sCurrent, sProgram, sNamed };
    struct Case {
        const char* label;
        std::string start;
        std::string program;  // the program's own path, "" when not known; "-": as the platform has it
        CommandLine args;
        bool uninstall;
        Source source;
    };
    // A separate marker, because "" already stands for an unknown program path.
    const std::string platformsOwn = "-";
    const Case cases[] = {
        {"started in the media folder", media, platformsOwn, {}, false, sCurrent},
        {"started elsewhere", elsewhere, platformsOwn, {}, false, sProgram},
        {"started elsewhere with a title that names nothing", elsewhere, platformsOwn, {"My", "App"}, false, sProgram},
        {"a folder named", elsewhere, platformsOwn, {windows.Scratch() + "Named\\"}, false, sNamed},
        {"uninstall mode", elsewhere, platformsOwn, {}, true, sCurrent},
#ifndef _WIN32
        {"the program on the media drive", elsewhere, "D:\\setup.exe", {}, false, sProgram},
        {"the program's path not known", elsewhere, "", {}, false, sCurrent},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
#ifndef _WIN32
        // The marker maps to a program inside "C:\Media Drive\", so FolderPart gives that folder
        // with its backslash.
        platform::SetHostProgramPath(c.program == platformsOwn ? "C:\\Media Drive\\setup.exe" : c.program);
#endif
        ASSERT_TRUE(platform::Files().SetCurrentDirectory(c.start));
        UninstallMode = c.uninstall;
        InitWorkspace(ParseStartCommand(c.args));
        // A named folder is expected as written, the program's folder through FolderPart, and the
        // start folder with a backslash added.
        const std::string expected = c.source == sCurrent   ? c.start + "\\"
                                     : c.source == sNamed ? c.args.front()
                                                          : FolderPart(platform::Sys().ProgramPath());
        // Stops an empty expectation from being compared against an empty SourceDir.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(SourceDir, expected);
    }
#ifndef _WIN32
    // Clears the program path set for the last case.
    platform::SetHostProgramPath("");
#endif
}

TEST_F(WorkspaceTest, ReleaseEmptiesEveryList) {
    // SetUp filled every list, so each one here shows the release.
    ReleaseSharedLists();
    EXPECT_TRUE(ListsEmpty());
}

// Arguments are joined with exactly one blank and none is trimmed: an empty first argument leaves
// a leading blank, and no arguments give an empty result.
TEST(JoinArgumentsTest, SingleBlanksBetweenArguments) {
    EXPECT_EQ(JoinArguments({}), "");
    EXPECT_EQ(JoinArguments({"a"}), "a");
    EXPECT_EQ(JoinArguments({"My", "App", "2.0"}), "My App 2.0");
    EXPECT_EQ(JoinArguments({"", "x"}), " x");
}

}  // namespace
}  // namespace tarnwick::startup
