// Placeholder until the REGEDIT4 registry file lands: no keys can be opened.
#include "platform/host/HostBackend.h"

namespace tarnwick::platform::host {

namespace {
class HostRegistry : public Registry {
public:
    std::unique_ptr<RegistryKey> OpenKey(RootKey, const std::string&, bool) override { return nullptr; }
    bool DeleteKey(RootKey, const std::string&) override { return false; }
    bool KeyExists(RootKey, const std::string&) override { return false; }
};
}  // namespace

std::unique_ptr<Registry> MakeHostRegistry(const stdfs::path&) { return std::make_unique<HostRegistry>(); }

}  // namespace tarnwick::platform::host
