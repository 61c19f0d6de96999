/*
 * Implements the system interface with direct Win32 calls: local time, yielding, the program's
 * path, token privileges, shutdown, environment expansion and ANSI-to-OEM conversion. The methods
 * share no state. Failures come back as an empty string, false, the input unchanged or an empty
 * optional, never as exceptions.
 */
#include "platform/win32/WinApi.h"

#include "platform/win32/Win32Backend.h"

namespace tarnwick::platform::win32 {

namespace {

class Win32System : public System {
public:
    LocalTime Now() override {
        SYSTEMTIME now;
        GetLocalTime(&now);
        // The milliseconds and weekday of SYSTEMTIME are dropped.
        return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    }

    void YieldProcessor() override { Sleep(0); }

    std::string ProgramPath() override {
        // A path longer than the buffer comes back cut short: the buffer grows until it fits.
        std::string path(MAX_PATH, '\0');
        for (;;) {
            const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
            if (length == 0) return {};
            // A length equal to the buffer means the path was cut; the buffer grows 260, 520, … up
            // to 33280, and a path cut even there gives "".
            if (length < path.size()) return path.substr(0, length);
            if (path.size() >= 32768) return {};
            path.resize(path.size() * 2);
        }
    }

    bool SetPrivilege(const std::string& name, bool enable) override {
        HANDLE rawToken = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &rawToken)) return false;
        UniqueHandle token(rawToken);
        TOKEN_PRIVILEGES privileges = {};
        privileges.PrivilegeCount = 1;
        // An unknown privilege name fails here, before the token is touched.
        if (!LookupPrivilegeValueA(nullptr, name.c_str(), &privileges.Privileges[0].Luid)) return false;
        privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
        TOKEN_PRIVILEGES previous = {};
        DWORD length = 0;
        return AdjustTokenPrivileges(token.get(), FALSE, &privileges, sizeof privileges, &previous, &length) != 0;
    }

    // The reason code passed is always zero.
    bool ExitWindowsEx(uint32_t flags) override { return ::ExitWindowsEx(flags, 0) != 0; }

    std::string ExpandEnvironment(const std::string& text) override {
        // With no buffer, the call returns the size needed including the terminator; a failure
        // returns the text unexpanded.
        const DWORD size = ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
        if (size == 0) return text;
        std::string expanded(size, '\0');
        if (ExpandEnvironmentStringsA(text.c_str(), expanded.data(), size) == 0) return text;
        // Cut at the first zero, dropping the terminator.
        expanded.resize(expanded.find('\0'));
        return expanded;
    }

    // Goes through UTF-16. An empty input returns an empty string, not nullopt. An ANSI byte that
    // does not map, or a character the OEM page cannot hold exactly, gives nullopt;
    // WC_NO_BEST_FIT_CHARS stops a look-alike from being put in its place.
    std::optional<std::string> AnsiToOem(const std::string& text) override {
        if (text.empty()) return text;
        const int count = static_cast<int>(text.size());
        const int wide = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), count, nullptr, 0);
        if (wide <= 0) return std::nullopt;
        std::wstring unicode(static_cast<size_t>(wide), L'\0');
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), count, unicode.data(), wide);
        BOOL lossy = FALSE;
        const int bytes = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, unicode.data(), wide, nullptr, 0, nullptr, &lossy);
        if (bytes <= 0 || lossy) return std::nullopt;
        std::string oem(static_cast<size_t>(bytes), '\0');
        // The lossy flag is checked again after the real conversion.
        WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, unicode.data(), wide, oem.data(), bytes, nullptr, &lossy);
        if (lossy) return std::nullopt;
        return oem;
    }
};

}  // namespace

std::unique_ptr<System> MakeSystem() { return std::make_unique<Win32System>(); }

}  // namespace tarnwick::platform::win32
