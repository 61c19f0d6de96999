#include "install/InstallDirectory.h"

#include "install/ProtectedFolders.h"
#include "install/UninstallLog.h"
#include "platform/Exceptions.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/InstallPlan.h"
#include "utilities/TreeRemoval.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::install {

namespace {

// The longest folder path that leaves room for the files below it (MAX_PATH less the
// "\setup.exe" and the zero that every installation directory must also hold).
constexpr size_t kLongestDirectory = 259 - 12;

// A character that no file or folder name may hold, after the drive's colon.
bool HoldsInvalidCharacter(const std::string& dir) {
    // From the third character: the drive's colon or a network path's second backslash
    // comes before.
    for (size_t i = 2; i < dir.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(dir[i]);
        if (c < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') return true;
    }
    return false;
}

}  // namespace

std::string InstallDirectoryRefusal(const std::string& dir, const std::string& title) {
    // The checks below compare the folder with many folders of the machine.
    const ShortFormMemo memo;
    if (!IsFullPath(dir))
        return FormatMessage("\"%s\" is not a full folder path. Please choose a folder such as "
                             "C:\\Program Files\\Application.",
                             dir);
    const auto normal = NormalPath(dir);
    if (HoldsInvalidCharacter(normal))
        return FormatMessage("\"%s\" holds a character that folder names cannot hold (: * ? \" < > |). "
                             "Please choose another folder.",
                             dir);
    if (normal.empty() || normal.size() > kLongestDirectory)
        return FormatMessage("The folder name is longer than Windows allows (%s characters at most). "
                             "Please choose a shorter one.",
                             std::to_string(kLongestDirectory));
    const auto full = WithTrailingBackslash(normal);
    if (IsRootFolder(full))
        return FormatMessage("The installation directory cannot be the root of the drive %s. "
                             "Please choose a folder below it.",
                             full);
    if (SameFolder(full, utilities::WindowsDir()))
        return FormatMessage("The installation directory cannot be the Windows directory %s. "
                             "Please choose a folder of its own.",
                             full);
    if (SameFolder(full, startup::WindowsDrive() + "Program Files"))
        return FormatMessage("The installation directory cannot be the Program Files folder %s itself. "
                             "Please choose a folder below it.",
                             full);
    const auto kept = ProtectedFolders::OfThisMachine().ProtectedWithin(full);
    if (kept.empty()) {
        // Installing here would replace the other installation's log, and with it its uninstall.
        const auto other = UninstallLog::InDirectory(full).ReadTitle();
        if (!other.empty() && other != title)
            return FormatMessage("The folder %s holds the installation of \"", full) + other +
                   "\". Please choose a folder of its own.";
        return {};
    }
    if (SameFolder(kept, full))
        return FormatMessage("The installation directory cannot be %s: Windows, other programs or the user keep "
                             "their own files there. Please choose a folder of its own, such as "
                             "C:\\Program Files\\Application.",
                             normal);
    return "The installation directory cannot be " + normal + ": it holds " + WithoutTrailingBackslash(kept) +
           ", where Windows, other programs or the user keep their own files. Please choose a folder of its own.";
}

}  // namespace tarnwick::install
