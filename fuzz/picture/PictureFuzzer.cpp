// libFuzzer target: arbitrary bytes as the banner's logo or background picture.
#include "PictureHarness.h"
#include "platform/Platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first use creates the native backend: on the host a virtual Windows in a fresh
    // temporary folder that goes away at exit.
    tarnwick::platform::Current();
    static const bool made = tarnwick::platform::Files().CreateDirectory("C:\\fuzz");
    (void)made;
    tarnwick::fuzz::RunPictureInput(data, size, "C:\\fuzz\\");
    return 0;
}
