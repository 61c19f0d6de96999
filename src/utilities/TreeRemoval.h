// TMPDelTree: removes a folder with everything below it, files of every attribute and
// subfolders included. The caller sets Path and calls RemoveTree; the result tells whether
// the folder is gone. Nothing is raised; with Verbose the first error of a run is shown.
#pragma once

#include <functional>
#include <string>

#include "platform/FileSystem.h"

namespace tarnwick::utilities {

inline constexpr const char* kDelTreeNoDirectory = "The directory %s doesn't exist";
inline constexpr const char* kDelTreeCannotDeleteFile = "Cannot delete file %s";
inline constexpr const char* kDelTreeCannotDeleteDirectory = "Cannot delete directory %s";
inline constexpr const char* kDelTreeAborted = "DelTree aborted by user !";

// The attributes cleared before a file or folder of a tree is deleted; an entry without any
// of them is deleted as it is (clearing costs an open and a close of its own).
inline constexpr uint32_t kClearedBeforeDeletion = platform::faReadOnly | platform::faHidden | platform::faSysFile;

class TMPDelTree;

// Called before each file is deleted, with the file's full path and its directory entry.
// Setting Cancel stops the whole run: nothing more is deleted anywhere in the tree.
using TMPDelTreeEvent = std::function<void(TMPDelTree& Sender, const std::string& FileName,
                                           const platform::SearchRec& SearchRec, bool& Cancel)>;

class TMPDelTree {
public:
    // The folder to remove; RemoveTree stores it back without a trailing backslash.
    std::string Path = "<..>";
    // Show the first error of a run in a message box.
    bool Verbose = false;
    TMPDelTreeEvent OnProcessFile;

    // Removes the folder Path. True when Path named no existing folder or the folder is gone
    // completely; false when anything was left, the run was cancelled, or Path names a
    // drive root, which is never touched ("Cannot delete directory %s").
    //
    // The current folder is first moved to its parent; when it still lies inside the tree,
    // it moves to the tree's parent, so that it does not hold the tree.
    bool RemoveTree();

private:
    // attributes: the folder's, as its parent's listing gave them.
    bool RemoveFolder(const std::string& Dir, uint32_t attributes);
    void ReportError(const char* format, const std::string& argument = {});
    void LeaveTree();

    bool ErrorShown = false;
    bool cancelled_ = false;
};

// True when path names the root of a drive or network share ("C:\", "C:", "\",
// "\\server\share"), also by way of "." and "..". Such a folder is never removed as a tree.
bool IsDriveRoot(const std::string& path);

}  // namespace tarnwick::utilities
