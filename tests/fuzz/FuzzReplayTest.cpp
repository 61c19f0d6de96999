// The fuzz targets' seed corpora and saved inputs, replayed through their harnesses: none
// may crash, hang, throw a foreign exception or break a harness's checks (which abort).
// Each target also shows that its seeds reach the code: pictures decode, scripts plan.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture/PictureHarness.h"
#include "plan/PlanHarness.h"
#include "script/ScriptHarness.h"
#include "support/TestSupport.h"
#ifndef _WIN32
#include "host_profile/HostProfileHarness.h"
#include "host_registry/HostRegistryHarness.h"
#include "uninstall_log/UninstallLogHarness.h"
#include "platform/Platform.h"
#endif

namespace tarnwick::test {
namespace {

// One replayed input: its file name, used as the trace label for failures, and its bytes exactly
// as read from disk.
struct Input {
    std::string Name;
    std::vector<uint8_t> Bytes;
};

// The corpus and the saved inputs of one target.
std::vector<Input> Inputs(const std::string& target) {
    // Without this variable the function returns an empty list, so each test's first assertion
    // fails rather than passing with nothing replayed.
    const char* source = std::getenv("TARNWICK_SOURCE_DIR");
    std::vector<Input> found;
    if (!source) return found;
    // The corpus folder is read first, then the regressions folder; a folder that does not exist
    // is skipped, so a target may have only one of them.
    for (const char* folder : {"corpus", "regressions"}) {
        const auto dir = std::filesystem::path(source) / "fuzz" / target / folder;
        if (!std::filesystem::is_directory(dir)) continue;
        // The directory iteration order is unspecified, but the tests only count or sum results,
        // so the order does not matter.
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            // The istreambuf_iterator pair reads the whole file in binary mode, so bytes such as
            // CR or NUL reach the harness unchanged; an empty file gives an empty vector.
            found.push_back({entry.path().filename().string(), std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
        }
    }
    return found;
}

class FuzzReplayTest : public VirtualWindowsTest {};

// Each picture input runs through the harness with the fixture's scratch folder; the harness
// aborts on a broken check, so reaching the counts means no input crashed it.
TEST_F(FuzzReplayTest, Pictures) {
    const auto inputs = Inputs("picture");
    ASSERT_FALSE(inputs.empty()) << "TARNWICK_SOURCE_DIR must name the source tree";
    int decoded = 0, refusedForSize = 0;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.Name);
        const auto result = fuzz::RunPictureInput(input.Bytes.data(), input.Bytes.size(), windows.Scratch());
        if (result.decoded) ++decoded;
        // A failure text containing "too large" counts as a refusal for size. The hostile seeds
        // are expected to end there, not to decode.
        if (result.failure.find("too large") != std::string::npos) ++refusedForSize;
    }
    // The seeds hold bitmaps of seven kinds and two GIFs, and three hostile GIFs.
    EXPECT_GE(decoded, 9);
    // At least nine decodes and three size refusals; with fewer, the seeds no longer reach the
    // decoder or its size limit.
    EXPECT_GE(refusedForSize, 3);
}

TEST_F(FuzzReplayTest, Scripts) {
    const auto inputs = Inputs("script");
    ASSERT_FALSE(inputs.empty());
    size_t planned = 0;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.Name);
        // The same folder below the scratch folder is created before every script input, so each
        // harness run finds it present.
        const auto folder = windows.Scratch() + "script\\";
        windows.CreateDirectories(folder);
        planned += fuzz::RunScriptInput(input.Bytes.data(), input.Bytes.size(), folder).planned;
    }
    EXPECT_GE(planned, 10u);  // the example application's plan alone has more
}

TEST_F(FuzzReplayTest, Plans) {
    const auto inputs = Inputs("plan");
    ASSERT_FALSE(inputs.empty());
    size_t targets = 0;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.Name);
        // Plan inputs need no folder of their own; the harness works in the scratch folder, and
        // the targets it reports are summed over all inputs.
        targets += fuzz::RunPlanInput(input.Bytes.data(), input.Bytes.size(), windows.Scratch()).targets;
    }
    EXPECT_GE(targets, 10u);
}

#ifndef _WIN32
// A plain test without the fixture: this harness takes only the bytes and no folder.
TEST(FuzzReplay, UninstallLogs) {
    const auto inputs = Inputs("uninstall_log");
    ASSERT_FALSE(inputs.empty());
    int ran = 0;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.Name);
        if (fuzz::RunUninstallLogInput(input.Bytes.data(), input.Bytes.size()).passesRan) ++ran;
    }
    EXPECT_GE(ran, 2);
}

TEST_F(FuzzReplayTest, HostRegistryFiles) {
    const auto inputs = Inputs("host_registry");
    ASSERT_FALSE(inputs.empty());
    size_t keys = 0;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.Name);
        // This harness gets the host root of the virtual Windows, not its scratch folder.
        keys += fuzz::RunHostRegistryInput(input.Bytes.data(), input.Bytes.size(), windows.Root()).keys;
    }
    EXPECT_GE(keys, 8u);
}

TEST_F(FuzzReplayTest, HostProfileFiles) {
    const auto inputs = Inputs("host_profile");
    ASSERT_FALSE(inputs.empty());
    size_t keys = 0;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.Name);
        keys += fuzz::RunHostProfileInput(input.Bytes.data(), input.Bytes.size(), windows.Scratch()).keys;
    }
    EXPECT_GE(keys, 8u);
}
#endif

}  // namespace
}  // namespace tarnwick::test
