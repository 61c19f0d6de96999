// DOS date-times in local time (date in the high 16 bits), as the host backend stores
// and reports the times of files.
#pragma once

#include <cstdint>

namespace tarnwick::platform::host {

int32_t DosTimeFromUnix(int64_t seconds);
int64_t UnixFromDosTime(int32_t dosTime);

}  // namespace tarnwick::platform::host
