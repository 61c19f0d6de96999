// The LH5 encoder: its streams expand to the original bytes, and its codes are sound.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Lh5TestSupport.h"
#include "compress/LH5Encoder.h"
#include "compress/LH5Format.h"

namespace tarnwick::compress {
namespace {

using test::lh5::EncodeThroughSink;
using test::lh5::ExpandThroughRun;

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out) b = static_cast<uint8_t>(rng());
    return out;
}

// Words from a small vocabulary: text with repeats at all distances.
std::vector<uint8_t> Text(size_t n, uint32_t seed) {
    static const char* const kWords[] = {"setup ", "the ", "install ", "directory ", "file ", "Windows ",
                                         "program ", "of ", "and ", "shortcut\r\n", "registry ", "key = ",
                                         "value; ", "uninstall ", "C:\\Program Files\\", "\r\n\r\n"};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) s += kWords[rng() % 16];
    s.resize(n);
    return {s.begin(), s.end()};
}

struct RoundTripCase {
    const char* label;
    std::vector<uint8_t> data;
    double maxRatio;  // compressed / original must stay below this (0: no bound)
};

std::vector<RoundTripCase> RoundTripCases() {
    std::vector<RoundTripCase> cases;
    cases.push_back({"empty", {}, 0});
    cases.push_back({"one byte", {0x5A}, 0});
    cases.push_back({"two bytes", {0x00, 0xFF}, 0});
    cases.push_back({"all equal", std::vector<uint8_t>(100000, 0x41), 0.01});
    cases.push_back({"random", RandomBytes(70000, 1), 1.02});
    cases.push_back({"text", Text(120000, 2), 0.4});
    // Over 200 KB and more than 65535 symbols: several full blocks, one of them with
    // random bytes that give 65535 literals.
    std::vector<uint8_t> mixed = Text(100000, 3);
    const std::vector<uint8_t> noise = RandomBytes(80000, 4);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    const std::vector<uint8_t> more = Text(60000, 5);
    mixed.insert(mixed.end(), more.begin(), more.end());
    mixed.insert(mixed.end(), 20000, 0);
    cases.push_back({"long mixed", mixed, 0.8});
    // Repeats exactly 8192 and 8193 bytes apart: the first is in reach, the second not.
    std::vector<uint8_t> far = RandomBytes(8192, 6);
    far.insert(far.end(), far.begin(), far.begin() + 8192);
    far.push_back(1);
    far.insert(far.end(), far.begin() + 8193, far.begin() + 2 * 8193);
    cases.push_back({"matches at the window's reach", far, 0});
    return cases;
}

TEST(Lh5RoundTrip, ExpandsToTheOriginal) {
    for (const RoundTripCase& c : RoundTripCases()) {
        SCOPED_TRACE(c.label);
        const std::vector<uint8_t> coded = EncodeThroughSink(c.data);
        if (c.data.empty()) {
            EXPECT_TRUE(coded.empty());
        }
        if (c.maxRatio > 0) {
            EXPECT_LT(static_cast<double>(coded.size()), c.maxRatio * static_cast<double>(c.data.size()));
        }
        const std::vector<uint8_t> back = ExpandThroughRun(coded, static_cast<int32_t>(c.data.size()));
        ASSERT_EQ(back.size(), c.data.size());
        EXPECT_TRUE(back == c.data);
    }
}

// Many small blocks: every block boundary restarts the codes while the window carries on.
TEST(Lh5RoundTrip, SmallBlocks) {
    std::vector<uint8_t> data = Text(30000, 8);
    data.insert(data.end(), 3000, 'q');
    for (int blockSymbols : {1, 2, 3, 100, 4097}) {
        SCOPED_TRACE(blockSymbols);
        std::vector<uint8_t> coded;
        Lh5Encoder encoder([&](const uint8_t* b, size_t n) { coded.insert(coded.end(), b, b + n); }, blockSymbols);
        MemoryStream source(data);
        encoder.Encode(source, static_cast<int64_t>(data.size()));
        EXPECT_TRUE(ExpandThroughRun(coded, static_cast<int32_t>(data.size())) == data);
    }
}

TEST(Lh5RoundTrip, EncoderRaisesReadErrorOnShortSource) {
    MemoryStream source(std::vector<uint8_t>(100, 1));
    Lh5Encoder encoder([](const uint8_t*, size_t) {});
    EXPECT_THROW(encoder.Encode(source, 200), EReadError);
}

double KraftSum(const std::vector<uint8_t>& lengths) {
    double sum = 0;
    for (uint8_t l : lengths)
        if (l) sum += std::ldexp(1.0, -l);
    return sum;
}

uint64_t Cost(const std::vector<uint32_t>& freq, const std::vector<uint8_t>& lengths) {
    uint64_t cost = 0;
    for (size_t i = 0; i < freq.size(); ++i) cost += uint64_t{freq[i]} * lengths[i];
    return cost;
}

TEST(Lh5CodeLengths, LimitedToSixteenBitsAndComplete) {
    // Fibonacci weights give an unlimited Huffman code about as deep as the symbol count.
    std::vector<uint32_t> fib = {1, 1};
    while (fib.size() < 30) fib.push_back(fib[fib.size() - 1] + fib[fib.size() - 2]);
    std::vector<uint8_t> lengths(fib.size());
    lh5::LimitedCodeLengths(fib.data(), static_cast<int>(fib.size()), 16, lengths.data());
    for (uint8_t l : lengths) {
        EXPECT_GE(l, 1);
        EXPECT_LE(l, 16);
    }
    EXPECT_EQ(KraftSum(lengths), 1.0);
    // Heavier symbols never get longer codes.
    for (size_t i = 1; i < lengths.size(); ++i) EXPECT_LE(lengths[i], lengths[i - 1]);
}

TEST(Lh5CodeLengths, MatchHuffmanWhenTheLimitDoesNotBind) {
    const std::vector<uint32_t> freq = {45, 13, 12, 16, 9, 5, 0, 0};
    std::vector<uint8_t> lengths(freq.size());
    lh5::LimitedCodeLengths(freq.data(), static_cast<int>(freq.size()), 16, lengths.data());
    // The textbook Huffman code for these weights costs 224 bits.
    EXPECT_EQ(Cost(freq, lengths), 224u);
    EXPECT_EQ(lengths[6], 0);
    EXPECT_EQ(lengths[7], 0);
    EXPECT_EQ(KraftSum(lengths), 1.0);

    // With a limit of 3 six symbols need lengths 2 2 3 3 3 3, the 2s going to the heaviest.
    lh5::LimitedCodeLengths(freq.data(), static_cast<int>(freq.size()), 3, lengths.data());
    EXPECT_EQ(KraftSum(lengths), 1.0);
    EXPECT_EQ(Cost(freq, lengths), 2u * 45 + 3u * 13 + 3u * 12 + 2u * 16 + 3u * 9 + 3u * 5);
}

TEST(Lh5CodeLengths, CanonicalCodesAreThoseTheTablesAssign) {
    const uint8_t lengths[6] = {3, 0, 1, 3, 3, 3};
    uint16_t codes[6];
    lh5::CanonicalCodes(lengths, 6, codes);
    EXPECT_EQ(codes[2], 0b0);
    EXPECT_EQ(codes[0], 0b100);
    EXPECT_EQ(codes[3], 0b101);
    EXPECT_EQ(codes[4], 0b110);
    EXPECT_EQ(codes[5], 0b111);
}

}  // namespace
}  // namespace tarnwick::compress
