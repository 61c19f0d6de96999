// The host backend's registry file fuzz harness: arbitrary bytes as the virtual Windows's
// registry.reg, which the backend reads before every operation. The keys it finds are
// walked (subkeys, default values, typed values), then a value is written into the file
// and read back. Shared by the fuzz target and the replay test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace tarnwick::fuzz {

struct HostRegistryRunResult {
    size_t keys = 0;  // keys walked below the roots
};

// root: the host folder of a host backend that is the current backend. Aborts when the
// value written is not read back or the key written is not found.
HostRegistryRunResult RunHostRegistryInput(const uint8_t* data, size_t size, const std::filesystem::path& root);

}  // namespace tarnwick::fuzz
