#include "startup/RunMode.h"

#include "platform/Platform.h"
#include "platform/PathText.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::startup {

std::string FolderOfUninstallCommand(const std::string& command) {
    // The program path is quoted when the command was registered with blanks in it; the
    // title after it may hold backslashes of its own.
    std::string program = command;
    if (!program.empty() && program[0] == '"') {
        const auto close = program.find('"', 1);
        program = program.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    return FolderPart(program);
}

void EnterUninstallFolder(const CommandLine& args) {
    if (args.empty()) return;
    const auto title = JoinArguments(args);
    std::string command;
    if (auto key = platform::Reg().OpenKey(platform::RootKey::LocalMachine, kUninstallKey + title, false))
        command = key->ReadString(kUninstallStringValue);
    const auto folder = FolderOfUninstallCommand(command);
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
