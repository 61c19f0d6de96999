// Interoperability with independent LHA tools: -lh5- members made by jlha expand on our
// expander (from fixtures kept in the repository), and our encoder's streams, wrapped in
// an .lzh archive, are extracted by lhasa (and jlha) to the original bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Lh5TestSupport.h"
#include "support/LzhContainer.h"

namespace tarnwick::compress {
namespace {

namespace fs = std::filesystem;
using test::lh5::EncodeThroughSink;
using test::lh5::ExpandThroughRun;

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

fs::path FixtureFolder() {
    const char* root = std::getenv("TARNWICK_SOURCE_DIR");
    if (!root) return {};
    std::string folder = root;
#ifdef _WIN32
    if (!folder.empty() && folder[0] == '/') folder = "Z:" + folder;  // a host path seen through Wine
#endif
    return fs::path(folder) / "tests/lh5/fixtures/jlha";
}

// Each NAME.lzh in the fixture folder holds NAME.bin, coded by jlha with -lh5-.
TEST(Lh5Interop, JlhaStreamsExpandToTheOriginal) {
    const fs::path folder = FixtureFolder();
    if (folder.empty() || !fs::is_directory(folder))
        GTEST_SKIP() << "jlha fixtures not found (TARNWICK_SOURCE_DIR unset or tests/lh5/fixtures/jlha missing)";
    int checked = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".lzh") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<uint8_t> original = ReadFile(fs::path(entry.path()).replace_extension(".bin"));
        const std::vector<test::LzhMember> members = test::UnwrapLzh(ReadFile(entry.path()));
        ASSERT_EQ(members.size(), 1u);
        ASSERT_EQ(members[0].method, "-lh5-");
        ASSERT_EQ(members[0].originalSize, original.size());
        const std::vector<uint8_t> back =
            ExpandThroughRun(members[0].compressed, static_cast<int32_t>(members[0].originalSize));
        EXPECT_TRUE(back == original);
        ++checked;
    }
    EXPECT_GE(checked, 3) << "fewer fixtures than tools/make-jlha-fixtures.sh makes";
}

// The tools are run on the host only (a Windows build skips these checks).
bool ToolPresent(const std::string& tool) {
#ifdef _WIN32
    (void)tool;
    return false;
#else
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
#endif
}

std::vector<uint8_t> InteropSample(size_t n, uint32_t seed) {
    // Text-like runs, a stretch of noise and a long run: literals, matches of all lengths
    // and positions, several blocks.
    static const char* const kWords[] = {"alpha ", "beta ", "gamma\n", "delta ", "epsilon ", "[section]\r\n",
                                         "key=value\r\n", "0123456789"};
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    while (out.size() < n) {
        const uint32_t kind = rng() % 10;
        if (kind < 7) {
            const std::string w = kWords[rng() % 8];
            out.insert(out.end(), w.begin(), w.end());
        } else if (kind < 9) {
            for (int i = 0; i < 40; ++i) out.push_back(static_cast<uint8_t>(rng()));
        } else {
            out.insert(out.end(), 300, static_cast<uint8_t>(rng()));
        }
    }
    out.resize(n);
    return out;
}

struct ExtractTool {
    const char* name;
    const char* command;  // %A: archive, %D: output folder
};

void ExtractOurStreams(const ExtractTool& tool) {
    if (!ToolPresent(tool.name))
        GTEST_SKIP() << tool.name << " is not available here (not installed, or a Windows build); skipping the "
                     << tool.name << " check";
    const fs::path dir = fs::temp_directory_path() / ("tarnwick-lh5-" + std::string(tool.name) + "-" +
                                                      std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const std::vector<std::vector<uint8_t>> samples = {
        {'x'}, InteropSample(5000, 1), InteropSample(300000, 2), std::vector<uint8_t>(70000, 'A')};
    for (size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE("sample " + std::to_string(i));
        const std::string name = "sample" + std::to_string(i) + ".bin";
        const std::vector<uint8_t> coded = EncodeThroughSink(samples[i]);
        const fs::path archive = dir / ("sample" + std::to_string(i) + ".lzh");
        WriteFile(archive, test::WrapLzh("-lh5-", name, samples[i], coded));
        const fs::path out = dir / ("out" + std::to_string(i));
        fs::create_directories(out);
        std::string command = tool.command;
        command.replace(command.find("%D"), 2, out.string());
        command.replace(command.find("%A"), 2, archive.string());
        command += " >" + (dir / "log.txt").string() + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_TRUE(ReadFile(out / name) == samples[i]);
    }
    fs::remove_all(dir);
}

TEST(Lh5Interop, LhasaExtractsOurStreams) { ExtractOurStreams({"lhasa", "lhasa xqfw=%D %A"}); }

TEST(Lh5Interop, JlhaExtractsOurStreams) { ExtractOurStreams({"jlha", "jlha xqfw=%D %A"}); }

}  // namespace
}  // namespace tarnwick::compress
