/*
 * Sets up and tears down the shared state of an install run for tests. SetUp resets the workspace
 * globals, records the Windows and shell folder paths, places the workspace, temp, source and main
 * directories below the scratch folder, and stages the three setup files. Tests then call Plan and
 * Run, and compare LogLines with expected lines passed through Expand. TearDown deletes remembered
 * files and trees and the uninstall registration for the title, then resets the globals again.
 */
#include "InstallTestSupport.h"

#include "install/SharedFiles.h"

#include "platform/Platform.h"
#include "startup/InstallPlan.h"
#include "startup/Workspace.h"
#include "utilities/ShellUtils.h"
#include "utilities/Shortcuts.h"

namespace tarnwick::install::test {

namespace {

void ReplaceAll(std::string& text, const std::string& marker, const std::string& value) {
    // The search resumes after the inserted value, so a value that itself contains the marker is
    // not expanded again and the loop ends.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
        text.replace(at, marker.size(), value);
}

}  // namespace

void InstallTest::SetUp() {
    // Resetting first keeps globals left by an earlier test from leaking into this one's paths and
    // lists.
    startup::ResetWorkspaceState();
    windowsDir = utilities::WindowsDir();
    startMenu = utilities::ShellFolderPath(utilities::sfStartMenu);
    programs = utilities::ShellFolderPath(utilities::sfPrograms);
    desktop = utilities::ShellFolderPath(utilities::sfDesktop);
    quickLaunch = utilities::TShortcuts::QuickLaunchPath();
    installDir = windows.Scratch() + "Viewer App\\";
    startup::WorkDir = windows.Scratch() + "work\\";
    startup::SegTempDir = windows.Scratch();
    startup::SourceDir = windows.Scratch() + "media\\";
    // Main_Dir follows installDir, so a test that changes installDir must reassign both, as
    // SampleAppInstall does.
    startup::Main_Dir = installDir;
    windows.CreateDirectories(startup::WorkDir);
    Stage("C:\\setup.exe", "setup program");
    Stage("C:\\install.cfg", "installation script");
    Stage("C:\\finstall.cfg", "install plan");
    choices.Title = "Tarnwick Test Viewer";
}

void InstallTest::TearDown() {
    // Opened without creating; counts stays null when the key is absent, and then no value is
    // deleted.
    auto counts = platform::Reg().OpenKey(platform::RootKey::LocalMachine, kSharedDllsKey, false);
    for (const auto& path : leftovers_) {
        // Attributes are cleared first so that read-only entries can be deleted. The path may be a
        // file or a folder, so both removals are tried.
        platform::Files().SetAttributes(path, 0);
        platform::Files().DeleteFile(path);
        platform::Files().RemoveDirectory(path);
        // A file the run put into a Windows folder was counted there.
        if (counts) counts->DeleteValue(path);
    }
    for (const auto& tree : trees_) tarnwick::test::RemoveTree(tree);
    // The key is built from choices.Title at teardown, so a test that retitles before Run still
    // gets its own registration removed.
    platform::Reg().DeleteKey(platform::RootKey::LocalMachine,
                              "Software\\Microsoft\\Windows\\currentversion\\uninstall\\" + choices.Title);
    startup::ResetWorkspaceState();
}

void InstallTest::Stage(const std::string& authorPath, const std::string& content) {
    const auto path = startup::WorkDir + startup::PathBelowDrive(authorPath);
    // The prefix includes the last backslash; for WorkDir "…\\work\\" plus "setup.exe" this
    // creates "…\\work\\".
    windows.CreateDirectories(path.substr(0, path.rfind('\\') + 1));
    windows.WriteFileBytes(path, content);
}

void InstallTest::Plan(const std::vector<std::string>& lines) {
    // BuildInstallPlan reads InstallFiles, so the lines must be stored before it runs.
    startup::InstallFiles = lines;
    startup::BuildInstallPlan();
}

InstallOutcome InstallTest::Run() { return RunInstall(choices, page); }

std::vector<std::string> InstallTest::LogLines() {
    std::vector<std::string> lines;
    const auto text = Read(installDir + "uninstaller.cfg");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        // Skips the two-byte CRLF. For "a\r\n\r\nb" the pieces are "a", an empty one that is
        // dropped, and "b".
        start = end + 2;
    }
    return lines;
}

std::string InstallTest::Expand(const std::string& text) const {
    std::string out = text;
    ReplaceAll(out, "<I>", installDir);
    ReplaceAll(out, "<W>", windowsDir);
    ReplaceAll(out, "<SM>", startMenu);
    ReplaceAll(out, "<SP>", programs);
    ReplaceAll(out, "<SD>", desktop);
    ReplaceAll(out, "<Q>", quickLaunch);
    return out;
}

std::vector<std::string> InstallTest::Expand(const std::vector<std::string>& lines) const {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(Expand(line));
    return out;
}

}  // namespace tarnwick::install::test
