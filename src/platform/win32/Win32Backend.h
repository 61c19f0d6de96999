// The win32 backend: each service forwards to the Windows API and converts, nothing more.
#pragma once

#include <memory>

#include "platform/Platform.h"

namespace tarnwick::platform::win32 {

std::unique_ptr<FileSystem> MakeFileSystem();
std::unique_ptr<Profile> MakeProfile();
std::unique_ptr<Registry> MakeRegistry();
std::unique_ptr<Shell> MakeShell();
std::unique_ptr<System> MakeSystem();

// Called first thing by the program: libraries loaded by name are then looked up in
// System32 only, never in the program's or the current folder, where a download folder may
// hold a planted DLL. Uses SetDefaultDllDirectories where Windows has it (looked up at run
// time, so that older Windows still start the program); elsewhere it only takes the current
// folder out of the search. True when the search is limited to System32.
bool RestrictDllSearchToSystem32();

}  // namespace tarnwick::platform::win32
