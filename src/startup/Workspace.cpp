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

void ClearList(TStringList& list) { TStringList().swap(list); }

}  // namespace

std::string JoinArguments(const CommandLine& args) {
    std::string joined;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += args[i];
    }
    return joined;
}

std::string WorkspaceStamp() {
    const auto now = platform::Sys().Now();
    return ZeroPadded(now.Hour % 100, 2) + ZeroPadded(now.Minute % 100, 2) + ZeroPadded(now.Second % 100, 2);
}

void InitWorkspace(const CommandLine& args) {
    auto& files = platform::Files();
    const auto stamp = WorkspaceStamp();
    SourceDir = WithTrailingBackslash(files.GetCurrentDirectory());

    std::optional<std::string> folderNotEntered;
    if (!args.empty()) {
        const auto joined = JoinArguments(args);
        if (FileNamePart(joined).empty()) {
            SourceDir = joined;
            if (!files.SetCurrentDirectory(joined)) folderNotEntered = joined;
        }
    }

    const auto windows = utilities::WindowsDir();
    WorkDir = windows + "\\Temp\\twk2000_" + stamp + "\\";
    if (UninstallMode) {
        SegTempDir = SourceDir;
        WorkDir = SourceDir;
    } else {
        SegTempDir = windows + "\\Temp\\";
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
