#include "platform/Platform.h"

namespace tarnwick::platform {

namespace {
std::unique_ptr<Backend>& Slot() {
    static std::unique_ptr<Backend> backend;
    return backend;
}
}  // namespace

Backend& Current() {
    auto& slot = Slot();
    if (!slot) slot = MakeNativeBackend();
    return *slot;
}

std::unique_ptr<Backend> Install(std::unique_ptr<Backend> backend) {
    auto previous = std::move(Slot());
    Slot() = std::move(backend);
    return previous;
}

}  // namespace tarnwick::platform

namespace tarnwick::platform {

namespace {
std::function<void*(ShellOwner)>& OwnerLookup() {
    static std::function<void*(ShellOwner)> lookup;
    return lookup;
}
}  // namespace

void SetShellOwnerLookup(std::function<void*(ShellOwner)> lookup) { OwnerLookup() = std::move(lookup); }

void* ShellOwnerWindow(ShellOwner owner) {
    const auto& lookup = OwnerLookup();
    if (owner == ShellOwner::None || !lookup) return nullptr;
    return lookup(owner);
}

}  // namespace tarnwick::platform
