// The program's arguments, taken from the command line as the process received it.
//
// The rule: arguments are separated by blanks and tabs; a double quote switches quoting on
// and off and is removed, and blanks inside quotes belong to the argument; a backslash is
// an ordinary character, never an escape. So
//
//   setup.exe "D:\setup files\"      gives   [D:\setup files\]
//   setup.exe My  App                gives   [My] [App]
//   setup.exe a"b c"d                gives   [ab cd]
//
// The first argument (the program's own name, quoted or not) is skipped. An argument that
// is empty once its quotes are removed ("") is dropped, so that it cannot add a blank to
// the joined arguments or name an empty folder.
#pragma once

#include <string>

#include "startup/Workspace.h"

namespace tarnwick::startup {

CommandLine SplitCommandLine(const std::string& commandLine);

}  // namespace tarnwick::startup
