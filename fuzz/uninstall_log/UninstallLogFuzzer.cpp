// libFuzzer target: arbitrary bytes as the uninstall log, read and acted on by the
// uninstall run on a virtual Windows of its own.
#include "UninstallLogHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tarnwick::fuzz::RunUninstallLogInput(data, size);
    return 0;
}
