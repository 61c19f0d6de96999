/*
 * Helpers behind the uninstall tests. RecordingPage turns each call the run makes on its page into
 * one text line in Events. It also keeps the few values tests read directly: progress maximum,
 * step count, questions and whether the wizard closed. ViewerInstallation first fills a virtual
 * Windows with another program's traces and then with everything the Viewer installation leaves,
 * ending with its log. WriteLog writes (section, key) pairs through install::UninstallLog.
 * ListRoot, built only off Windows, snapshots the host tree and registry file so that two
 * snapshots can be compared.
 */
#include "UninstallTestSupport.h"

#include <fstream>
#include <sstream>

#include "install/UninstallLog.h"
#include "platform/Platform.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::test {

using uninstall::TConfirmAnswer;
using uninstall::TUninstallStep;

void RecordingPage::MarkStepBegun(TUninstallStep step) {
    // The step's integer value names it, so the expected lines read "mark 1" to "mark 4".
    Events.push_back("mark " + std::to_string(static_cast<int>(step)));
}
void RecordingPage::SetStepBold(TUninstallStep step, bool bold) {
    Events.push_back("bold " + std::to_string(static_cast<int>(step)) + (bold ? " on" : " off"));
}
void RecordingPage::SetStatus(const std::string& text) { Events.push_back("status " + text); }
void RecordingPage::SetProgressRange(int minimum, int maximum) {
    // Kept apart so a test can check that the range stayed at -1 when it was never set.
    Maximum = maximum;
    Events.push_back("range " + std::to_string(minimum) + " " + std::to_string(maximum));
}
void RecordingPage::StepProgress() {
    // Counted so a test can compare the steps taken with Maximum.
    ++Steps;
    Events.push_back("step");
}
void RecordingPage::SetRemoveEnabled(bool enabled) { Events.push_back(enabled ? "remove on" : "remove off"); }
void RecordingPage::SetRemoveCaption(const std::string& caption) { Events.push_back("caption " + caption); }
void RecordingPage::SetBannerLine2(const std::string& text) { Events.push_back("banner " + text); }
// Recorded, but Shown drops these lines; how often the run yields is not compared.
void RecordingPage::ProcessMessages() { Events.push_back("messages"); }
// Scripted answers are used front first, then Yes for every further box. For example, {caNo,
// caAll} gives No, All, then Yes.
TConfirmAnswer RecordingPage::ConfirmDelete(const std::string& message) {
    Questions.push_back(message);
    Events.push_back("confirm " + message);
    if (Answers.empty()) return TConfirmAnswer::caYes;
    const auto answer = Answers.front();
    Answers.pop_front();
    return answer;
}
void RecordingPage::CloseWizard() {
    Closed = true;
    Events.push_back("close");
}

std::vector<std::string> RecordingPage::Shown() const {
    std::vector<std::string> shown;
    for (const auto& event : Events)
        if (event != "messages") shown.push_back(event);
    return shown;
}

std::vector<std::string> RecordingPage::Statuses() const {
    std::vector<std::string> statuses;
    for (const auto& event : Events)
        if (event.rfind("status ", 0) == 0) statuses.push_back(event.substr(7));
    return statuses;
}

ViewerInstallation::ViewerInstallation() {
    // Has no final backslash, so the folders below are built with "\\".
    Windows = utilities::WindowsDir();
    InstallDir = "C:\\Program Files\\Viewer\\";
    DataDir = "C:\\Program Files\\Viewer Data\\";
    Desktop = Windows + "\\Desktop\\";
    StartMenu = Windows + "\\Start Menu\\";
    Programs = Windows + "\\Start Menu\\Programs\\";
    QuickLaunch = Windows + "\\Application Data\\Microsoft\\Internet Explorer\\Quick Launch\\";
}

std::string ViewerInstallation::UninstallCommand(bool quoted) const {
    const auto program = InstallDir + "setup.exe";
    // quoted gives the path of setup.exe in double quotes followed by " Viewer 1.0"; otherwise the
    // path stands bare.
    return (quoted ? "\"" + program + "\"" : program) + " " + Title;
}

// Another program's folder, files, win.ini, desktop shortcut, settings key and registration.
// Install's log names none of them, so they are what an uninstall run must leave as they were.
void ViewerInstallation::PrepareMachine(VirtualWindows& windows) const {
    for (const auto& folder : {Desktop, Programs, QuickLaunch, std::string("C:\\Program Files\\Other\\")})
        windows.CreateDirectories(folder);
    windows.WriteFileBytes("C:\\Program Files\\Other\\other.exe", "other program");
    windows.WriteFileBytes(Windows + "\\System\\OTHER.DLL", "other library");
    windows.WriteFileBytes(Windows + "\\win.ini", "[windows]\r\nload=\r\n");
    windows.WriteFileBytes(Desktop + "Other.lnk", "other shortcut");
    auto& reg = platform::Reg();
    reg.OpenKey(platform::RootKey::LocalMachine, "Software\\Other\\Settings", true)->WriteString("Path", "C:\\Other");
    auto other = reg.OpenKey(platform::RootKey::LocalMachine,
                             "Software\\Microsoft\\Windows\\currentversion\\uninstall\\Other 2.0", true);
    other->WriteString("DisplayName", "Other 2.0");
    other->WriteString("UninstallString", "C:\\Program Files\\Other\\setup.exe Other 2.0");
}

void ViewerInstallation::Install(VirtualWindows& windows, bool quotedCommand) const {
    const auto& w = Windows;
    windows.CreateDirectories(InstallDir + "Help");
    windows.CreateDirectories(DataDir);
    windows.CreateDirectories(Programs + "Viewer\\Tools");
    windows.CreateDirectories(StartMenu + "Viewer\\Tools");
    windows.CreateDirectories(QuickLaunch);
    for (const auto* name : {"viewer.exe", "readme.txt", "setup.exe", "install.cfg", "finstall.cfg"})
        windows.WriteFileBytes(InstallDir + name, std::string("installed ") + name);
    windows.WriteFileBytes(InstallDir + "Help\\viewer.hlp", "help");
    windows.WriteFileBytes(DataDir + "data.dat", "data");
    windows.WriteFileBytes(w + "\\System\\VIEWLIB.DLL", "library");
    windows.WriteFileBytes(w + "\\Fonts\\VIEWER.TTF", "font");
    platform::ShellLink link{InstallDir + "viewer.exe", InstallDir, "", 0};
    auto& shell = platform::ShellServices();
    // Throws when a shortcut cannot be saved, so a test fails at setup rather than at a later
    // comparison.
    for (const auto& lnk : {Programs + "Viewer\\Tools\\Viewer.lnk", Desktop + "Viewer.lnk", QuickLaunch + "Viewer.lnk"})
        if (!shell.SaveShellLink(lnk, link)) throw std::runtime_error("cannot write " + lnk);
    // The INI value the log later lists under Files as w + "\\VIEWER.INI".
    platform::Profiles().WriteString(w + "\\VIEWER.INI", "Options", "Path", InstallDir);

    auto& reg = platform::Reg();
    reg.OpenKey(platform::RootKey::LocalMachine, "Software\\Viewer\\Settings", true)->WriteString("Path", InstallDir);
    reg.OpenKey(platform::RootKey::CurrentUser, "Software\\Viewer\\Settings", true)->WriteString("Window", "max");
    reg.OpenKey(platform::RootKey::ClassesRoot, ".viewer\\shell", true)->WriteString("", "open");
    auto registration = reg.OpenKey(platform::RootKey::LocalMachine,
                                    "Software\\Microsoft\\Windows\\currentversion\\uninstall\\" + Title, true);
    registration->WriteString("DisplayName", Title);
    registration->WriteString("UninstallString", UninstallCommand(quotedCommand));

    // The {"Name", "Title"} pair is passed over by WriteLog, which writes keys only. The title
    // needs a value and is written just below.
    WriteLog(install::UninstallLog::InDirectory(InstallDir).File(),
             {
                 {"Created Folders", InstallDir},
                 {"Created Folders", InstallDir + "Help\\"},
                 {"Created Folders", DataDir},
                 {"Files", InstallDir + "*.*"},
                 {"Files", InstallDir + "Help\\*.*"},
                 {"Folder", DataDir},
                 {"Files", DataDir + "*.*"},
                 {"Files", w + "\\System\\VIEWLIB.DLL"},
                 {"Files", w + "\\Fonts\\VIEWER.TTF"},
                 {"Folder", StartMenu + "Viewer\\Tools"},
                 {"Folder", StartMenu + "Viewer"},
                 {"Files", Desktop + "Viewer.lnk"},
                 {"Files", QuickLaunch + "Viewer.lnk"},
                 {"Folder", Programs + "Viewer\\Tools"},
                 {"Folder", Programs + "Viewer"},
                 {"Files", Programs + "Viewer\\Tools\\Viewer.lnk"},
                 {"Files", w + "\\VIEWER.INI"},
                 {"Registry", "HKEY_LOCAL_MACHINE\\Software\\Viewer\\Settings"},
                 {"Registry", "HKEY_CURRENT_USER\\Software\\Viewer\\Settings"},
                 {"Registry", "HKEY_CLASSES_ROOT\\.viewer\\shell"},
                 {"Created Keys", "HKEY_LOCAL_MACHINE\\Software\\Viewer"},
                 {"Created Keys", "HKEY_CURRENT_USER\\Software\\Viewer"},
                 {"Created Keys", "HKEY_CLASSES_ROOT\\.viewer"},
                 {"Name", "Title"},
             });
    // Stores Title as the value of key Title in section Name of the same log file.
    platform::Profiles().WriteString(install::UninstallLog::InDirectory(InstallDir).File(), "Name", "Title", Title);
}

// One UninstallLog for the file, and one Write per pair in the given order. Pairs of section
// "Name" are skipped, because they need a value and are written separately.
void WriteLog(const std::string& logFile, const std::vector<std::pair<std::string, std::string>>& lines) {
    const install::UninstallLog log(logFile);
    for (const auto& [section, key] : lines)
        if (section != "Name") log.Write(section, key);
}

#ifndef _WIN32
RootListing ListRoot(const std::filesystem::path& root) {
    RootListing listing;
    // Keys are paths relative to root with forward slashes, so listings from two runs line up.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto relative = std::filesystem::relative(entry.path(), root).generic_string();
        // The backend's own logs change with every run and would spoil a comparison.
        if (relative == "shell.log" || relative == "restart.log") continue;
        // The host's side files of attributes and short names handed out.
        if (entry.path().filename() == ":attributes") continue;
        // The registry file becomes key -> set of value lines. A "[" line starts a key, and
        // operator[] records it even without values. CRs from CRLF line ends are stripped. The
        // REGEDIT4 header and blank lines are skipped. Value lines before any key go under the
        // empty key.
        if (relative == "registry.reg") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string line, key;
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.empty() || line == "REGEDIT4") continue;
                if (line[0] == '[') {
                    key = line;
                    listing.Registry[key];
                } else {
                    listing.Registry[key].insert(line);
                }
            }
            // Keeps registry.reg out of Files; it is listed only as Registry.
            continue;
        }
        if (entry.is_directory()) {
            listing.Files[relative] = "<dir>";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            // The digest is std::hash of the whole content as decimal text, so changed content
            // shows up as a different string whenever the hash differs.
            listing.Files[relative] = std::to_string(std::hash<std::string>{}(content.str()));
        }
    }
    return listing;
}
#endif

}  // namespace tarnwick::test
