/*
 * Removes a folder tree from disk. RemoveTree checks Path, moves the process's current folder out
 * of the tree and hands the folder to RemoveFolder. RemoveFolder walks the tree depth first: it
 * deletes files, removes directory links without entering them, and removes each folder once it is
 * empty. Every error goes through ReportError, which shows only the first error of a run when
 * Verbose is set; RemoveTree resets ErrorShown and cancelled_ at the start of each run.
 * IsDriveRoot guards drive and share roots, both as written and after the path is resolved to a
 * full path.
 */
#include "utilities/TreeRemoval.h"

#include <exception>

#include "platform/Exceptions.h"
#include "platform/Platform.h"
#include "ui/Dialogs.h"
#include "platform/PathText.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::utilities {

namespace {

// The search takes in read-only, hidden, system and archive entries as well as folders, so the
// listing skips nothing that the tree holds.
constexpr uint32_t kFolderSearch =
    platform::faReadOnly | platform::faHidden | platform::faSysFile | platform::faArchive | platform::faDirectory;

// Matches "C:" once the trailing backslash is gone; "C:x" is three characters long and fails.
bool IsDriveLetterOnly(const std::string& path) { return path.size() == 2 && path[1] == ':'; }

bool StartsWithFolder(const std::string& path, const std::string& folder) {
    // True only for a path strictly below folder: for "C:\a", "C:\a\b" matches, "C:\ab" fails the
    // separator test, and "C:\a" itself is left to the equality test in LeaveTree.
    return path.size() > folder.size() && path[folder.size()] == '\\' &&
           SameFileName(path.substr(0, folder.size()), folder);
}

// \\server\share (no trailing backslash) is the root of a share.
bool IsShareRoot(const std::string& path) {
    if (path.rfind("\\\\", 0) != 0) return false;
    const auto rest = path.substr(2);
    // For "\\server\share", rest is "server\share", whose only backslash is both the first and the
    // last found; "\\server" alone has none, so npos equals npos and it also counts as a root.
    return rest.find('\\') == rest.rfind('\\');
}

}  // namespace

bool IsDriveRoot(const std::string& path) {
    const auto stripped = WithoutTrailingBackslash(path);
    if (IsDriveLetterOnly(stripped) || IsShareRoot(stripped)) return true;
    // The written form is checked first; the full path then catches forms such as "." or ".." that
    // resolve to a root, and an empty full path also counts as a root, so the tree is left alone.
    const auto full = WithoutTrailingBackslash(platform::Files().GetFullPathName(path));
    return full.empty() || IsDriveLetterOnly(full) || IsShareRoot(full);
}

bool TMPDelTree::RemoveTree() {
    // Both flags belong to one run, so they are reset before anything can report.
    ErrorShown = false;
    cancelled_ = false;
    try {
        auto& files = platform::Files();
        // This happens before Path is checked, so a relative Path is resolved against the parent
        // of the folder that was current.
        files.SetCurrentDirectory(WithTrailingBackslash(files.GetCurrentDirectory()) + "..");
        Path = WithoutTrailingBackslash(Path);
        // A path that names no folder counts as already removed: the error is reported, but the
        // result is true.
        if (Path.empty() || !FileHasAttr(Path, platform::faDirectory)) {
            ReportError(kDelTreeNoDirectory, Path);
            return true;
        }
        if (IsDriveRoot(Path)) {
            ReportError(kDelTreeCannotDeleteDirectory, Path);
            return false;
        }
        // LeaveTree must run before deletion, so that the process itself does not block removal of
        // the top folder.
        LeaveTree();
        // The top folder is passed with every clearable attribute set, so its own attributes are
        // always reset to 0 before it is removed.
        return RemoveFolder(Path, kClearedBeforeDeletion);
    } catch (const std::exception&) {
        // A platform failure or a throwing handler ends the run like any other failure.
        ReportError(kDelTreeCannotDeleteDirectory, Path);
        return false;
    }
}

void TMPDelTree::LeaveTree() {
    auto& files = platform::Files();
    // Full paths are compared: for the tree "C:\a", a current folder of "C:\a" or "C:\a\b" moves
    // to FolderPart of the tree, and any other current folder stays where it is.
    const auto tree = WithoutTrailingBackslash(files.GetFullPathName(Path));
    const auto current = files.GetCurrentDirectory();
    if (SameFileName(current, tree) || StartsWithFolder(current, tree)) files.SetCurrentDirectory(FolderPart(tree));
}

// Each subfolder is emptied and removed by a recursive call before the listing goes on, and Dir
// itself is removed last. A failed link or subfolder only sets result to false, while a failed
// file or a cancel returns at once.
bool TMPDelTree::RemoveFolder(const std::string& Dir, uint32_t attributes) {
    auto& files = platform::Files();
    bool result = true;
    const auto folder = Dir + "\\";
    for (const auto& entry : files.Find(folder + "*.*", kFolderSearch)) {
        if (entry.Name == "." || entry.Name == "..") continue;
        if ((entry.Attr & platform::faReparsePoint) && (entry.Attr & platform::faDirectory)) {
            // A link or junction goes as the link: what it points at is not part of the tree.
            if (!files.RemoveDirectory(folder + entry.Name)) {
                ReportError(kDelTreeCannotDeleteDirectory, folder + entry.Name);
                result = false;
            }
            continue;
        }
        if (entry.Attr & platform::faDirectory) {
            // The recursive call comes first in the &&, so an earlier failure does not
            // short-circuit the subfolder away.
            result = RemoveFolder(folder + entry.Name, entry.Attr) && result;
            // cancelled_ carries a cancel up from any depth, so no parent level goes on deleting.
            if (cancelled_) return false;
            continue;
        }
        const auto fileName = folder + entry.Name;
        if (OnProcessFile) {
            bool cancel = false;
            OnProcessFile(*this, fileName, entry, cancel);
            if (cancel) {
                cancelled_ = true;
                ReportError(kDelTreeAborted);
                return false;
            }
        }
        // A link to a file is deleted as it is: its attributes might be the target's.
        if (!(entry.Attr & platform::faReparsePoint) && (entry.Attr & kClearedBeforeDeletion))
            files.SetAttributes(fileName, 0);
        // A failed file ends this folder at once, since the folder could not be removed with the
        // file still in it; the caller's loop goes on with its next entry.
        if (!files.DeleteFile(fileName)) {
            ReportError(kDelTreeCannotDeleteFile, fileName);
            return false;
        }
    }
    // attributes come from the parent's listing, so no extra query is needed here.
    if (attributes & kClearedBeforeDeletion) files.SetAttributes(Dir, 0);
    if (!files.RemoveDirectory(Dir)) {
        ReportError(kDelTreeCannotDeleteDirectory, Dir);
        return false;
    }
    return result;
}

void TMPDelTree::ReportError(const char* format, const std::string& argument) {
    // Every error marks the run even when it is not shown, so after an unshown error no later
    // error is shown either.
    if (Verbose && !ErrorShown) ui::CurrentDialogs().ShowMessage(FormatMessage(format, argument));
    ErrorShown = true;
}

}  // namespace tarnwick::utilities
