// What an uninstall may take, decided in one place. The log says what the installation
// created (its folders and registry keys) apart from what it only wrote into; every pass of
// the uninstall run asks here before it deletes or removes anything:
//
//   "*.*" of a folder      only a folder the installation created, not protected, not
//                          reached through a link, not another installation's folder
//   one file               only in the installation's folders, below the Windows folder
//                          (asked about), a shortcut in a shortcut folder, or a counted
//                          shared file; a counted file stays while others count it
//   an empty folder        only one the installation created or one below it (the
//                          application made it there), or a group below a shortcut
//                          folder; never a protected one or one that was there before
//
// A log key that no install run could have written (a relative path, a wildcard other than
// "*.*", a place outside all of these) is kept and reported as a damaged log entry.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "install/ProtectedFolders.h"
#include "install/UninstallLog.h"

namespace tarnwick::uninstall {

enum class TVerdict {
    vdDelete = 1,   // delete without a question
    vdAsk = 2,      // a file that Windows may use: ask first
    vdKeep = 3,     // kept on purpose (Why says which rule)
    vdDamaged = 4,  // kept: the log key cannot come from an install run
};

struct Decision {
    TVerdict Verdict = TVerdict::vdKeep;
    std::string Why;
};

class Ownership {
public:
    // The rules for the installation in installDir (ending in "\") with this log.
    Ownership(const install::UninstallLog& log, const std::string& installDir);
    // The same with the protected folders given (tests).
    Ownership(const install::UninstallLog& log, const std::string& installDir, install::ProtectedFolders folders);

    // A "Files" key ending in "*.*": may every file directly in folder go?
    Decision ForAllFilesOf(const std::string& folder) const;
    // A "Files" key naming one file. Lowers the count of a counted shared file (once per
    // call), so call it once per key.
    Decision ForFile(const std::string& file) const;
    // A folder to remove when it is empty ("Folder" keys, the folders of "Files" keys, the
    // folders the installation created).
    Decision ForEmptyFolder(const std::string& folder) const;

    // The installation directory is protected or holds a protected folder: nothing in it is
    // touched, and its registration stays. Why says which folder.
    std::string InstallDirSpared() const;
    // The installation created its directory, so it goes as a tree (of what the log knows).
    bool CreatedInstallDir() const;
    // The folder is one the installation created.
    bool Created(const std::string& folder) const;
    // Some name on the way to path (the path itself included) is a link or junction.
    static bool ThroughLink(const std::string& path);
    // The folder holds another installation's log.
    bool HoldsOtherInstallation(const std::string& folder) const;
    // The folders the installation created, deepest first.
    std::vector<std::string> CreatedFoldersDeepestFirst() const;

    const install::ProtectedFolders& Protected() const { return protected_; }

private:
    // A path with the forms it is compared by, worked out once for the whole run.
    struct Place {
        std::string Path;
        std::vector<std::string> Forms;
    };
    using Forms = std::vector<std::string>;
    static Place PlaceOf(const std::string& path);

    // At or below the installation directory (unless it is spared) or a created folder.
    bool InInstallation(const Forms& path) const;
    // Below a created folder (made there later by the application, say).
    bool WithinCreated(const Forms& path) const;
    bool Created(const Forms& folder) const;
    bool InShortcutFolder(const Forms& path) const;
    bool BelowWindows(const Forms& path) const;
    bool InSparedInstallDir(const Forms& path) const;
    bool NestedInstallation(const std::string& folder) const;
    // PathForms of a path, asked of the file system once per spelling for the whole run: a
    // short form takes a directory look-up per name on the way, and the passes ask about the
    // same folders again and again. A folder removed on the way keeps the forms it had.
    const Forms& FormsOf(const std::string& path) const;

    // What a folder's files are decided by, worked out once per folder for the run.
    struct FolderFacts {
        Forms Spellings;              // PathForms of the folder
        bool Spared = false;          // in a spared installation directory
        bool Ours = false;            // InInstallation
        bool BelowWindows = false;    // at or below the Windows folder
        bool ShortcutFolder = false;  // at or below a shortcut folder
        bool ThroughLink = false;
        bool Nested = false;          // in another installation nested in this one
    };
    const FolderFacts& FactsOf(const std::string& folder) const;

    Place installDir_;
    Place windows_;
    install::ProtectedFolders protected_;
    std::string spared_;                 // InstallDirSpared()
    std::vector<Place> created_;         // with a final backslash
    std::vector<Place> shortcutFolders_;
    std::vector<Place> sharedFiles_;
    mutable std::map<std::string, FolderFacts> folders_;  // by folder, lower case
    mutable std::map<std::string, Forms> forms_;          // FormsOf, by path as asked
};

// A shortcut file, told by its extension.
bool IsShortcutFile(const std::string& path);

}  // namespace tarnwick::uninstall
