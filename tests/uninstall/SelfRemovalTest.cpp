// The self-removal script: its lines, names that the command interpreter must not read as
// commands, and its start only after an uninstall run.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "UninstallTestSupport.h"
#include "platform/Platform.h"
#include "uninstall/SelfRemoval.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::test {
namespace {

using Lines = std::vector<std::string>;

class SelfRemovalTest : public VirtualWindowsTest {};

TEST_F(SelfRemovalTest, ScriptEntersTheShortFormDeletesTheProgramAndRemovesTheFolder) {
    windows.CreateDirectories("C:\\Program Files\\Viewer");
    const auto shortForm = utilities::ShortPathName("C:\\Program Files\\Viewer\\");
    ASSERT_EQ(shortForm, "C:\\PROGRA~1\\Viewer\\");
    EXPECT_EQ(uninstall::SelfRemovalScriptLines("C:\\Program Files\\Viewer\\"),
              (Lines{"Rem Goto Drive of Installed Files.", "C: || exit", "cd\\", "cd \"PROGRA~1\" || exit",
                     "cd \"Viewer\" || exit", "del \"setup.exe\"", "cd..", "rd \"Viewer\"", "exit"}));

    const auto path = uninstall::WriteSelfRemovalScript("C:\\Program Files\\Viewer\\");
    EXPECT_EQ(path, utilities::WindowsDir() + "\\Temp\\twk2000.bat");
    EXPECT_EQ(windows.ReadFileText(path),
              "Rem Goto Drive of Installed Files.\r\nC: || exit\r\ncd\\\r\ncd \"PROGRA~1\" || exit\r\n"
              "cd \"Viewer\" || exit\r\ndel \"setup.exe\"\r\ncd..\r\nrd \"Viewer\"\r\nexit\r\n");
}

TEST_F(SelfRemovalTest, CommandCharactersInFolderNamesStayPartOfTheName) {
    // Both names are valid short names, so they reach the script as they are.
    windows.CreateDirectories("C:\\R&D(1)^\\50%x%");
    EXPECT_EQ(uninstall::SelfRemovalScriptLines("C:\\R&D(1)^\\50%x%\\"),
              (Lines{"Rem Goto Drive of Installed Files.", "C: || exit", "cd\\", "cd \"R&D(1)^\" || exit",
                     "cd \"50%%x%%\" || exit", "del \"setup.exe\"", "cd..", "rd \"50%%x%%\"", "exit"}));
}

TEST_F(SelfRemovalTest, BatchQuoting) {
    EXPECT_EQ(uninstall::BatchQuoted("Viewer"), "\"Viewer\"");
    EXPECT_EQ(uninstall::BatchQuoted("a & b"), "\"a & b\"");
    EXPECT_EQ(uninstall::BatchQuoted("%PATH%"), "\"%%PATH%%\"");
}

TEST_F(SelfRemovalTest, DirectoryWithoutDriveLetterGivesAScriptThatOnlyEnds) {
    EXPECT_EQ(uninstall::SelfRemovalScriptLines("\\\\server\\share\\Viewer\\"),
              (Lines{"Rem Goto Drive of Installed Files.", "exit"}));
}

#ifndef _WIN32
std::string ShellLog() {
    std::ifstream in(platform::HostRoot() / "shell.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(SelfRemovalTest, StartedHiddenOnlyAfterAnUninstallRun) {
    windows.CreateDirectories("C:\\Program Files\\Viewer");
    const auto path = uninstall::WriteSelfRemovalScript("C:\\Program Files\\Viewer\\");

    uninstall::StartSelfRemovalScript(path, false);
    uninstall::StartSelfRemovalScript("", true);
    EXPECT_EQ(ShellLog(), "");

    uninstall::StartSelfRemovalScript(path, true);
    EXPECT_EQ(ShellLog(), "ShellExecute\t42\topen\t" + utilities::WindowsDir() + "\\temp\\twk2000.bat\t\t\t0\n");
}
#endif

}  // namespace
}  // namespace tarnwick::test
