// The program entry's first steps: the application title, following an uninstall
// registration named on the command line to its installation directory, and the one-time
// decision between install and uninstall mode.
#pragma once

#include <string>

#include "startup/Workspace.h"

namespace tarnwick::startup {

// The registry key (below HKEY_LOCAL_MACHINE) under which an installation registers its
// uninstall command; the installation's title follows.
inline constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\currentversion\\uninstall\\";
inline constexpr const char* kUninstallStringValue = "UninstallString";
// The uninstall log; its presence in the current directory means uninstall mode.
inline constexpr const char* kUninstallLogName = "uninstaller.cfg";

// The folder of an uninstall command, up to and including its last "\" or ":": of the
// quoted program path when the command begins with a quotation mark
// ("C:\Program Files\Viewer\setup.exe" Viewer 1.0), else of the whole command
// (C:\Program Files\Viewer\setup.exe Viewer 1.0). Empty when it holds neither.
std::string FolderOfUninstallCommand(const std::string& command);

// The name of the uninstall registration (the key below kUninstallKey) that arguments name:
// the key of exactly that name, else the first whose name matches them as titles match
// (TitleForMatching on both sides, letter case ignored). Empty when none does, or the
// arguments are empty.
std::string RegistrationNamed(const std::string& arguments);

// With a registration named on the command line, makes the folder of its "UninstallString"
// (FolderOfUninstallCommand) the current directory. A missing value, a value without
// folder, or a folder that cannot be entered leaves the current directory alone. A value
// that is not a string throws ERegistryException.
void EnterUninstallFolder(const StartCommand& command);

// Program entry up to the creation of the wizard: sets ApplicationTitle, clears
// UninstallMode, runs EnterUninstallFolder and then decides the mode by the uninstall log
// in the current directory. Returns UninstallMode.
bool DecideRunMode(const StartCommand& command);

}  // namespace tarnwick::startup
