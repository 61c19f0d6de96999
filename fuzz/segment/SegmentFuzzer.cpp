// libFuzzer target: arbitrary bytes as a segment set, expanded into a folder of a
// throw-away virtual Windows.
#include "SegmentHarness.h"
#include "platform/Platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tarnwick::platform::Current();
    tarnwick::fuzz::RunSegmentInput(data, size, "C:\\fuzz\\");
    return 0;
}
