/*
 * Sets the per-run folders and empties the shared lists. InitWorkspace chooses SourceDir from the
 * current directory, a folder named by the arguments, or the program's own folder. It takes
 * WorkDir from a time-stamped folder under the Windows Temp folder, or from the source folder in
 * uninstall mode. Because it reads UninstallMode, the run mode must be decided before it is
 * called. ResetWorkspaceState clears the globals it lists and sets its flags to false.
 */
#include "startup/Workspace.h"

#include <optional>

#include "platform/DecimalText.h"
#include "platform/Platform.h"
#include "platform/PathText.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::startup {

namespace {

TStringList* const kSharedLists[] = {&InstallFiles, &AutoexecLines, &IniRegEntries, &DesktopEntries,
                                     &TargetPaths,  &ExternalApps,  &SourcePaths};

// Swapping with a fresh list leaves the global a fresh list, and the old contents are destroyed
// with the temporary.
void ClearList(TStringList& list) { TStringList().swap(list); }

bool HoldsFirstSegment(const std::string& folder) {
    const auto file = folder + kFirstSegmentName;
    return utilities::FileHasAttr(file, 0) && !utilities::FileHasAttr(file, platform::faDirectory);
}

// The Temp folder of the Windows directory, spelt as the file system spells it. Every file of
// the workspace is reached through it, and a name in another letter case costs a search of
// the Windows directory at each look-up on a file system that tells case apart (Wine's).
std::string TempFolderOf(const std::string& windows) {
    // The entry's own spelling is used: with a folder listed as TEMP, "C:\WINDOWS" gives
    // "C:\WINDOWS\TEMP\".
    for (const auto& entry : platform::Files().Find(windows + "\\Temp", platform::faDirectory))
        if ((entry.Attr & platform::faDirectory) && SameFileName(entry.Name, "Temp")) return windows + "\\" + entry.Name + "\\";
    return windows + "\\Temp\\";
}

}  // namespace

std::string WorkspaceStamp() {
    const auto now = platform::Sys().Now();
    // The modulo keeps each field to at most two digits, so 9:05:03 gives "090503".
    return ZeroPadded(now.Hour % 100, 2) + ZeroPadded(now.Minute % 100, 2) + ZeroPadded(now.Second % 100, 2);
}

void InitWorkspace(const StartCommand& command) {
    auto& files = platform::Files();
    const auto stamp = WorkspaceStamp();
    SourceDir = WithTrailingBackslash(files.GetCurrentDirectory());

    std::optional<std::string> folderNotEntered;
    if (command.NamesFolder()) {
        SourceDir = command.Arguments;
        // The failure is held rather than thrown here, so the work folders are still set and the
        // lists emptied before the throw at the end.
        if (!files.SetCurrentDirectory(command.Arguments)) folderNotEntered = command.Arguments;
    } else if (!UninstallMode && !HoldsFirstSegment(SourceDir)) {
        // This branch is reached only in an install run whose current directory lacks the first
        // segment. An empty program folder keeps SourceDir as the current directory.
        const auto programFolder = FolderPart(platform::Sys().ProgramPath());
        if (!programFolder.empty()) SourceDir = programFolder;
    }

    const auto temp = TempFolderOf(utilities::WindowsDir());
    WorkDir = temp + "twk2000_" + stamp + "\\";
    if (UninstallMode) {
        SegTempDir = SourceDir;
        WorkDir = SourceDir;
    } else {
        SegTempDir = temp;
    }
    for (auto* list : kSharedLists) ClearList(*list);

    if (folderNotEntered) throw EFolderNotEntered(*folderNotEntered);
}

void ReleaseSharedLists() {
    for (auto* list : kSharedLists) ClearList(*list);
}

void ResetWorkspaceState() {
    SourceDir.clear();
    WorkDir.clear();
    SegTempDir.clear();
    UninstallMode = false;
    ExpandFailed = false;
    ApplicationTitle.clear();
    Main_Dir.clear();
    ReleaseSharedLists();
    LaunchApplication.clear();
    DisplayStyle.clear();
    LogoPos.clear();
    LogoFile.clear();
    BackgroundBitmap.clear();
    DesktopFolder.clear();
    MainDirectory.clear();
    UnderProgramFiles = false;
    RebootOption = false;
    RestartOption = false;
    DisplayDesktopOptions = false;
    CenterTop = false;
    CenterTopStart = 0;
    Publisher.clear();
    DisplayVersion.clear();
}

}  // namespace tarnwick::startup
