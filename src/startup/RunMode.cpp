#include "startup/RunMode.h"

#include "platform/Platform.h"
#include "platform/PathText.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::startup {

void EnterUninstallFolder(const CommandLine& args) {
    if (args.empty()) return;
    const auto title = JoinArguments(args);
    std::string command;
    if (auto key = platform::Reg().OpenKey(platform::RootKey::LocalMachine, kUninstallKey + title, false))
        command = key->ReadString(kUninstallStringValue);
    const auto folder = FolderPart(command);
    if (!folder.empty()) platform::Files().SetCurrentDirectory(folder);
}

bool DecideRunMode(const CommandLine& args) {
    ApplicationTitle = kInstallTitle;
    UninstallMode = false;
    EnterUninstallFolder(args);
    const auto log = WithTrailingBackslash(platform::Files().GetCurrentDirectory()) + kUninstallLogName;
    if (utilities::FileHasAttr(log, 0) && !utilities::FileHasAttr(log, platform::faDirectory)) {
        UninstallMode = true;
        ApplicationTitle = kUninstallTitle;
    }
    return UninstallMode;
}

}  // namespace tarnwick::startup
