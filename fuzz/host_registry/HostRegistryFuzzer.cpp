// libFuzzer target: arbitrary bytes as the host backend's registry file.
#include <filesystem>

#include "HostRegistryHarness.h"
#include "platform/Platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first use creates the native backend: on the host a virtual Windows in a fresh
    // temporary folder that goes away at exit.
    tarnwick::platform::Current();
    static const std::filesystem::path root = tarnwick::platform::HostRoot();
    tarnwick::fuzz::RunHostRegistryInput(data, size, root);
    return 0;
}
