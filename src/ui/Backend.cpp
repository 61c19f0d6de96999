#include "ui/Backend.h"

#include "ui/headless/HeadlessBackend.h"

namespace tarnwick::ui {

namespace {
std::unique_ptr<Backend>& Slot() {
    // Never destroyed: controls and timers may still talk to it while the process ends.
    static auto* backend = new std::unique_ptr<Backend>;
    return *backend;
}
}  // namespace

Backend& CurrentBackend() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<headless::HeadlessBackend>();
    return *slot;
}

std::unique_ptr<Backend> InstallBackend(std::unique_ptr<Backend> backend) {
    auto previous = std::move(Slot());
    Slot() = std::move(backend);
    return previous;
}

}  // namespace tarnwick::ui
