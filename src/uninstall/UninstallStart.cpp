#include "uninstall/UninstallStart.h"

#include <algorithm>
#include <exception>

#include "install/UninstallLog.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/RunMode.h"
#include "install/ProtectedFolders.h"
#include "startup/SetupLog.h"
#include "uninstall/SelfRemoval.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::uninstall {

namespace {

bool LogExists(const std::string& directory) {
    const auto log = install::UninstallLog::InDirectory(directory).File();
    return utilities::FileHasAttr(log, 0) && !utilities::FileHasAttr(log, platform::faDirectory);
}

std::string TitleOfLog(const std::string& directory) {
    return install::UninstallLog::InDirectory(directory).ReadTitle();
}

// How many folders the script may remove once they are empty: the installation directory
// when the installation created it, and then each parent above it that it created too.
size_t RemovedLevels(const UninstallTarget& target) {
    const auto created = install::UninstallLog::InDirectory(target.StartDir).CreatedFolders();
    const auto made = [&](const std::string& folder) {
        return std::any_of(created.begin(), created.end(),
                           [&](const std::string& one) { return install::SameFolder(one, folder); });
    };
    size_t levels = 0;
    for (auto folder = target.WorkDir; folder.size() > 3 && made(folder); folder = install::ParentFolder(folder))
        ++levels;
    return levels;
}

}  // namespace

std::string RegisteredUninstallCommand(const std::string& title) {
    try {
        auto key = platform::Reg().OpenKey(platform::RootKey::LocalMachine, startup::kUninstallKey + title, false);
        return key ? key->ReadString(startup::kUninstallStringValue) : std::string();
    } catch (const std::exception&) {
        return {};  // a value of another type holds no command
    }
}

UninstallTarget FindInstallation(const startup::StartCommand& command) {
    UninstallTarget target;
    // The registration's own name is the title as installed, whatever became of its blanks
    // and quotes on the command line.
    auto title = command.Registration.empty() ? command.Arguments : command.Registration;
    const auto startDir = WithTrailingBackslash(platform::Files().GetCurrentDirectory());
    const bool logHere = LogExists(startDir);
    if (logHere) title = TitleOfLog(startDir);

    // The registration's folder, or where the program runs when there is none.
    std::string directory;
    if (!title.empty()) directory = startup::FolderOfUninstallCommand(RegisteredUninstallCommand(title));
    if (directory.empty()) directory = startDir;
    if (title.empty()) {
        directory = startDir;
        title = TitleOfLog(directory);
    }
    // The log that the run reads decides which installation goes.
    if (logHere && !install::SameFolder(directory, startDir)) directory = startDir;

    target.Title = title;
    target.StartDir = startDir;
    target.WorkDir = directory;
    startup::WorkDir = directory;
    return target;
}

UninstallStart StartUninstallMode(const startup::StartCommand& command) {
    UninstallStart start;
    start.Target = FindInstallation(command);
    start.TextInfo1 = start.Target.Title;
    if (start.TextInfo1.empty()) {
        start.TextInfo1 = kNoUninstallInformation;
        return start;
    }
    start.RemoveOffered = true;
    const auto& directory = start.Target.WorkDir;
    if (install::ProtectedFolders::OfThisMachine().HoldsProtected(directory)) {
        // The uninstall leaves such a folder alone, and so does the script: none is written.
        startup::LogAction("note", directory, "a folder of Windows or of the user: no self-removal script");
        return start;
    }
    start.ScriptPath = WriteSelfRemovalScript(directory, RemovedLevels(start.Target));
    return start;
}

}  // namespace tarnwick::uninstall
