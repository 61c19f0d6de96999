#include "install/InstallDirectory.h"

#include "platform/Exceptions.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/InstallPlan.h"
#include "utilities/MPDelTreeU.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::install {

namespace {

bool IsFullPath(const std::string& dir) {
    const bool drive = dir.size() >= 3 && ((dir[0] >= 'A' && dir[0] <= 'Z') || (dir[0] >= 'a' && dir[0] <= 'z')) &&
                       dir[1] == ':' && dir[2] == '\\';
    const bool share = dir.size() > 2 && dir[0] == '\\' && dir[1] == '\\';
    return drive || share;
}

}  // namespace

std::string InstallDirectoryRefusal(const std::string& dir) {
    if (!IsFullPath(dir))
        return FormatMessage("\"%s\" is not a full folder path. Please choose a folder such as "
                             "C:\\Program Files\\Application.",
                             dir);
    auto full = platform::Files().GetFullPathName(dir);
    if (full.empty()) full = dir;
    full = WithTrailingBackslash(full);
    if (utilities::IsDriveRoot(full))
        return FormatMessage("The installation directory cannot be the root of the drive %s. "
                             "Please choose a folder below it.",
                             full);
    if (SameFileName(full, utilities::WindowsDir() + "\\"))
        return FormatMessage("The installation directory cannot be the Windows directory %s. "
                             "Please choose a folder of its own.",
                             full);
    if (SameFileName(full, startup::WindowsDrive() + "Program Files\\"))
        return FormatMessage("The installation directory cannot be the Program Files folder %s itself. "
                             "Please choose a folder below it.",
                             full);
    return {};
}

}  // namespace tarnwick::install
