// `tarnwick-media list`, `test` and `extract`: reading install media with the system's
// segment reader.
#pragma once

#include <filesystem>

namespace tarnwick::media {

// Each returns the exit status and prints its report; failures also as "error: ..." lines.
int ListMedia(const std::filesystem::path& mediaDir);
// verbose: name every entry with its result as it is tested.
int TestMedia(const std::filesystem::path& mediaDir, bool verbose);
// copySetup: copy setup.exe like the bootstrap window (false for media built without one).
int ExtractMedia(const std::filesystem::path& mediaDir, const std::filesystem::path& outDir, bool copySetup);

}  // namespace tarnwick::media
