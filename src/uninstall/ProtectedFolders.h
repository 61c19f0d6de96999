// Folders of Windows and of the user that an uninstall never empties or removes, whatever
// its log says: a drive root, the Windows directory with its System, System32 and Fonts
// folders, "Program Files" itself, and the user's shell folders (desktop, Start menu,
// Programs, Startup, Quick Launch). An installation directory chosen as one of them, or a
// damaged log naming one, must not take the system or the user's files with it.
#pragma once

#include <string>
#include <vector>

namespace tarnwick::uninstall {

class ProtectedFolders {
public:
    // The folders of the machine as the platform reports them now.
    static ProtectedFolders OfThisMachine();
    // Exactly these folders (each with or without a final backslash); drive roots are
    // always protected.
    explicit ProtectedFolders(std::vector<std::string> folders);

    // The folder is a drive root or one of the protected folders: no "*.*" mask is applied
    // to it and it is not removed even when empty.
    bool IsProtected(const std::string& folder) const;
    // Removing the folder as a tree would take a protected folder with it: it is one, or
    // it holds one somewhere below it.
    bool HoldsProtected(const std::string& folder) const;

private:
    // Each protected folder in the spellings it is compared by (see SameFolder).
    std::vector<std::vector<std::string>> forms_;
};

// The two paths name the same folder: letter case, a final backslash, "." and ".." and
// short (8.3) names make no difference.
bool SameFolder(const std::string& a, const std::string& b);
// inner lies below outer (not equal to it), by the same rules.
bool FolderWithin(const std::string& inner, const std::string& outer);

}  // namespace tarnwick::uninstall
