#include "utilities/WinReboot.h"

#include "platform/Platform.h"

namespace tarnwick::utilities {

bool TWinReboot::SetPrivilege(const std::string& Name, bool Enable) {
    return platform::Sys().SetPrivilege(Name, Enable);
}

bool TWinReboot::ExitWindows(uint32_t Flags) {
    // Systems without access tokens refuse the privilege; the request goes out all the same.
    SetPrivilege(kShutdownPrivilege, true);
    const bool accepted = platform::Sys().ExitWindowsEx(Flags);
    SetPrivilege(kShutdownPrivilege, false);
    return accepted;
}

}  // namespace tarnwick::utilities
