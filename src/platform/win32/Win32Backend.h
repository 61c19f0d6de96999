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

}  // namespace tarnwick::platform::win32
