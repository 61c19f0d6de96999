/*
 * Bundles the five win32 services behind one Backend: each is made once when the backend is built
 * and owned by it, so the references the accessors hand out stay valid as long as the backend
 * lives.
 */
#include "platform/win32/Win32Backend.h"

namespace tarnwick::platform {

namespace win32 {
namespace {

class Win32Backend : public Backend {
public:
    FileSystem& Files() override { return *files_; }
    Profile& Profiles() override { return *profile_; }
    Registry& Reg() override { return *registry_; }
    Shell& ShellServices() override { return *shell_; }
    System& Sys() override { return *system_; }

private:
    std::unique_ptr<FileSystem> files_ = MakeFileSystem();
    std::unique_ptr<Profile> profile_ = MakeProfile();
    std::unique_ptr<Registry> registry_ = MakeRegistry();
    std::unique_ptr<Shell> shell_ = MakeShell();
    std::unique_ptr<System> system_ = MakeSystem();
};

}  // namespace
}  // namespace win32

std::unique_ptr<Backend> MakeNativeBackend() { return std::make_unique<win32::Win32Backend>(); }

}  // namespace tarnwick::platform
