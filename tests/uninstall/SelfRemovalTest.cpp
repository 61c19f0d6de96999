// The self-removal script: its lines, names that the command interpreter must not read as
// commands, and its start only after an uninstall run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "UninstallTestSupport.h"
#include "platform/Platform.h"
#include "uninstall/SelfRemoval.h"
#include "utilities/ShellUtils.h"

#ifndef _WIN32
#include <stdlib.h>
#endif

namespace tarnwick::test {
namespace {

using Lines = std::vector<std::string>;

class SelfRemovalTest : public VirtualWindowsTest {};

TEST_F(SelfRemovalTest, ScriptEntersTheShortFormDeletesTheProgramAndRemovesTheFolder) {
    windows.CreateDirectories("C:\\Program Files\\Viewer");
    const auto shortForm = utilities::ShortPathName("C:\\Program Files\\Viewer\\");
    ASSERT_EQ(shortForm, "C:\\PROGRA~1\\Viewer\\");
    EXPECT_EQ(uninstall::SelfRemovalScriptLines("C:\\Program Files\\Viewer\\"),
              (Lines{"Rem Goto Drive of Installed Files.", "C:", "cd\\", "if not exist \"PROGRA~1\\\" exit",
                     "cd \"PROGRA~1\"", "if not exist \"Viewer\\\" exit", "cd \"Viewer\"", "del \"setup.exe\"", "cd..",
                     "rd \"Viewer\"", "exit"}));

    const auto path = uninstall::WriteSelfRemovalScript("C:\\Program Files\\Viewer\\");
    EXPECT_EQ(path, utilities::WindowsDir() + "\\Temp\\twk2000.bat");
    EXPECT_EQ(windows.ReadFileText(path),
              "Rem Goto Drive of Installed Files.\r\nC:\r\ncd\\\r\nif not exist \"PROGRA~1\\\" exit\r\ncd \"PROGRA~1\"\r\n"
              "if not exist \"Viewer\\\" exit\r\ncd \"Viewer\"\r\ndel \"setup.exe\"\r\ncd..\r\nrd \"Viewer\"\r\nexit\r\n");
}

TEST_F(SelfRemovalTest, CommandCharactersInFolderNamesStayPartOfTheName) {
    // Both names are valid short names, so they reach the script as they are.
    windows.CreateDirectories("C:\\R&D(1)^\\50%x%");
    EXPECT_EQ(uninstall::SelfRemovalScriptLines("C:\\R&D(1)^\\50%x%\\"),
              (Lines{"Rem Goto Drive of Installed Files.", "C:", "cd\\", "if not exist \"R&D(1)^\\\" exit",
                     "cd \"R&D(1)^\"", "if not exist \"50%%x%%\\\" exit", "cd \"50%%x%%\"", "del \"setup.exe\"",
                     "cd..", "rd \"50%%x%%\"", "exit"}));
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

// The Linux path as Wine shows it (drive Z: is the Linux root).
std::string WinePath(const std::filesystem::path& path) {
    auto text = "Z:" + path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Runs a script with Wine's command interpreter in a private prefix; false when Wine is
// not installed. Output goes to a file: Wine's helper processes inherit it and outlive cmd.
bool RunWithWineCmd(const std::filesystem::path& work, const std::filesystem::path& script) {
    const std::filesystem::path wine = "/usr/lib/wine/wine64";
    if (!std::filesystem::exists(wine)) return false;
    const auto prefix = (work / "prefix").string();
    const std::string env = "WINEPREFIX='" + prefix + "' WINEDEBUG=-all ";
    const std::string windowsScript = WinePath(script);
    std::system((env + "timeout 300 " + wine.string() + " cmd /c '" + windowsScript + "' > '" +
                 (work / "cmd.out").string() + "' 2>&1")
                    .c_str());
    std::system((env + "/usr/lib/wine/wineserver -k > /dev/null 2>&1").c_str());
    return true;
}

TEST_F(SelfRemovalTest, WineCommandInterpreterDeletesOnlyTheInstalledProgramAndFolder) {
    // A real folder below the Linux temporary folder, which Wine sees on drive Z:.
    auto base = std::filesystem::temp_directory_path() / "tarnwick-selfremoval-XXXXXX";
    std::string pattern = base.string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path work = pattern;
    const auto parent = work / "R&D(1)^";
    const auto install = parent / "50%x%";
    std::filesystem::create_directories(install);
    std::ofstream(install / "setup.exe") << "installed";
    std::ofstream(parent / "setup.exe") << "someone else's";

    const std::string windowsDir = WinePath(install) + "\\";
    std::string text;
    for (const auto& line : uninstall::SelfRemovalScriptLines(windowsDir)) text += line + "\r\n";
    const auto script = work / "twk2000.bat";
    std::ofstream(script, std::ios::binary) << text;

    if (!RunWithWineCmd(work, script)) {
        std::filesystem::remove_all(work);
        GTEST_SKIP() << "Wine is not installed";
    }
    std::ifstream output(work / "cmd.out", std::ios::binary);
    const std::string wineSaid((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(std::filesystem::exists(install)) << "the installation folder is removed; Wine said:\n" << wineSaid;
    EXPECT_TRUE(std::filesystem::exists(parent / "setup.exe"));

    // Run again with the folder gone: the script ends before it deletes anything.
    if (RunWithWineCmd(work, script)) {
        EXPECT_TRUE(std::filesystem::exists(parent / "setup.exe"));
    }
    std::filesystem::remove_all(work);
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
