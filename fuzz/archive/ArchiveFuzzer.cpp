// libFuzzer target: arbitrary bytes as an archive, listed and expanded into a folder of a
// throw-away virtual Windows.
#include "ArchiveHarness.h"
#include "platform/Platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first use creates the native backend: on the host a virtual Windows in a fresh
    // temporary folder that goes away at exit.
    tarnwick::platform::Current();
    tarnwick::fuzz::RunArchiveInput(data, size, "C:\\fuzz\\");
    return 0;
}
