// The archive fuzz harness: lists and expands an archive made of arbitrary bytes into a
// folder of the platform backend in use, the way the installer drives the engine, and
// cleans the folder again. Shared by the fuzz target and the replay test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnwick::fuzz {

// The key the seed archives lock their entries with; the harness expands with it.
inline constexpr int32_t kFuzzKey = 0x5EC12E75;
// The disk the harness pretends to have: free space and the most bytes one input may write.
inline constexpr int64_t kDiskBudget = 1 << 20;

struct ArchiveRunResult {
    size_t listed = 0;        // entries listed
    size_t expanded = 0;      // files reported written by the full expansion
    std::string failure;      // message of the engine exception that ended the full expansion
};

// Any exception that is not one of the system's own (tarnwick::Exception) escapes: for the
// fuzzer that is a finding. folder: a Windows folder path ending in "\", removed at the end.
ArchiveRunResult RunArchiveInput(const uint8_t* data, size_t size, const std::string& folder);

}  // namespace tarnwick::fuzz
