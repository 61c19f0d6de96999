#include "startup/RunMode.h"

#include <exception>
#include <string>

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

std::string RegistrationNamed(const std::string& arguments) {
    if (arguments.empty()) return {};
    try {
        auto& registry = platform::Reg();
        if (registry.KeyExists(platform::RootKey::LocalMachine, kUninstallKey + arguments)) return arguments;
        const auto wanted = LowerCaseAscii(TitleForMatching(arguments));
        if (wanted.empty()) return {};
        // Two titles that differ only in blanks, quotes or letter case name no installation:
        // guessing between them could start the uninstall of the other program.
        const std::string list(kUninstallKey, std::char_traits<char>::length(kUninstallKey) - 1);
        std::string found;
        for (const auto& name : registry.SubKeyNames(platform::RootKey::LocalMachine, list)) {
            if (LowerCaseAscii(TitleForMatching(name)) != wanted) continue;
            if (!found.empty()) return {};
            found = name;
        }
        return found;
    } catch (const std::exception&) {
        // A registry that cannot be read names no installation.
    }
    return {};
}

void EnterUninstallFolder(const StartCommand& command) {
    if (command.Registration.empty()) return;
    std::string uninstallCommand;
    if (auto key = platform::Reg().OpenKey(platform::RootKey::LocalMachine, kUninstallKey + command.Registration, false))
        uninstallCommand = key->ReadString(kUninstallStringValue);
    const auto folder = FolderOfUninstallCommand(uninstallCommand);
    if (!folder.empty()) platform::Files().SetCurrentDirectory(folder);
}

bool DecideRunMode(const StartCommand& command) {
    ApplicationTitle = kInstallTitle;
    UninstallMode = false;
    EnterUninstallFolder(command);
    const auto log = WithTrailingBackslash(platform::Files().GetCurrentDirectory()) + kUninstallLogName;
    if (utilities::FileHasAttr(log, 0) && !utilities::FileHasAttr(log, platform::faDirectory)) {
        UninstallMode = true;
        ApplicationTitle = kUninstallTitle;
    }
    return UninstallMode;
}

}  // namespace tarnwick::startup
