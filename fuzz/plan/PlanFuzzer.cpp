// libFuzzer target: arbitrary bytes as the install plan finstall.cfg.
#include "PlanHarness.h"
#include "platform/Platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tarnwick::platform::Current();
    static const bool made = tarnwick::platform::Files().CreateDirectory("C:\\fuzz");
    (void)made;
    tarnwick::fuzz::RunPlanInput(data, size, "C:\\fuzz\\");
    return 0;
}
