// Process-wide system services: the clock, yielding the processor, privileges and ending
// Windows.
#pragma once

#include <cstdint>
#include <optional>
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
    // The full path of the running program (GetModuleFileNameA); empty where it is not
    // known. Setup takes its folder as the install media when the current folder holds
    // none.
    virtual std::string ProgramPath() = 0;
    // %NAME% references of the process's environment replaced by their values (registry
    // values of type REG_EXPAND_SZ hold them); the text as it stands where there is no
    // environment to ask.
    virtual std::string ExpandEnvironment(const std::string& text) { return text; }
    // Text of the ANSI code page in the OEM code page, which the command interpreter reads
    // batch files in; nullopt when a character has no OEM form. Plain ASCII is the same in
    // both.
    virtual std::optional<std::string> AnsiToOem(const std::string& text) {
        for (char c : text)
            if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
        return text;
    }
};

}  // namespace tarnwick::platform
