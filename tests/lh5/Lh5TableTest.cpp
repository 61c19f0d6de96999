// Decode tables and the bit reader of the LH5 method.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Lh5TestSupport.h"
#include "compress/Compress.h"
#include "compress/DecodeTable.h"
#include "compress/Lh5BitReader.h"

namespace tarnwick::compress {
namespace {

using test::lh5::BitWriter;
using test::lh5::MemoryByteSource;

struct SlotRange {
    int first, last;
    uint16_t symbol;
};

struct TableCase {
    const char* label;
    std::vector<uint8_t> lengths;
    int tablebits;
    std::vector<SlotRange> slots;
};

TEST(Lh5DecodeTable, ShortCodesFillTheirSlots) {
    const TableCase cases[] = {
        {"codes 0 10 110 111", {1, 2, 3, 3}, 8, {{0, 127, 0}, {128, 191, 1}, {192, 223, 2}, {224, 255, 3}}},
        {"two halves", {1, 1}, 8, {{0, 127, 0}, {128, 255, 1}}},
        {"absent symbols skipped", {0, 2, 0, 1, 2}, 8, {{0, 127, 3}, {128, 191, 1}, {192, 255, 4}}},
        {"12-bit table", {2, 2, 2, 3, 3}, 12, {{0, 1023, 0}, {1024, 2047, 1}, {2048, 3071, 2}, {3072, 3583, 3},
                                               {3584, 4095, 4}}},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<uint16_t> table(size_t{1} << c.tablebits, 0xFFFF);
        Lh5Tree tree{};
        BuildDecodeTable(static_cast<int>(c.lengths.size()), c.lengths.data(), c.tablebits, table.data(), tree);
        for (const SlotRange& r : c.slots)
            for (int i = r.first; i <= r.last; ++i) ASSERT_EQ(table[static_cast<size_t>(i)], r.symbol) << "slot " << i;
    }
}

TEST(Lh5DecodeTable, RejectsLengthsThatAreNotACompleteCode) {
    std::vector<uint8_t> seventeen(3, 1);
    seventeen[0] = 17;  // 17 would also overflow the code space otherwise counted right
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"oversubscribed 1 2 2 2", {1, 2, 2, 2}},
        {"incomplete 1 2", {1, 2}},
        {"all zero", {0, 0, 0, 0, 0}},
        {"length above 16", seventeen},
        {"one symbol of length 1", {0, 1, 0}},
        {"incomplete by one 16-bit code", [] {
             std::vector<uint8_t> l(17, 0);
             for (int i = 0; i < 15; ++i) l[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
             l[15] = 16;  // 1/2 + ... + 1/2^15 + 1/2^16 leaves 1/2^16 free
             return l;
         }()},
    };
    for (const auto& [label, lengths] : cases) {
        SCOPED_TRACE(label);
        std::vector<uint16_t> table(256);
        Lh5Tree tree{};
        try {
            BuildDecodeTable(static_cast<int>(lengths.size()), lengths.data(), 8, table.data(), tree);
            ADD_FAILURE() << "no exception";
        } catch (const ELZHBadDecodeTable& e) {
            EXPECT_STREQ(e.what(), "Bad decode table in archive!");
        }
    }
}

// Lengths 1..13 for symbols 0..12 and 14 for symbols 13 and 14: symbol 13 is thirteen 1s
// and a 0, so with a 12-bit table it takes slot 4095 and two tree nodes.
TEST(Lh5DecodeTable, LongCodeWalksTheOverflowTree) {
    std::vector<uint8_t> lengths;
    for (int len = 1; len <= 13; ++len) lengths.push_back(static_cast<uint8_t>(len));
    lengths.push_back(14);
    lengths.push_back(14);
    const int nchar = static_cast<int>(lengths.size());
    std::vector<uint16_t> table(4096);
    Lh5Tree tree{};
    BuildDecodeTable(nchar, lengths.data(), 12, table.data(), tree);

    const uint16_t first = table[4095];
    ASSERT_GE(first, nchar);
    EXPECT_EQ(tree.left[first], 12);  // 1111 1111 1111 0
    const uint16_t second = tree.right[first];
    ASSERT_GE(second, nchar);
    EXPECT_EQ(tree.left[second], 13);
    EXPECT_EQ(tree.right[second], 14);
    EXPECT_EQ(table[4094], 11);  // 1111 1111 1110 fits the table

    // Decoding takes exactly the code's bits: symbols 13, 14, 0, 12 and 11, then 5 bits;
    // the expander's fast table decodes the same.
    std::vector<uint16_t> fast(4096);
    BuildFastTable(table.data(), 12, lengths.data(), nchar, fast.data());
    for (bool useFast : {false, true}) {
        SCOPED_TRACE(useFast ? "fast table" : "table");
        BitWriter w;
        w.PutString("11111111111110 11111111111111 0 1111111111110 111111111110 10110");
        MemoryByteSource source(w.Bytes());
        Lh5BitReader<MemoryByteSource> in(source);
        in.Prime();
        const auto decode = [&] {
            return useFast ? DecodeFastSymbol(in, fast.data(), 12, lengths.data(), nchar, tree)
                           : DecodeSymbol(in, table.data(), 12, lengths.data(), nchar, tree);
        };
        EXPECT_EQ(decode(), 13);
        EXPECT_EQ(decode(), 14);
        EXPECT_EQ(decode(), 0);
        EXPECT_EQ(decode(), 12);
        EXPECT_EQ(decode(), 11);
        EXPECT_EQ(in.TakeBits(5), 0b10110u);
    }
}

TEST(Lh5DecodeTable, DecodesCanonicalCodesAndSingleSymbolTables) {
    const uint8_t lengths[4] = {1, 2, 3, 3};
    uint16_t table[256];
    Lh5Tree tree{};
    BuildDecodeTable(4, lengths, 8, table, tree);
    BitWriter w;
    w.PutString("111 0 110 10 0 111");
    MemoryByteSource source(w.Bytes());
    Lh5BitReader<MemoryByteSource> in(source);
    in.Prime();
    std::vector<int> decoded;
    for (int i = 0; i < 6; ++i) decoded.push_back(DecodeSymbol(in, table, 8, lengths, 4, tree));
    EXPECT_EQ(decoded, (std::vector<int>{3, 0, 2, 1, 0, 3}));

    // A one-symbol table gives its symbol and consumes nothing.
    const uint8_t none[19] = {};
    FillSingleSymbolTable(19, 7, 8, table);
    EXPECT_EQ(DecodeSymbol(in, table, 8, none, 19, tree), 7);
    EXPECT_EQ(in.Window(), 0u);  // the stream ended: zero bits
    EXPECT_THROW(FillSingleSymbolTable(19, 19, 8, table), ELZHBadDecodeTable);
}

TEST(Lh5BitReader, TakesSkipsAndReadsZerosPastTheEnd) {
    MemoryByteSource source({0xA5, 0x0F, 0xFF});
    Lh5BitReader<MemoryByteSource> in(source);
    in.Prime();
    EXPECT_EQ(in.Window(), 0xA50Fu);
    EXPECT_EQ(in.TakeBits(0), 0u);
    EXPECT_EQ(in.Window(), 0xA50Fu);  // nothing discarded
    EXPECT_EQ(in.TakeBits(3), 0b101u);
    EXPECT_EQ(in.TakeBits(16), 0b0010100001111111u);
    in.SkipBits(17);
    EXPECT_EQ(in.Window(), 0u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(in.TakeBits(16), 0u);
    // Once the end is seen no further byte is asked for.
    EXPECT_EQ(source.Reads(), 4u);
}

// A source that hands out its bytes in blocks of the given sizes, as the method run hands
// out its chunks; it counts the blocks asked for.
class BlockSource {
public:
    BlockSource(std::vector<uint8_t> bytes, std::vector<size_t> sizes) : bytes_(std::move(bytes)), sizes_(sizes) {}
    int32_t TakeInput(const uint8_t*& data) {
        ++calls_;
        const size_t n = std::min(sizes_[next_ % sizes_.size()], bytes_.size() - pos_);
        ++next_;
        data = bytes_.data() + pos_;
        pos_ += n;
        return static_cast<int32_t>(n);
    }
    // Unused by a reader that takes blocks; here for the reader's byte form.
    uint8_t ReadByte() { return 0; }
    bool EndOfInput() const { return true; }
    int Calls() const { return calls_; }

private:
    std::vector<uint8_t> bytes_;
    std::vector<size_t> sizes_;
    size_t pos_ = 0;
    size_t next_ = 0;
    int calls_ = 0;
};

// Taking blocks, the reader gives the same bits as a byte at a time, and asks for a block
// exactly when the byte reader reads the block's first byte (or finds the end): the moment
// the method run fetches a chunk and reports progress does not move.
TEST(Lh5BitReader, BlocksGiveTheSameBitsAndFetchesAsSingleBytes) {
    std::mt19937 rng(5);
    std::vector<uint8_t> bytes(3000);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    const std::vector<std::vector<size_t>> blockings = {{1}, {3, 1, 7}, {8}, {9, 2}, {64, 5, 8, 13}, {8192}};
    for (const auto& sizes : blockings) {
        SCOPED_TRACE("first block " + std::to_string(sizes[0]));
        // The block starts, to count the blocks the byte reader has reached.
        std::vector<size_t> starts;
        for (size_t at = 0, k = 0; at < bytes.size(); at += sizes[k++ % sizes.size()]) starts.push_back(at);
        MemoryByteSource byteSource(bytes);
        BlockSource blockSource(bytes, sizes);
        Lh5BitReader<MemoryByteSource> one(byteSource);
        Lh5BitReader<BlockSource> blocks(blockSource);
        static_assert(Lh5BitReader<BlockSource>::kTakesBlocks && !Lh5BitReader<MemoryByteSource>::kTakesBlocks);
        one.Prime();
        blocks.Prime();
        for (int step = 0; step < 3000; ++step) {
            ASSERT_EQ(blocks.Window(), one.Window()) << "step " << step;
            const size_t read = std::min(byteSource.Reads(), bytes.size());
            const auto reached = static_cast<int>(
                std::upper_bound(starts.begin(), starts.end(), read == 0 ? 0 : read - 1) - starts.begin());
            const int expectedCalls = (read == 0 ? 0 : reached) + (byteSource.Reads() > bytes.size() ? 1 : 0);
            ASSERT_EQ(blockSource.Calls(), expectedCalls) << "step " << step;
            const int n = static_cast<int>(rng() % 18);
            if (rng() % 2) {
                blocks.SkipBits(n);
                one.SkipBits(n);
            } else {
                ASSERT_EQ(blocks.TakeBits(n % 17), one.TakeBits(n % 17)) << "step " << step;
            }
        }
    }
}

}  // namespace
}  // namespace tarnwick::compress
