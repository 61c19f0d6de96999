// The host backend's INI file fuzz harness: arbitrary bytes as an INI file of the virtual
// Windows, read through the profile functions the way the scripts and the uninstall log are
// read (strings, key lists, whole sections), then written and read back. The reads must
// agree with each other. Shared by the fuzz target and the replay test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnwick::fuzz {

struct HostProfileRunResult {
    size_t keys = 0;  // keys listed in the sections read
};

// folder: a Windows folder path ending in "\" that exists. Aborts when ReadString and
// ReadSectionValues disagree, when a key list holds a name the values lack, or when a
// value written is not read back.
HostProfileRunResult RunHostProfileInput(const uint8_t* data, size_t size, const std::string& folder);

}  // namespace tarnwick::fuzz
