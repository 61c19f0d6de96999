#include "platform/win32/WinApi.h"

#include "platform/win32/Win32Backend.h"

namespace tarnwick::platform::win32 {

namespace {

class Win32System : public System {
public:
    LocalTime Now() override {
        SYSTEMTIME now;
        GetLocalTime(&now);
        return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    }

    void YieldProcessor() override { Sleep(0); }

    bool SetPrivilege(const std::string& name, bool enable) override {
        HANDLE rawToken = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &rawToken)) return false;
        UniqueHandle token(rawToken);
        TOKEN_PRIVILEGES privileges = {};
        privileges.PrivilegeCount = 1;
        if (!LookupPrivilegeValueA(nullptr, name.c_str(), &privileges.Privileges[0].Luid)) return false;
        privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
        TOKEN_PRIVILEGES previous = {};
        DWORD length = 0;
        return AdjustTokenPrivileges(token.get(), FALSE, &privileges, sizeof privileges, &previous, &length) != 0;
    }

    bool ExitWindowsEx(uint32_t flags) override { return ::ExitWindowsEx(flags, 0) != 0; }
};

}  // namespace

std::unique_ptr<System> MakeSystem() { return std::make_unique<Win32System>(); }

}  // namespace tarnwick::platform::win32
