#include "platform/host/DosTime.h"

#include <ctime>

namespace tarnwick::platform::host {

int32_t DosTimeFromUnix(int64_t seconds) {
    const auto t = static_cast<time_t>(seconds);
    struct tm local {};
    if (!localtime_r(&t, &local)) return 0;
    int year = local.tm_year + 1900;
    if (year < 1980) return (1 << 5 | 1) << 16;  // 1 January 1980, the first DOS date
    if (year > 2107) year = 2107;
    const auto date = static_cast<uint32_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const auto time = static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return static_cast<int32_t>((date << 16) | time);
}

int64_t UnixFromDosTime(int32_t dosTime) {
    const auto value = static_cast<uint32_t>(dosTime);
    const uint32_t date = value >> 16;
    const uint32_t time = value & 0xFFFF;
    struct tm local {};
    local.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    local.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    local.tm_mday = static_cast<int>(date & 0x1F);
    local.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    local.tm_min = static_cast<int>((time >> 5) & 0x3F);
    local.tm_sec = static_cast<int>((time & 0x1F) * 2);
    local.tm_isdst = -1;
    if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 || local.tm_hour > 23 || local.tm_min > 59 ||
        local.tm_sec > 59)
        return -1;
    // mktime looks at the system's zone file again on every call, one system call per file
    // whose date is set. Away from a change of the zone's offset (none within a day either
    // side) the time is the same figure as UTC less that offset, which localtime_r gives
    // without a look at the file; near a change mktime settles it.
    struct tm asUtc = local;
    const time_t guess = timegm(&asUtc);
    const auto offsetAt = [](time_t t, long& offset) {
        struct tm probe {};
        if (!localtime_r(&t, &probe)) return false;
        offset = probe.tm_gmtoff;
        return true;
    };
    long offset = 0, before = 0, after = 0;
    if (guess != static_cast<time_t>(-1) && offsetAt(guess, offset)) {
        const time_t t = guess - offset;
        constexpr time_t kDay = 86400;
        if (offsetAt(t - kDay, before) && offsetAt(t + kDay, after) && before == offset && after == offset)
            return static_cast<int64_t>(t);
    }
    return static_cast<int64_t>(mktime(&local));
}

}  // namespace tarnwick::platform::host
