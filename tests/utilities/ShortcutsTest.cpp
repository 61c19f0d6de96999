/*
 * Creates Windows shortcut files through TShortcuts in the virtual Windows' shell folders and
 * checks where they land. The fixture looks up the Desktop, Programs, Start Menu and Quick Launch
 * folders and writes a stub viewer.exe as the target. It also gives each test a group name and a
 * program name built from the test's own name. A test sets Folder and the location flags, calls
 * CreateShortcuts, which returns how many shortcuts it wrote, and checks which .lnk files exist.
 * TearDown removes the group trees and the single shortcuts, and tests that try several settings
 * call it between them so nothing from an earlier run is counted.
 */
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "support/TestSupport.h"
#include "utilities/ShellUtils.h"
#include "utilities/Shortcuts.h"

namespace tarnwick::utilities {
namespace {

class ShortcutsTest : public test::VirtualWindowsTest {
protected:
    void SetUp() override {
        desktop = ShellFolderPath(sfDesktop);
        programs = ShellFolderPath(sfPrograms);
        startMenu = ShellFolderPath(sfStartMenu);
        quickLaunch = TShortcuts::QuickLaunchPath();
        // Each test names its own group and program so that a real Windows (Wine) keeps
        // nothing of another test's.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        group = std::string("TarnwickTest ") + info->name();
        windows.WriteFileBytes(windows.Scratch() + "viewer.exe", "MZ");
        shortcuts.RunProgram = windows.Scratch() + "viewer.exe";
        shortcuts.ProgramName = "Viewer " + std::string(info->name());
    }
    void TearDown() override {
        // Group folders are removed under all four locations. Single shortcuts are removed only
        // under Desktop, Start Menu and Quick Launch, the places where a program's own shortcut
        // goes.
        for (const auto& base : {desktop, programs, startMenu, quickLaunch}) test::RemoveTree(base + group);
        for (const auto& base : {desktop, startMenu, quickLaunch}) platform::Files().DeleteFile(base + Lnk());
    }
    // File name of the program's own shortcut, for example "Viewer
    // SingleShortcutsBesideTheGroup.lnk".
    std::string Lnk() const { return shortcuts.ProgramName + ".lnk"; }
    bool Has(const std::string& path) { return windows.Exists(path); }

    std::string desktop, programs, startMenu, quickLaunch, group;
    TShortcuts shortcuts;
};

TEST_F(ShortcutsTest, WithoutFlagsOneShortcutGoesIntoANestedProgramsGroup) {
    // Two levels below the group name, none of which exist yet.
    shortcuts.Folder = group + "\\Tools\\Extra";
    EXPECT_EQ(shortcuts.CreateShortcuts(), 1);
    EXPECT_TRUE(Has(programs + group + "\\Tools\\Extra\\" + Lnk())) << "both group levels are made";
    EXPECT_FALSE(Has(desktop + Lnk()));
    EXPECT_FALSE(Has(startMenu + Lnk()));
    EXPECT_FALSE(Has(desktop + group));
    EXPECT_FALSE(Has(startMenu + group));
}

TEST_F(ShortcutsTest, GroupLocationsDecideWhereTheGroupGoes) {
    struct Case {
        bool folderDesktop, folderStartMenu, folderQuickLaunch;
        bool inDesktop, inPrograms, inStartMenu, inQuickLaunch;
    };
    // Each case gives three group-location flags, then the places where the group's shortcut is
    // expected.
    const Case cases[] = {
        {true, true, false, true, true, true, false},    // desktop group keeps the Programs group
        {false, true, false, false, false, true, false},  // Start menu group alone: not in Programs
        {true, false, false, true, true, false, false},
        {false, false, true, false, false, false, true},  // the group folder is made with its parents
    };
    for (const auto& c : cases) {
        shortcuts.Folder = group;
        shortcuts.FolderDesktop = c.folderDesktop;
        shortcuts.FolderStartMenu = c.folderStartMenu;
        shortcuts.FolderQuickLaunch = c.folderQuickLaunch;
        // Bools add as 0 or 1, so the expected return is the number of places marked true; the
        // first case expects 3.
        const int expected = c.inDesktop + c.inPrograms + c.inStartMenu + c.inQuickLaunch;
        EXPECT_EQ(shortcuts.CreateShortcuts(), expected);
        EXPECT_EQ(Has(desktop + group + "\\" + Lnk()), c.inDesktop);
        EXPECT_EQ(Has(programs + group + "\\" + Lnk()), c.inPrograms);
        EXPECT_EQ(Has(startMenu + group + "\\" + Lnk()), c.inStartMenu);
        EXPECT_EQ(Has(quickLaunch + group + "\\" + Lnk()), c.inQuickLaunch);
        // Clears this case's files so the next case's counts and checks start from nothing.
        TearDown();
    }
}

TEST_F(ShortcutsTest, SingleShortcutsBesideTheGroup) {
    shortcuts.Folder = group;
    shortcuts.Desktop = true;
    shortcuts.StartMenu = true;
    // The Desktop and Start Menu folders are made first, so the two single shortcuts can be
    // written there.
    windows.CreateDirectories(desktop);
    windows.CreateDirectories(startMenu);
    // Two single shortcuts plus the one in the Programs group.
    EXPECT_EQ(shortcuts.CreateShortcuts(), 3);
    EXPECT_TRUE(Has(desktop + Lnk()));
    EXPECT_TRUE(Has(startMenu + Lnk()));
    EXPECT_TRUE(Has(programs + group + "\\" + Lnk()));

    // Written again: the files are replaced, nothing fails.
    EXPECT_EQ(shortcuts.CreateShortcuts(), 3);

    // Without a group folder only the program's own shortcuts are written, wherever the
    // group would have gone.
    TearDown();
    shortcuts.Folder.clear();
    // Group flags are set without a Folder name, so the 2 is just the Desktop and Start Menu
    // shortcuts still switched on from above.
    shortcuts.FolderDesktop = shortcuts.FolderStartMenu = true;
    EXPECT_EQ(shortcuts.CreateShortcuts(), 2);
    EXPECT_TRUE(Has(desktop + Lnk()));
    EXPECT_TRUE(Has(startMenu + Lnk()));
    EXPECT_FALSE(Has(programs + Lnk()));
}

TEST_F(ShortcutsTest, QuickLaunchShortcutNeedsAnExistingFolder) {
    shortcuts.Folder = group;
    shortcuts.QuickLaunch = true;
    // Removes the Quick Launch folder before the run.
    test::RemoveTree(quickLaunch);
    EXPECT_EQ(shortcuts.CreateShortcuts(), 1) << "only the Programs group shortcut";
    EXPECT_FALSE(Has(quickLaunch)) << "the Quick Launch folder is not made for it";

    windows.CreateDirectories(quickLaunch);
    // With the folder present, the single Quick Launch shortcut is written as well.
    EXPECT_EQ(shortcuts.CreateShortcuts(), 2);
    EXPECT_TRUE(Has(quickLaunch + Lnk()));
}

TEST_F(ShortcutsTest, FolderListHoldsTheNamesOfTheProgramsMenuButShortcuts) {
    // Makes the group folder and three files beside it in the Programs menu, whose names start
    // with the group name.
    windows.CreateDirectories(programs + group + "\\");
    windows.WriteFileBytes(programs + group + " notes.txt", "x");
    windows.WriteFileBytes(programs + group + " App.LNK", "x");
    windows.WriteFileBytes(programs + group + " old.lnk.bak", "x");
    shortcuts.FillFolderList();
    const auto& list = shortcuts.FolderList;
    auto has = [&](const std::string& name) { return std::find(list.begin(), list.end(), name) != list.end(); };
    EXPECT_TRUE(has(group));
    EXPECT_TRUE(has(group + " notes.txt"));
    // App.LNK in capitals is still left out, so the .LNK test ignores letter case.
    EXPECT_FALSE(has(group + " App.LNK"));
    EXPECT_FALSE(has(group + " old.lnk.bak")) << "any name holding .LNK is left out";
    // No entry is empty or starts with a dot, so the . and .. entries of the folder listing are
    // not taken.
    EXPECT_TRUE(std::none_of(list.begin(), list.end(), [](const std::string& n) { return n.empty() || n[0] == '.'; }));
    // These files sit beside the group folder, not in it, so TearDown would not remove them.
    for (const char* name : {" notes.txt", " App.LNK", " old.lnk.bak"}) platform::Files().DeleteFile(programs + group + name);
}

#ifndef _WIN32
TEST_F(ShortcutsTest, WrittenLinkReadsBackWithLnkinfo) {
    // Skips when the lnkinfo tool is not on the host's path.
    if (std::system("command -v lnkinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
    shortcuts.Folder = group;
    // The icon file does not exist, yet its path is still expected in the link.
    shortcuts.IconFile = windows.Scratch() + "viewer.ico";
    ASSERT_EQ(shortcuts.CreateShortcuts(), 1);
    const auto link = platform::HostPathOf(programs + group + "\\" + Lnk());
    const auto out = windows.Root() / "lnkinfo.txt";
    // Runs lnkinfo on the host copy of the link and writes its report to a file under the virtual
    // root.
    const std::string command = "lnkinfo '" + link.string() + "' >'" + out.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(report.find("Local path\t\t\t: " + shortcuts.RunProgram), std::string::npos) << report;
    // The working directory is the folder of RunProgram, that is, the scratch folder with its
    // trailing backslash, ending the line.
    EXPECT_NE(report.find("Working directory\t\t: " + windows.Scratch() + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Icon location\t\t\t: " + shortcuts.IconFile), std::string::npos) << report;
}
#endif

}  // namespace
}  // namespace tarnwick::utilities
