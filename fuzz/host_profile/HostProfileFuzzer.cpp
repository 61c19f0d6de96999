// libFuzzer target: arbitrary bytes as an INI file read and written by the host backend's
// profile functions.
#include "HostProfileHarness.h"
#include "platform/Platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tarnwick::platform::Current();
    static const bool made = tarnwick::platform::Files().CreateDirectory("C:\\fuzz");
    (void)made;
    tarnwick::fuzz::RunHostProfileInput(data, size, "C:\\fuzz\\");
    return 0;
}
