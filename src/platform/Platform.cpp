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
