// Placeholder until shortcut files land: nothing is written or started.
#include "platform/host/HostBackend.h"

namespace tarnwick::platform::host {

namespace {
class HostShell : public Shell {
public:
    bool SaveShellLink(const std::string&, const ShellLink&) override { return false; }
    int SysIconIndex(const std::string&) override { return -1; }
    intptr_t ShellExecute(const std::string&, const std::string&, const std::string&, const std::string&,
                          int) override {
        return 0;
    }
    bool RunProcess(const std::string&, uint16_t, bool) override { return false; }
};
}  // namespace

std::unique_ptr<Shell> MakeHostShell(HostFileSystem&, const stdfs::path&) { return std::make_unique<HostShell>(); }

}  // namespace tarnwick::platform::host
