// Which folders the user may choose as the installation directory. The uninstaller removes
// the installation directory with everything in it, so it must be a folder of its own, not
// a drive, the Windows directory or the Program Files folder itself.
#pragma once

#include <string>

namespace tarnwick::install {

// Empty when dir may be the installation directory; otherwise the message that tells the
// user why not and what to choose instead. Letter case, a final backslash and "." or ".."
// parts do not matter.
std::string InstallDirectoryRefusal(const std::string& dir);

}  // namespace tarnwick::install
