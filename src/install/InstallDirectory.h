// Which folders the user may choose as the installation directory: a folder of its own, not
// a drive, a folder of Windows or of the user (the protected set) or one that holds such a
// folder, and not the folder of another installation.
#pragma once

#include <string>

namespace tarnwick::install {

// Empty when dir may be the installation directory of the installation called title;
// otherwise the message that tells the user why not and what to choose instead. Letter
// case, a final backslash, "." or ".." parts and other spellings of a folder do not
// matter. A folder whose uninstall log names another title belongs to that installation.
std::string InstallDirectoryRefusal(const std::string& dir, const std::string& title);

}  // namespace tarnwick::install
