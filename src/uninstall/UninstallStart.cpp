#include "uninstall/UninstallStart.h"

#include <exception>

#include "install/UninstallLog.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/RunMode.h"
#include "uninstall/ProtectedFolders.h"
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

}  // namespace

std::string RegisteredUninstallCommand(const std::string& title) {
    try {
        auto key = platform::Reg().OpenKey(platform::RootKey::LocalMachine, startup::kUninstallKey + title, false);
        return key ? key->ReadString(startup::kUninstallStringValue) : std::string();
    } catch (const std::exception&) {
        return {};  // a value of another type holds no command
    }
}

UninstallTarget FindInstallation(const startup::CommandLine& args) {
    UninstallTarget target;
    auto title = startup::JoinArguments(args);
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
    if (logHere && !SameFolder(directory, startDir)) directory = startDir;

    target.Title = title;
    target.StartDir = startDir;
    target.WorkDir = directory;
    startup::WorkDir = directory;
    return target;
}

UninstallStart StartUninstallMode(const startup::CommandLine& args) {
    UninstallStart start;
    start.Target = FindInstallation(args);
    start.TextInfo1 = start.Target.Title;
    if (start.TextInfo1.empty()) {
        start.TextInfo1 = kNoUninstallInformation;
        return start;
    }
    start.RemoveOffered = true;
    start.ScriptPath = WriteSelfRemovalScript(start.Target.WorkDir);
    return start;
}

}  // namespace tarnwick::uninstall
