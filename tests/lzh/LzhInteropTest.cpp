// Our LZH streams are LHA -lh1- streams: an independent extractor (lhasa) must turn them,
// wrapped as -lh1- members, back into the original bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "LzhTestHelpers.h"
#include "common/Corpus.h"
#include "support/LzhContainer.h"

namespace tarnwick::test::lzh {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
// True when the shell finds lhasa on the path; std::system returns 0 only for a zero exit status.
bool LhasaAvailable() { return std::system("command -v lhasa >/dev/null 2>&1") == 0; }

// Extracts the single member of archive with lhasa into a fresh folder and gives its bytes;
// ok tells whether lhasa succeeded (it fails on a CRC mismatch) and the file was there.
std::vector<uint8_t> ExtractWithLhasa(const std::vector<uint8_t>& archive, const std::string& name, bool& ok) {
    static int serial = 0;
    // A random number plus a per-process serial keeps the folders of successive calls and of
    // concurrent runs apart; remove_all first clears any leftover with the same name.
    const fs::path folder = fs::temp_directory_path() /
                            ("tarnwick-lzh-" + std::to_string(std::random_device{}()) + "-" + std::to_string(++serial));
    fs::remove_all(folder);
    fs::create_directories(folder / "out");
    const fs::path archivePath = folder / "member.lzh";
    {
        // The inner scope closes the stream, so the archive is fully written before lhasa opens
        // it.
        std::ofstream out(archivePath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    }
    // Paths are single-quoted for the shell. lhasa extracts into out, and its messages go to log
    // rather than to the test output.
    const std::string command = "lhasa 'xfw=" + (folder / "out").string() + "' '" + archivePath.string() +
                                "' >'" + (folder / "log").string() + "' 2>&1";
    // ok starts from lhasa's exit status and is cleared below when the member file is missing, so
    // both failures look alike to callers.
    ok = std::system(command.c_str()) == 0;
    std::vector<uint8_t> bytes;
    std::ifstream in(folder / "out" / name, std::ios::binary);
    if (in)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    else
        ok = false;
    // The folder is removed whether or not extraction worked, and bytes is empty when the file was
    // missing.
    fs::remove_all(folder);
    return bytes;
}
#endif

// Fixture for tests that need lhasa: each test is skipped on Windows or when lhasa is not on the
// path.
class LhasaInterop : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "lhasa runs on the Linux host only";
#else
        if (!LhasaAvailable()) GTEST_SKIP() << "lhasa is not installed (Debian package lhasa); interop not tested";
#endif
    }
};

TEST_F(LhasaInterop, ExtractsOurEncoderOutputAsLh1) {
#ifndef _WIN32
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
    };
    // The cases include 32'456 literal-only bytes, enough symbols to cross the first rebuild of
    // the adaptive tree, and a single byte as the shortest stream.
    const Case cases[] = {
        {"mixed corpus, 1 MB (many tree rebuilds)", bench::MakeBenchCorpus(1'000'000)},
        {"literals only across the first rebuild", LiteralOnlyBytes(32'456, 11)},
        {"literals only, 250 KB", LiteralOnlyBytes(250'000, 12)},
        {"random 300 KB", RandomBytes(300'000, 13)},
        {"all equal 300 KB", std::vector<uint8_t>(300'000, 0x20)},
        {"one byte", {'Z'}},
    };
    for (const Case& c : cases) {
        // Each case is encoded, wrapped as a one-member -lh1- archive named data.bin and extracted
        // by lhasa.
        const std::vector<uint8_t> archive = WrapLzh("-lh1-", "data.bin", c.bytes, Encode(c.bytes));
        bool ok = false;
        const std::vector<uint8_t> extracted = ExtractWithLhasa(archive, "data.bin", ok);
        EXPECT_TRUE(ok) << c.label << ": lhasa failed (CRC error or bad stream)";
        EXPECT_EQ(extracted.size(), c.bytes.size()) << c.label;
        // EXPECT_TRUE on == keeps a failure from printing vectors of hundreds of kilobytes; the
        // size check above reports a length mismatch.
        EXPECT_TRUE(extracted == c.bytes) << c.label;
    }
#endif
}

TEST_F(LhasaInterop, AgreesOnTheHandBuiltStreams) {
#ifndef _WIN32
    for (const HandBuiltStream& s : HandBuiltStreams()) {
        bool ok = false;
        // The hand-built bit streams go in without the encoder, so lhasa checks the expected bytes
        // of each stream directly.
        const auto extracted = ExtractWithLhasa(WrapLzh("-lh1-", "hand.bin", s.expected, FromBits(s.bits)), "hand.bin", ok);
        EXPECT_TRUE(ok) << s.label;
        EXPECT_EQ(extracted, s.expected) << s.label;
    }
#endif
}

// Archives of another LHA tool (jlha, run as `lha`) with stored (-lh0-) members at header
// levels 0, 1 and 2: stored data equals the original, so each member's boundaries show.
TEST(LzhContainer, UnwrapReadsHeaderLevelsZeroToTwoOfAnotherTool) {
#ifdef _WIN32
    GTEST_SKIP() << "jlha runs on the Linux host only";
#else
    if (std::system("command -v lha >/dev/null 2>&1") != 0) GTEST_SKIP() << "lha (Debian package jlha-utils) is not installed";
    // One folder per run holds both inputs and the three archives.
    const fs::path folder = fs::temp_directory_path() / ("tarnwick-lzh-levels-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    const std::vector<uint8_t> first = {'h', 'e', 'l', 'l', 'o', '\n'};
    const std::vector<uint8_t> second = bench::MakeBenchCorpus(3000);
    const auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("first.txt", first);
    write("second.bin", second);
    for (int level = 0; level <= 2; ++level) {
        const std::string archive = "level" + std::to_string(level) + ".lzh";
        // The header level is the digit in lha's command, and the archive holds both files as
        // stored members.
        const std::string command = "cd '" + folder.string() + "' && lha a" + std::to_string(level) + "zq " + archive +
                                    " first.txt second.bin >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << "level " << level;
        std::ifstream in(folder / archive, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // UnwrapLzh must find both members in the order they were added, with names, sizes and
        // data unchanged.
        const auto members = UnwrapLzh(bytes);
        ASSERT_EQ(members.size(), 2u) << "level " << level;
        EXPECT_EQ(members[0].method, "-lh0-");
        EXPECT_EQ(members[0].name, "first.txt") << "level " << level;
        EXPECT_EQ(members[0].originalSize, first.size());
        EXPECT_EQ(members[0].compressed, first) << "level " << level;
        EXPECT_EQ(members[1].name, "second.bin") << "level " << level;
        EXPECT_EQ(members[1].originalSize, second.size());
        EXPECT_TRUE(members[1].compressed == second) << "level " << level;
    }
    fs::remove_all(folder);
#endif
}

TEST(LzhContainer, UnwrapReadsBackWhatWrapWrote) {
    const std::vector<uint8_t> original = {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a'};
    const std::vector<uint8_t> coded = Encode(original);
    // A round trip through the own wrapper: the compressed bytes and header fields come back as
    // written.
    const auto members = UnwrapLzh(WrapLzh("-lh1-", "abc.txt", original, coded));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].method, "-lh1-");
    EXPECT_EQ(members[0].name, "abc.txt");
    EXPECT_EQ(members[0].originalSize, original.size());
    EXPECT_EQ(members[0].compressed, coded);
    EXPECT_EQ(LhaCrc16({'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0xBB3D) << "CRC-16/ARC check value";
}

}  // namespace
}  // namespace tarnwick::test::lzh
