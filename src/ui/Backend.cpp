#include "ui/Backend.h"

#include "platform/Shell.h"
#include "ui/Application.h"

namespace tarnwick::ui {

namespace {
std::unique_ptr<Backend>& Slot() {
    // Never destroyed: controls and timers may still talk to it while the process ends.
    static auto* backend = new std::unique_ptr<Backend>;
    return *backend;
}

// The shell calls of the platform take their owner windows from the toolkit: the desktop
// for opening documents, the main form for launching programs.
void* ShellOwner(platform::ShellOwner owner) {
    switch (owner) {
        case platform::ShellOwner::Desktop: return CurrentBackend().DesktopWindow();
        case platform::ShellOwner::MainWindow: return Application().MainWindowHandle();
        default: return nullptr;
    }
}
}  // namespace

Backend& CurrentBackend() {
    auto& slot = Slot();
    if (!slot) {
        slot = MakeDefaultBackend();
        platform::SetShellOwnerLookup(ShellOwner);
    }
    return *slot;
}

std::unique_ptr<Backend> InstallBackend(std::unique_ptr<Backend> backend) {
    auto previous = std::move(Slot());
    Slot() = std::move(backend);
    platform::SetShellOwnerLookup(ShellOwner);
    return previous;
}

}  // namespace tarnwick::ui
