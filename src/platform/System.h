// Process-wide system services: the clock, yielding the processor, privileges and ending
// Windows.
#pragma once

#include <cstdint>
#include <string>

namespace tarnwick::platform {

struct LocalTime {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

inline constexpr uint32_t kEwxLogoff = 0x0;
inline constexpr uint32_t kEwxShutdown = 0x1;
inline constexpr uint32_t kEwxReboot = 0x2;

class System {
public:
    virtual ~System() = default;
    virtual LocalTime Now() = 0;
    // A zero-length sleep: lets other programs run during long work.
    virtual void YieldProcessor() = 0;
    // Enables or disables a privilege of the process's access token; true when accepted.
    virtual bool SetPrivilege(const std::string& name, bool enable) = 0;
    // ExitWindowsEx: true when the request was accepted. The host backend records it.
    virtual bool ExitWindowsEx(uint32_t flags) = 0;
};

}  // namespace tarnwick::platform
