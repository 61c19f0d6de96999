// The workspace folders and shared lists named at wizard creation.
#include <gtest/gtest.h>

#include <filesystem>

#include "StartupTestSupport.h"
#include "startup/Workspace.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::startup {
namespace {

class WorkspaceTest : public test::StartupTest {
protected:
    void SetUp() override {
        media = windows.Scratch() + "Media";
        windows.CreateDirectories(media);
        ASSERT_TRUE(platform::Files().SetCurrentDirectory(media));
        FillLists();
    }
    void TearDown() override { platform::Files().SetCurrentDirectory(windows.Scratch()); }

    static std::vector<TStringList*> Lists() {
        return {&InstallFiles, &AutoexecLines, &IniRegEntries, &DesktopEntries, &TargetPaths, &ExternalApps, &SourcePaths};
    }
    static void FillLists() {
        for (auto* list : Lists()) list->assign({"left", "over"});
    }
    static bool ListsEmpty() {
        for (auto* list : Lists())
            if (!list->empty()) return false;
        return true;
    }
    // Runs InitWorkspace with the clock stopped at hh:nn:ss.
    static void InitAt(const CommandLine& args, int hour, int minute, int second, int day = 16) {
        platform::ScopedBackend clock(
            std::make_unique<test::FixedClockBackend>(platform::Current(), platform::LocalTime{2026, 12, day, hour, minute, second}));
        InitWorkspace(args);
    }

    std::string media;
};

TEST_F(WorkspaceTest, InstallModeFolders) {
    InitAt({}, 9, 5, 7);
    const auto w = utilities::WindowsDir();
    EXPECT_EQ(SourceDir, media + "\\");
    EXPECT_EQ(WorkDir, w + "\\Temp\\twk2000_090507\\");
    EXPECT_EQ(SegTempDir, w + "\\Temp\\");
    EXPECT_TRUE(ListsEmpty());
    EXPECT_FALSE(windows.Exists(WorkDir)) << "names only";
}

TEST_F(WorkspaceTest, SameTimeOfDayGivesTheSameWorkDir) {
    InitAt({}, 23, 59, 59, 16);
    const auto first = WorkDir;
    InitAt({}, 23, 59, 59, 17);
    EXPECT_EQ(WorkDir, first);
    EXPECT_NE(first.find("twk2000_235959\\"), std::string::npos);
    InitAt({}, 0, 0, 0);
    EXPECT_NE(WorkDir.find("twk2000_000000\\"), std::string::npos);
}

TEST_F(WorkspaceTest, TheRealClockStampsTheWorkDir) {
    const auto before = WorkspaceStamp();
    InitWorkspace({});
    const auto after = WorkspaceStamp();
    ASSERT_EQ(before.size(), 6u);
    const auto stamp = WorkDir.substr(WorkDir.size() - 7, 6);
    EXPECT_TRUE(stamp == before || stamp == after) << stamp;
}

TEST_F(WorkspaceTest, ArgumentsThatNameNoFolderKeepTheCurrentOne) {
    for (const CommandLine& args : {CommandLine{"My", "App"}, CommandLine{"C:\\setup\\disk.001"}, CommandLine{"x:y"}}) {
        InitWorkspace(args);
        EXPECT_EQ(SourceDir, media + "\\") << JoinArguments(args);
        EXPECT_EQ(platform::Files().GetCurrentDirectory(), media);
    }
}

TEST_F(WorkspaceTest, FolderArgumentBecomesSourceDirAsWritten) {
    windows.CreateDirectories(windows.Scratch() + "setup files");
    InitWorkspace({windows.Scratch() + "setup", "files\\"});
    EXPECT_EQ(SourceDir, windows.Scratch() + "setup files\\");
    EXPECT_EQ(platform::Files().GetCurrentDirectory(), windows.Scratch() + "setup files");
}

#ifndef _WIN32
TEST_F(WorkspaceTest, DriveArgumentKeepsItsForm) {
    std::filesystem::create_directories(windows.Root() / "d" / "x");
    InitWorkspace({"D:"});
    EXPECT_EQ(SourceDir, "D:");
    EXPECT_EQ(platform::Files().GetCurrentDirectory().substr(0, 2), "D:");
    InitWorkspace({"D:\\x\\"});
    EXPECT_EQ(SourceDir, "D:\\x\\");
    EXPECT_EQ(platform::Files().GetCurrentDirectory(), "D:\\x");
}
#endif

TEST_F(WorkspaceTest, FolderThatCannotBeEnteredIsReportedAfterEverythingIsSet) {
    const auto missing = windows.Scratch() + "NoSuch\\";
    try {
        InitAt({missing}, 12, 0, 1);
        ADD_FAILURE() << "no error reported";
    } catch (const EFolderNotEntered& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot change to the folder " + missing);
    }
    EXPECT_EQ(SourceDir, missing);
    EXPECT_EQ(WorkDir, utilities::WindowsDir() + "\\Temp\\twk2000_120001\\");
    EXPECT_EQ(SegTempDir, utilities::WindowsDir() + "\\Temp\\");
    EXPECT_TRUE(ListsEmpty());
    EXPECT_EQ(platform::Files().GetCurrentDirectory(), media);
}

TEST_F(WorkspaceTest, UninstallModeUsesOneFolderForAll) {
    UninstallMode = true;
    InitWorkspace({"My", "App"});
    EXPECT_EQ(SourceDir, media + "\\");
    EXPECT_EQ(WorkDir, SourceDir);
    EXPECT_EQ(SegTempDir, SourceDir);
    EXPECT_TRUE(ListsEmpty());
}

TEST_F(WorkspaceTest, ReleaseEmptiesEveryList) {
    ReleaseSharedLists();
    EXPECT_TRUE(ListsEmpty());
}

TEST(JoinArgumentsTest, SingleBlanksBetweenArguments) {
    EXPECT_EQ(JoinArguments({}), "");
    EXPECT_EQ(JoinArguments({"a"}), "a");
    EXPECT_EQ(JoinArguments({"My", "App", "2.0"}), "My App 2.0");
    EXPECT_EQ(JoinArguments({"", "x"}), " x");
}

}  // namespace
}  // namespace tarnwick::startup
