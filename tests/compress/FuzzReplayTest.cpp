// Replays the archive fuzz target's saved inputs (seed corpus and regression inputs) through
// the same harness: every input must end cleanly, and the seeds must expand completely.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/archive/ArchiveHarness.h"
#include "support/TestSupport.h"

namespace tarnwick::fuzz {
namespace {

// The environment variable names the source root. When it is unset, the current directory is used,
// and the inputs are looked for under <root>/fuzz/archive.
std::filesystem::path FuzzFolder() {
    const char* source = std::getenv("TARNWICK_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "fuzz" / "archive";
}

// Collects the regular files of one input folder. The error_code overload turns a missing folder
// into an empty list instead of an exception. Sorting makes the replay order the same on every
// run.
std::vector<std::filesystem::path> Inputs(const std::string& kind) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(FuzzFolder() / kind, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file in binary mode, so no byte is translated.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each input runs in a fresh virtual Windows. The harness works in a "fuzz\" folder under the
// scratch path and must remove that folder before it returns.
ArchiveRunResult Replay(const std::filesystem::path& file) {
    test::VirtualWindows windows;
    const auto bytes = ReadAll(file);
    const std::string folder = windows.Scratch() + "fuzz\\";
    const auto result = RunArchiveInput(bytes.data(), bytes.size(), folder);
    EXPECT_FALSE(windows.Exists(folder)) << file << ": the harness cleans up";
    return result;
}

TEST(ArchiveFuzzReplay, SeedsExpandCompletely) {
    const auto inputs = Inputs("corpus");
    size_t seeds = 0;
    for (const auto& file : inputs) {
        const std::string name = file.filename().string();
        // rfind at position 0 is a prefix test, so only names beginning with "seed-" count as
        // seeds.
        if (name.rfind("seed-", 0) != 0) continue;
        ++seeds;
        const auto result = Replay(file);
        EXPECT_EQ(result.failure, "") << name;
        // seed-checkfile must expand 2 entries, seed-custom 1, and every other seed 4. Listing may
        // find more entries than are expanded, but never fewer.
        const size_t expected = name == "seed-checkfile" ? 2 : name == "seed-custom" ? 1 : 4;
        EXPECT_EQ(result.expanded, expected) << name;
        EXPECT_GE(result.listed, expected) << name;
    }
    // At least 14 seeds must exist, so a corpus that was not found fails instead of passing empty.
    EXPECT_GE(seeds, 14u) << "seed corpus missing in " << FuzzFolder();
}

TEST(ArchiveFuzzReplay, SavedInputsEndCleanly) {
    for (const auto& kind : {"corpus", "regressions"}) {
        for (const auto& file : Inputs(kind)) {
            SCOPED_TRACE(file.string());
            // The result is ignored. Only a clean return is required, so the harness must catch
            // every engine exception itself.
            Replay(file);  // an exception that is not the engine's own fails the test
        }
    }
}

}  // namespace
}  // namespace tarnwick::fuzz
