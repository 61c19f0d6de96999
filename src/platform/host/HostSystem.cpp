// System services of the virtual Windows: the local clock, and privileges and restart
// requests written to <root>/restart.log instead of being carried out.
#include <sched.h>

#include <cstdio>
#include <ctime>

#include "platform/host/HostBackend.h"

namespace tarnwick::platform::host {

namespace {

class HostSystem : public System {
public:
    explicit HostSystem(stdfs::path log) : log_(std::move(log)) {}

    LocalTime Now() override {
        const time_t now = time(nullptr);
        struct tm local {};
        localtime_r(&now, &local);
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    }

    void YieldProcessor() override { sched_yield(); }

    bool SetPrivilege(const std::string& name, bool enable) override {
        return AppendLogLine(log_, "SetPrivilege " + name + (enable ? " enable" : " disable"));
    }

    bool ExitWindowsEx(uint32_t flags) override {
        char line[40];
        std::snprintf(line, sizeof line, "ExitWindowsEx 0x%08X", static_cast<unsigned>(flags));
        return AppendLogLine(log_, line);
    }

private:
    stdfs::path log_;
};

}  // namespace

std::unique_ptr<System> MakeHostSystem(const stdfs::path& restartLog) {
    return std::make_unique<HostSystem>(restartLog);
}

}  // namespace tarnwick::platform::host
