/*
 * Builds one shell link description from RunProgram and IconFile and saves it under every location
 * the flags select, counting the saves that succeed. The shell folder paths are read once per
 * CreateShortcuts call. Group locations get their folder tree created first, while single
 * shortcuts depend on the target folder already existing. The constructor scans the Programs menu
 * into FolderList, and FillFolderList can be called again to refresh it.
 */
#include "utilities/Shortcuts.h"

#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "platform/Shell.h"
#include "utilities/ForceDirectories.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::utilities {

namespace {

std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

TShortcuts::TShortcuts() { FillFolderList(); }

std::string TShortcuts::QuickLaunchPath() { return WindowsDir() + kQuickLaunchFolder; }

void TShortcuts::FillFolderList() {
    FolderList.clear();
    const auto programs = ShellFolderPath(sfPrograms);
    for (const auto& entry : platform::Files().Find(programs + "*.*", platform::faDirectory)) {
        if (entry.Name.empty() || entry.Name[0] == '.') continue;
        // The ".LNK" test ignores case through UpperCase and matches anywhere in the name, so a
        // folder named "my.lnkfiles" is left out as well.
        if (UpperCase(entry.Name).find(".LNK") != std::string::npos) continue;
        FolderList.push_back(FileNamePart(entry.Name));
    }
}

int TShortcuts::CreateShortcuts() {
    platform::ShellLink link;
    link.Target = RunProgram;
    // The shortcut starts in the folder that holds RunProgram.
    link.WorkingDirectory = FolderPart(RunProgram);
    link.IconFile = IconFile;
    link.IconIndex = 0;

    const auto desktop = ShellFolderPath(sfDesktop);
    const auto programs = ShellFolderPath(sfPrograms);
    const auto startMenu = ShellFolderPath(sfStartMenu);
    const auto quickLaunch = QuickLaunchPath();
    const auto fileName = ProgramName + ".lnk";

    int written = 0;
    // Only saves the platform reports as done are counted; a failure is silent, so the later
    // locations are still tried.
    auto save = [&](const std::string& path) {
        if (platform::ShellServices().SaveShellLink(path, link)) ++written;
    };
    auto saveInGroup = [&](const std::string& shellFolder) {
        const auto group = shellFolder + Folder + "\\";
        // The result is ignored: if the group cannot be made, the save below fails and is not
        // counted.
        ForceDirectories(group);
        save(group + fileName);
    };

    // Without a group folder the program has only its shortcuts of its own.
    if (!Folder.empty()) {
        // FolderDesktop puts the group both on the desktop and in Programs; Programs gets the
        // group by default only when none of the three group locations is chosen.
        if (FolderDesktop || FolderStartMenu || FolderQuickLaunch) {
            if (FolderDesktop) {
                saveInGroup(desktop);
                saveInGroup(programs);
            }
            if (FolderStartMenu) saveInGroup(startMenu);
            if (FolderQuickLaunch) saveInGroup(quickLaunch);
        } else {
            saveInGroup(programs);
        }
    }
    if (Desktop) save(desktop + fileName);
    if (StartMenu) save(startMenu + fileName);
    // The Quick Launch folder is not made for a single shortcut.
    if (QuickLaunch) save(quickLaunch + fileName);
    return written;
}

}  // namespace tarnwick::utilities
