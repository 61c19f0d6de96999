// The segment fuzz target's seed corpus and saved inputs, replayed through its harness:
// none may crash, throw a foreign exception or leave a temporary file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SegmentHarness.h"
#include "support/TestSupport.h"

namespace tarnwick::test {
namespace {

std::vector<std::filesystem::path> Inputs() {
    const char* source = std::getenv("TARNWICK_SOURCE_DIR");
    std::vector<std::filesystem::path> found;
    if (!source) return found;
    for (const char* folder : {"fuzz/segment/corpus", "fuzz/segment/regressions"}) {
        const auto dir = std::filesystem::path(source) / folder;
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.is_regular_file()) found.push_back(entry.path());
    }
    return found;
}

TEST(SegmentFuzzReplay, SavedInputsRunCleanly) {
    const auto inputs = Inputs();
    ASSERT_FALSE(inputs.empty()) << "TARNWICK_SOURCE_DIR must name the source tree";
    int expandedSomething = 0;
    for (const auto& path : inputs) {
        SCOPED_TRACE(path.filename().string());
        VirtualWindows windows;
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        const auto result = fuzz::RunSegmentInput(bytes.data(), bytes.size(), windows.Scratch() + "fuzz\\");
        if (result.expanded > 0) ++expandedSomething;
    }
    // The seeds are valid sets: most of them expand files.
    EXPECT_GE(expandedSomething, 4);
}

}  // namespace
}  // namespace tarnwick::test
