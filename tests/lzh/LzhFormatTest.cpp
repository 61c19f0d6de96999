// The LZH bit layout: bit reader, position code, the adaptive tree and hand-built streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "LzhTestHelpers.h"
#include "common/Corpus.h"
#include "compress/LZHDecode.h"
#include "compress/Methods.h"
#include "platform/Stream.h"

namespace tarnwick::test::lzh {
namespace {

using compress::TCompThreadSafety;
namespace fmt = compress::lzh;

// A method run over fixed bytes for tests of the readers.
struct RunOver {
    explicit RunOver(std::vector<uint8_t> bytes) : source(std::move(bytes)) {
        run.BeginRun(sink, source, false, 0, static_cast<int32_t>(source.Size()), {});
    }
    ~RunOver() { run.AbandonRun(); }
    MemoryStream source, sink;
    TCompThreadSafety run;
};

TEST(LzhBitReader, ReadsMostSignificantBitFirstAndZerosPastTheEnd) {
    RunOver r({0b10110010, 0xA5, 0x3C});
    fmt::LzhBitReader bits(r.run);
    EXPECT_EQ(bits.NextBit(), 1u);
    EXPECT_EQ(bits.NextBit(), 0u);
    EXPECT_EQ(bits.NextBits(3), 0b110u);
    EXPECT_EQ(bits.NextByte(), 0b0101'0100u);  // 010 of the first byte, 10100 of the second
    EXPECT_EQ(bits.NextBits(6), 0b101'001u);   // 101 of 0xA5, then 001 of 0x3C
    EXPECT_EQ(bits.NextBits(5), 0b11100u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(bits.NextBit(), 0u) << "bit " << i << " past the end";
    EXPECT_EQ(bits.NextByte(), 0u);
}

TEST(LzhBitReader, FetchesOneByteWhenEightBitsOrFewerAreLeft) {
    RunOver r({0xFF, 0x00, 0xFF, 0x00, 0xFF});
    fmt::LzhBitReader bits(r.run);
    bits.NextBit();  // 0 buffered: one byte fetched, 7 left
    EXPECT_EQ(bits.BufferedBits(), 7u);
    bits.NextBit();  // 7 <= 8: another byte, 14 left
    EXPECT_EQ(bits.BufferedBits(), 14u);
    bits.NextBits(5);  // 14 > 8: nothing fetched
    EXPECT_EQ(bits.BufferedBits(), 9u);
    bits.NextByte();
    EXPECT_EQ(bits.BufferedBits(), 1u);
    EXPECT_EQ(r.source.Position(), 5) << "the whole input was fetched as one chunk";
}

TEST(LzhPositionCode, DecodesEachPrefixLengthAndBothEnds) {
    struct Case {
        const char* bits;
        int position;
    };
    const Case cases[] = {
        {"000 000000", 0},          {"000 001010", 10},          {"000 111111", 63},
        {"0010 000000", 64},        {"0100 000001", 3 * 64 + 1}, {"01010 000000", 4 * 64},
        {"10001 111111", 11 * 64 + 63}, {"100100 000011", 12 * 64 + 3}, {"101111 100000", 23 * 64 + 32},
        {"1100000 000000", 24 * 64}, {"1110111 010101", 47 * 64 + 21}, {"11110000 000001", 48 * 64 + 1},
        {"11111111 111111", 4095},
    };
    for (const Case& c : cases) {
        RunOver r(FromBits(std::string(c.bits) + " 1"));  // a trailing 1 shows overreading
        fmt::LzhBitReader bits(r.run);
        EXPECT_EQ(fmt::DecodePosition(bits), c.position) << c.bits;
        EXPECT_EQ(bits.NextBit(), 1u) << c.bits << ": wrong number of bits taken";
    }
}

TEST(LzhPositionCode, TablesCoverEveryByteValueWithTheCodeThatPrefixesIt) {
    const auto& t = fmt::kPositionCode;
    for (unsigned v = 0; v < 256; ++v) {
        const unsigned h = t.decodeHigh[v];
        const unsigned length = t.decodeLength[v];
        ASSERT_EQ(length, t.length[h]);
        EXPECT_EQ(v >> (8 - length), t.code[h]) << "value " << v;
    }
    // Each h owns 2^(8 - length) values: 32 for h 0, 16 each for 1-3, ..., 1 each for 48-63.
    EXPECT_EQ(std::count(t.decodeHigh.begin(), t.decodeHigh.end(), 0), 32);
    EXPECT_EQ(std::count(t.decodeHigh.begin(), t.decodeHigh.end(), 2), 16);
    EXPECT_EQ(std::count(t.decodeHigh.begin(), t.decodeHigh.end(), 63), 1);
}

TEST(LzhAdaptiveTree, FreshTreeGivesCodesOfEightOrNineBits) {
    // For every 8-bit prefix, decode it followed by 0 and by 1: the same symbol both times
    // means an 8-bit code, two symbols mean two 9-bit codes. Symbols 0 to 115 must come out
    // with 9 bits, 116 to 313 with 8, each exactly once.
    const auto decodeFresh = [](unsigned nineBits) {
        RunOver r({static_cast<uint8_t>(nineBits >> 1), static_cast<uint8_t>((nineBits & 1) << 7)});
        fmt::LzhBitReader reader(r.run);
        auto tree = std::make_unique<fmt::AdaptiveTree>();
        tree->Start();
        return fmt::DecodeSymbol(*tree, reader);
    };
    std::array<int, fmt::kSymbols> lengthOf{};
    for (unsigned prefix = 0; prefix < 256; ++prefix) {
        const int zero = decodeFresh(prefix << 1);
        const int one = decodeFresh((prefix << 1) | 1);
        if (zero == one) {
            EXPECT_EQ(lengthOf[zero], 0) << "symbol " << zero << " found twice";
            lengthOf[zero] = 8;
        } else {
            EXPECT_EQ(lengthOf[zero] + lengthOf[one], 0) << "symbols " << zero << ", " << one << " found twice";
            lengthOf[zero] = lengthOf[one] = 9;
        }
    }
    for (int s = 0; s < fmt::kSymbols; ++s) EXPECT_EQ(lengthOf[s], s < 116 ? 9 : 8) << "symbol " << s;
}

// Checks the tree's structure against the expected weight of every symbol: leaves carry
// their weights, each inner node the sum of its two children, nodes in non-decreasing
// order, and son and parent links that agree.
void ExpectConsistentTree(const fmt::AdaptiveTree& tree, const std::array<unsigned, fmt::kSymbols>& weight,
                          const std::string& when) {
    for (int s = 0; s < fmt::kSymbols; ++s) {
        const int leaf = tree.LeafOf(s);
        ASSERT_EQ(tree.Son(leaf), s + fmt::kNodes) << when;
        ASSERT_EQ(tree.Frequency(leaf), weight[s]) << when << ", symbol " << s;
    }
    for (int n = 0; n < fmt::kNodes; ++n) {
        if (n + 1 < fmt::kNodes) {
            ASSERT_LE(tree.Frequency(n), tree.Frequency(n + 1)) << when << ", node " << n;
        }
        const int son = tree.Son(n);
        if (son >= fmt::kNodes) continue;
        ASSERT_EQ(tree.Parent(son), n) << when;
        ASSERT_EQ(tree.Parent(son + 1), n) << when;
        ASSERT_EQ(tree.Frequency(n), tree.Frequency(son) + tree.Frequency(son + 1)) << when << ", node " << n;
    }
}

TEST(LzhAdaptiveTree, RebuildsWhenTheRootReaches0x8000AndStaysAHuffmanTree) {
    auto tree = std::make_unique<fmt::AdaptiveTree>();
    tree->Start();
    std::array<unsigned, fmt::kSymbols> weight;
    weight.fill(1);
    bench::CorpusRandom rng(7);
    const auto nextSymbol = [&] { return static_cast<int>(rng.Skewed(fmt::kSymbols)); };
    for (int n = 1; n <= 32454; ++n) {
        const int s = nextSymbol();
        tree->Update(s);
        ++weight[s];
        if (n % 8000 == 0) ExpectConsistentTree(*tree, weight, "after " + std::to_string(n) + " updates");
    }
    EXPECT_EQ(tree->Frequency(fmt::kRoot), 0x8000u) << "314 + 32454 updates";
    ExpectConsistentTree(*tree, weight, "before the rebuild");

    const int s = nextSymbol();
    tree->Update(s);  // the 32455th update halves every weight first
    for (unsigned& w : weight) w = (w + 1) / 2;
    ++weight[s];
    ExpectConsistentTree(*tree, weight, "after the rebuild");

    // The root climbs back to 0x8000 and the next update rebuilds again.
    while (tree->Frequency(fmt::kRoot) != 0x8000) {
        const int t = nextSymbol();
        tree->Update(t);
        ++weight[t];
    }
    ExpectConsistentTree(*tree, weight, "before the second rebuild");
    const int t = nextSymbol();
    tree->Update(t);
    for (unsigned& w : weight) w = (w + 1) / 2;
    ++weight[t];
    ExpectConsistentTree(*tree, weight, "after the second rebuild");
}

TEST(LzhExpander, HandBuiltStreams) {
    for (const HandBuiltStream& s : HandBuiltStreams())
        EXPECT_EQ(Expand(FromBits(s.bits), static_cast<int32_t>(s.expected.size())), s.expected) << s.label;
}

}  // namespace
}  // namespace tarnwick::test::lzh
