// TWinReboot: ends Windows (restart, shut down or log off, as the flags say) after giving
// the process the shutdown privilege that the NT family demands. Nothing is raised and
// nothing is shown; the results tell whether the platform accepted.
#pragma once

#include <cstdint>
#include <string>

namespace tarnwick::utilities {

inline constexpr const char* kShutdownPrivilege = "SeShutdownPrivilege";

class TWinReboot {
public:
    // Enables or disables the named privilege of the process's access token; true when the
    // platform accepted the change.
    bool SetPrivilege(const std::string& Name, bool Enable);
    // Holds the shutdown privilege around ExitWindowsEx(Flags); true when the request was
    // accepted. The privilege is disabled again in every case. The shutdown itself runs
    // after this returns.
    bool ExitWindows(uint32_t Flags);
};

}  // namespace tarnwick::utilities
