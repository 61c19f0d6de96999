/*
 * UnzipExpansion runs the segment expander SegCompEZ1 to unpack install media made of numbered
 * "disk" segments into a freshly created WorkDir. ExpandInstallMedia calls ExpandMedia, which
 * points the expander at SourceDir and SegTempDir, creates the folders and calls SegExpand. The
 * expander calls back before each segment, where the first segment triggers copying the media
 * files, and for each entry, whose path is then rewritten into WorkDir. Window callbacks are
 * optional and checked before each use. Failures are caught, logged, shown and recorded in
 * startup::ExpandFailed.
 */
#include "bootstrap/MediaExpansion.h"

#include <cctype>

#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/SetupLog.h"
#include "startup/Workspace.h"
#include "ui/Dialogs.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::bootstrap {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDrivePrefix(const std::string& path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

}  // namespace

std::string InsertDiskText(uint16_t number) {
    return "Please Insert Disk #" + std::to_string(number) + " into Floppy Drive.";
}

// For example, 7 gives "007" and 1234 stays "1234".
std::string SegmentNumberText(uint16_t number) {
    std::string text = std::to_string(number);
    if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
    return text;
}

// For example, the entry "C:\DATA\A.TXT" keeps "DATA\A.TXT" once the drive and leading separators
// are dropped, and that rest is joined to workDir.
std::string PathInsideWorkDir(const std::string& workDir, const std::string& entryPath) {
    // Only "<drive>:<rest>" has a drive to drop; a rooted or UNC path would have its first
    // two characters cut off somewhere in the middle of a name.
    if (!IsDrivePrefix(entryPath)) throw compress::EUnsafeEntryName(entryPath);
    std::string rest = entryPath.substr(2);
    // A second colon names another drive or a file stream; ".." climbs out of the folder.
    if (rest.find(':') != std::string::npos || compress::LeavesTargetFolder(rest))
        throw compress::EUnsafeEntryName(entryPath);
    std::size_t first = 0;
    while (first < rest.size() && IsSeparator(rest[first])) ++first;
    rest.erase(0, first);
    // An entry that is only a drive such as "C:", or a drive followed by separators, would name
    // the workspace folder itself.
    if (rest.empty()) throw compress::EUnsafeEntryName(entryPath);
    return WithTrailingBackslash(workDir) + rest;
}

// The parent may already exist, but the folder itself must not. A path of three characters or
// fewer, such as "C:", is always refused.
void CreateFreshFolder(const std::string& folder) {
    const std::string path = WithoutTrailingBackslash(folder);
    const std::string parent = FolderPart(path);
    if (!platform::CreateDirectoryPath(parent)) throw EWorkspaceNotFresh(folder);
    // One call that fails for any existing name, whatever it is (folder, file, junction,
    // symbolic link, dangling or not): nothing that was there before is ever used.
    if (path.size() <= 3 || !platform::Files().CreateDirectory(path)) throw EWorkspaceNotFresh(folder);
}

// Base name, segment folder and temporary folder set here are replaced by PrepareComponent before
// each expansion. The callbacks capture this object so the expander reaches its handlers.
UnzipExpansion::UnzipExpansion() {
    SegCompEZ1.SetSegBaseName("disk");
    SegCompEZ1.SetSegDir("a:\\");
    SegCompEZ1.SegPopUp = false;
    SegCompEZ1.SetSegSize(1440000);
    SegCompEZ1.SetSegTmpDir("\\windows\\temp");
    SegCompEZ1.SegBuildMode = segment::bmRecursive;
    SegCompEZ1.SegCompType = compress::coLZH5;
    SegCompEZ1.SegMultiArc = true;
    SegCompEZ1.MakeDirectories = true;
    SegCompEZ1.ExceptionOnFileError = false;
    SegCompEZ1.Key = 0;
    SegCompEZ1.CheckSpaceBeforeExpand = false;
    SegCompEZ1.OnSegBefore = [this](segment::TSegMode mode, const std::string& name, uint16_t number) {
        SegCompEZ1SegBefore(mode, name, number);
    };
    SegCompEZ1.OnCheckFile = [this](std::string& filepath, compress::TCProcessMode mode) {
        SegCompEZ1CheckFile(filepath, mode);
    };
    SegCompEZ1.ProcessMessages = [this] { LetMessagesRun(); };
}

// ExpandFailed is reset at the start and set only on the failure path. Both paths clear the
// component lists and close the window.
void UnzipExpansion::ExpandInstallMedia() {
    LetMessagesRun();
    startup::ExpandFailed = false;
    failureReason_.clear();
    try {
        ExpandMedia();
        LetMessagesRun();
        if (Window.RepaintWizard) Window.RepaintWizard();
        LetMessagesRun();
        ClearComponentLists();
        startup::ExpandFailed = false;
        if (Window.CloseWindow) Window.CloseWindow();
    } catch (const std::exception& error) {
        failureReason_ = error.what();
    } catch (...) {
        // A non-standard exception still leaves a reason, so it takes the failure path.
        failureReason_ = "unknown failure";
    }
    if (failureReason_.empty()) return;
    startup::LogAction("error", kExpandErrorText, failureReason_);
    ui::CurrentDialogs().ShowMessage(kExpandErrorText);
    ClearComponentLists();
    if (Window.CloseWindow) Window.CloseWindow();
    startup::ExpandFailed = true;
}

void UnzipExpansion::ExpandMedia() {
    PrepareComponent();
    CreateWorkspaceFolders();
    pendingEntry_.clear();
    SegCompEZ1.SegExpand();
    // The last entry gets no following CheckFile call, so it is logged here once SegExpand
    // returns.
    LogPendingEntry();
    // The install script is read only after every entry has been expanded.
    if (ReadInstallScript) ReadInstallScript(startup::WorkDir);
}

void UnzipExpansion::PrepareComponent() {
    SegCompEZ1.SetSegBaseName("disk");
    SegCompEZ1.SetSegDir(startup::SourceDir);
    SegCompEZ1.SetSegTmpDir(startup::SegTempDir);
    ClearComponentLists();
}

void UnzipExpansion::CreateWorkspaceFolders() {
    // The flag becomes true only after CreateFreshFolder succeeds, so a folder that was already
    // there is never marked as made by this run.
    WorkspaceMadeByThisRun = false;
    CreateFreshFolder(startup::WorkDir);
    WorkspaceMadeByThisRun = true;
    SegCompEZ1.CreateDirectoryPath(startup::SegTempDir);
}

void UnzipExpansion::SegCompEZ1SegBefore(segment::TSegMode, const std::string&, uint16_t SegNumber) {
    const std::string number = SegmentNumberText(SegNumber);
    LetMessagesRun();
    // For example, SourceDir "D:\" and segment 2 give "D:\disk.002".
    const std::string path = startup::SourceDir + SegCompEZ1.SegBaseName() + "." + number;
    // At most two messages are shown while FileHasAttr does not find the segment, and the
    // expansion goes on either way.
    for (int box = 0; box < 2 && !utilities::FileHasAttr(path, 0); ++box)
        ui::CurrentDialogs().ShowMessage(InsertDiskText(SegNumber));
    if (SegNumber == 1) CopyMediaFiles();
    LetMessagesRun();
}

void UnzipExpansion::CopyMediaFiles() {
    // The maximum is InstallFiles.size() + 2. Each copied media file and each expanded entry
    // advances the position by one.
    progressMax_ = static_cast<int32_t>(startup::InstallFiles.size()) + 2;
    if (Window.SetProgressMax) Window.SetProgressMax(progressMax_);
    SetProgress(0);
    LetMessagesRun();
    for (const char* name : kMediaFileNames) {
        const std::string source = startup::SourceDir + name;
        // When SetupProgramOptional is set, setup.exe is left out only if FileHasAttr does not
        // find it on the media.
        const bool skip = SetupProgramOptional && std::string(name) == "setup.exe" &&
                          !utilities::FileHasAttr(source, 0);
        if (!skip) utilities::CopyFileTo(source, startup::WorkDir);
        SetProgress(progressPosition_ + 1);
        LetMessagesRun();
    }
}

void UnzipExpansion::SegCompEZ1CheckFile(std::string& filepath, compress::TCProcessMode) {
    // The rewritten path is written back through the reference for the expander to use, and an
    // unsafe entry name throws.
    filepath = PathInsideWorkDir(startup::WorkDir, filepath);
    // The entry before this one is complete now.
    LogPendingEntry();
    // An entry is logged as expanded only once the next entry begins, or after SegExpand returns.
    pendingEntry_ = filepath;
    SetProgress(progressPosition_ + 1);
    LetMessagesRun();
}

void UnzipExpansion::LogPendingEntry() {
    if (!pendingEntry_.empty()) startup::LogAction("expanded", pendingEntry_);
    pendingEntry_.clear();
}

void UnzipExpansion::ClearComponentLists() {
    SegCompEZ1.ArcList().ClearArcs();
    SegCompEZ1.SegSourceList().clear();
}

void UnzipExpansion::LetMessagesRun() {
    if (Window.ProcessMessages) Window.ProcessMessages();
}

void UnzipExpansion::SetProgress(int32_t position) {
    // The position is stored so that later increments continue from it.
    progressPosition_ = position;
    if (Window.SetProgressPosition) Window.SetProgressPosition(position);
}

}  // namespace tarnwick::bootstrap
