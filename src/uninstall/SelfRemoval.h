// The self-removal script: a batch file in the Windows temporary folder that deletes the
// setup program and the emptied installation directory once the program has ended (the
// running program cannot delete its own file). Written when uninstall mode starts, started
// hidden when the wizard goes away after an uninstall run.
//
//   Rem Goto Drive of Installed Files.
//   C:                            drive of the installation directory's short form
//   cd\                          the root of that drive
//   if not exist "PROGRA~1\" exit
//   cd "PROGRA~1"                 one pair of lines per folder, from the root down
//   if not exist "VIEWER\" exit
//   cd "VIEWER"
//   del "setup.exe"
//   cd..
//   rd "VIEWER"
//   cd..                          and for each parent the installation created, nearest
//   rd "APPS"                     first: removed when the removal has left it empty
//   exit
//
// Every name is quoted, and "%" doubled, so that characters such as & ^ ( ) % in a folder
// name stay part of the name and never run as a command. A folder that is not there ends
// the script before it is entered, so that the script never deletes a setup.exe or
// removes a folder elsewhere (the command interpreter of Wine runs the second command of
// "cd x || exit" whatever the first did, so the test comes first). The command interpreter
// reads a batch file in the OEM code page, so the script is written in it; a name that the
// OEM code page cannot spell makes the script end at once (nothing is deleted).
#pragma once

#include <string>
#include <vector>

namespace tarnwick::uninstall {

inline constexpr const char* kSelfRemovalScriptName = "twk2000.bat";

// W\Temp\twk2000.bat with W the Windows directory.
std::string SelfRemovalScriptPath();

// The text in double quotes for a batch file, with every "%" written as "%%" (the command
// interpreter expands % in a batch file even inside quotes).
std::string BatchQuoted(const std::string& text);

// The script's lines for the installation directory installDir (ending in "\"), made from
// its short form. removedLevels: how many folders the script removes once they are empty:
// the directory itself (1) and the parents above it that the installation created; 0 for a
// directory that was there before the installation. A directory without a drive letter (a
// network path) cannot be entered by the script: its script only ends itself.
std::vector<std::string> SelfRemovalScriptLines(const std::string& installDir, size_t removedLevels = 1);

// Writes (replaces) the script with CR LF line ends, in the OEM code page, and returns its
// path. Throws EFCreateError when the file cannot be made and EWriteError when it cannot be
// written.
std::string WriteSelfRemovalScript(const std::string& installDir, size_t removedLevels = 1);

// The wizard's destruction in uninstall mode: opens the script written by this start
// (scriptPath, empty when none was written) hidden, without waiting, but only when the
// uninstall run has taken place and has not left the installation folder alone; otherwise
// the installation stays, and so does its setup program.
void StartSelfRemovalScript(const std::string& scriptPath, bool uninstallRan, bool folderSpared = false);

}  // namespace tarnwick::uninstall
