// The folders of Windows and of the user that no installation owns: the installation
// directory may not be one of them or hold one, and no uninstall empties or removes them,
// whatever its log says. The destination page and every pass of the uninstall ask this one
// set, on paths brought into one normalised form first, so that no other spelling of a
// folder (short names, "." and "..", trailing dots, forward slashes, "\\?\", a drive's
// administrative share) slips past it.
#pragma once

#include <string>
#include <vector>

namespace tarnwick::install {

// The path as Windows resolves it: absolute (against the current directory when it is
// not), backslashes only, "." and ".." resolved by their text, trailing dots and blanks of
// every name dropped, "\\?\" and "\\.\" taken off, "\\host\C$\..." turned into "C:\...".
// No final backslash except for a drive root ("C:\"). Empty when the path names nothing
// (no drive, too long, empty).
std::string NormalPath(const std::string& path);

// The path starts with a drive letter and a backslash, or is a network path: a full path
// that no current directory changes.
bool IsFullPath(const std::string& path);

// The folder above folder (ending in "\"), cut at its last backslash only (a colon inside a
// name is part of the name); empty at a root or for a name without a folder. Always shorter
// than folder, so that a walk up ends.
std::string ParentFolder(const std::string& folder);

// The root of a drive or of a network share ("C:\", "\\server\share"), in any spelling.
bool IsRootFolder(const std::string& path);

// The spellings a path is compared by: its normal form and its short (8.3) form (taken as
// far as the path exists), both in lower case. Empty when the path names nothing.
std::vector<std::string> PathForms(const std::string& path);

// While one lives, PathForms remembers the short form of each folder on the way to the
// paths it is asked for, and looks up only the last name of a path in a folder it has met:
// a short form otherwise costs a directory look-up for every name of the path, and a run
// asks for the forms of hundreds of paths in the same few folders. A folder is remembered
// only once a path below it was found, and stays remembered while the memo lives; so a
// memo lives no longer than a stretch of work that makes or removes folders but never
// makes one again under a removed folder's name (one install run, one uninstall run, one
// look at the machine's folders). Memos do not nest: one made while another lives leaves
// the outer one at work. For one thread.
class ShortFormMemo {
public:
    ShortFormMemo();
    ~ShortFormMemo();
    ShortFormMemo(const ShortFormMemo&) = delete;
    ShortFormMemo& operator=(const ShortFormMemo&) = delete;

private:
    bool outer_ = false;
};

// The same comparisons on forms that PathForms gave (for many comparisons against the same
// folders).
bool SameForms(const std::vector<std::string>& a, const std::vector<std::string>& b);
bool FormsWithin(const std::vector<std::string>& inner, const std::vector<std::string>& outer);

// The two paths name the same file or folder.
bool SamePath(const std::string& a, const std::string& b);
// inner lies below outer (not equal to it).
bool PathWithin(const std::string& inner, const std::string& outer);
bool SameFolder(const std::string& a, const std::string& b);
bool FolderWithin(const std::string& inner, const std::string& outer);

class ProtectedFolders {
public:
    // The folders of this machine as the platform and the registry report them now: the
    // Windows directory and the folders Windows keeps in it, both Program Files folders and
    // their Common Files, every shell folder that the registry names (the user's and all
    // users') and their usual places, the user's profile and documents.
    static ProtectedFolders OfThisMachine();
    // Exactly these folders (each with or without a final backslash); drive roots are
    // always protected.
    explicit ProtectedFolders(const std::vector<std::string>& folders);

    // The folder is a drive root (or a share's root) or one of the protected folders.
    bool IsProtected(const std::string& folder) const;
    // The same for a folder given by its PathForms.
    bool IsProtected(const std::vector<std::string>& forms) const;
    // The folder is protected or holds a protected folder somewhere below it: removing it
    // as a tree would take that folder with it. Empty when not; otherwise the protected
    // folder concerned, as the set holds it.
    std::string ProtectedWithin(const std::string& folder) const;
    bool HoldsProtected(const std::string& folder) const { return !ProtectedWithin(folder).empty(); }

private:
    struct Entry {
        std::string Folder;               // as it was named, for messages
        std::vector<std::string> Forms;   // PathForms of it
    };
    std::vector<Entry> entries_;
};

}  // namespace tarnwick::install
