// System services of the virtual Windows: the local clock, and privileges and restart
// requests written to <root>/restart.log instead of being carried out.
#include <iconv.h>
#include <sched.h>

#include <cstdio>
#include <ctime>

#include "platform/host/HostBackend.h"
#include "platform/host/WinPath.h"

namespace tarnwick::platform::host {

namespace {

// The privilege names a Windows system knows (LookupPrivilegeValue fails for others).
constexpr const char* kPrivileges[] = {
    "SeAssignPrimaryTokenPrivilege", "SeAuditPrivilege", "SeBackupPrivilege", "SeChangeNotifyPrivilege",
    "SeCreateGlobalPrivilege", "SeCreatePagefilePrivilege", "SeCreatePermanentPrivilege",
    "SeCreateSymbolicLinkPrivilege", "SeCreateTokenPrivilege", "SeDebugPrivilege", "SeEnableDelegationPrivilege",
    "SeImpersonatePrivilege", "SeIncreaseBasePriorityPrivilege", "SeIncreaseQuotaPrivilege",
    "SeIncreaseWorkingSetPrivilege", "SeLoadDriverPrivilege", "SeLockMemoryPrivilege", "SeMachineAccountPrivilege",
    "SeManageVolumePrivilege", "SeProfileSingleProcessPrivilege", "SeRelabelPrivilege",
    "SeRemoteShutdownPrivilege", "SeRestorePrivilege", "SeSecurityPrivilege", "SeShutdownPrivilege",
    "SeSyncAgentPrivilege", "SeSystemEnvironmentPrivilege", "SeSystemProfilePrivilege", "SeSystemtimePrivilege",
    "SeTakeOwnershipPrivilege", "SeTcbPrivilege", "SeTimeZonePrivilege", "SeTrustedCredManAccessPrivilege",
    "SeUndockPrivilege"};

class HostSystem : public System {
public:
    HostSystem(stdfs::path log, const HostRefusals& refusals, const std::string& programPath)
        : log_(std::move(log)), refusals_(refusals), programPath_(programPath) {}

    LocalTime Now() override {
        const time_t now = time(nullptr);
        struct tm local {};
        localtime_r(&now, &local);
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    }

    void YieldProcessor() override { sched_yield(); }

    // The program of the virtual Windows is the one its front end names (SetHostProgramPath).
    std::string ProgramPath() override { return programPath_; }

    bool SetPrivilege(const std::string& name, bool enable) override {
        if (refusals_.Privileges) return false;
        bool known = false;
        for (const char* privilege : kPrivileges) known = known || EqualNames(name, privilege);
        if (!known) return false;
        return AppendLogLine(log_, "SetPrivilege " + name + (enable ? " enable" : " disable"));
    }

    bool ExitWindowsEx(uint32_t flags) override {
        if (refusals_.ExitWindows) return false;
        char line[40];
        std::snprintf(line, sizeof line, "ExitWindowsEx 0x%08X", static_cast<unsigned>(flags));
        return AppendLogLine(log_, line);
    }

    // The virtual Windows speaks code page 1252 and, as an English Windows does, OEM code
    // page 437 to the command interpreter.
    std::optional<std::string> AnsiToOem(const std::string& text) override {
        const std::string utf8 = NameToHost(text);
        iconv_t convert = iconv_open("CP437", "UTF-8");
        if (convert == reinterpret_cast<iconv_t>(-1)) return System::AnsiToOem(text);
        std::string out(utf8.size() + 1, '\0');
        char* in = const_cast<char*>(utf8.data());
        size_t inLeft = utf8.size();
        char* to = out.data();
        size_t outLeft = out.size();
        const size_t result = iconv(convert, &in, &inLeft, &to, &outLeft);
        iconv_close(convert);
        if (result == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    stdfs::path log_;
    const HostRefusals& refusals_;
    const std::string& programPath_;
};

}  // namespace

std::unique_ptr<System> MakeHostSystem(const stdfs::path& restartLog, const HostRefusals& refusals,
                                       const std::string& programPath) {
    return std::make_unique<HostSystem>(restartLog, refusals, programPath);
}

}  // namespace tarnwick::platform::host
