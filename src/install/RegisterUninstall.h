// The uninstall registration: the key below HKEY_LOCAL_MACHINE that puts the installation
// into the Windows list of installed software, with the command that starts this setup
// program from the installation directory in uninstall mode:
//
//   HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\currentversion\uninstall\<title>
//     "DisplayName"     = <title>
//     "UninstallString" = "<installation directory>setup.exe" <title>
//
// The program path is quoted, since it normally holds blanks; the title follows as the
// arguments, which uninstall mode joins again to find this key.
#pragma once

#include <string>

#include "install/InstallPage.h"

namespace tarnwick::install {

inline constexpr const char* kDisplayNameValue = "DisplayName";

// The command registered for the installation directory (ending in "\") and title.
std::string UninstallCommand(const std::string& installDir, const std::string& title);

// Writes the registration for Main_Dir and title. When the key can neither be opened nor
// created nothing is written and the run goes on; an empty title (which would name the
// list's own key) is passed over with ReportSkipped. A value that cannot be set throws
// ERegistryException.
void RegisterUninstall(const std::string& title, InstallPage& page);

}  // namespace tarnwick::install
