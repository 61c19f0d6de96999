// The LH5 expander on hand-built streams, run inside the method run.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Lh5TestSupport.h"
#include "compress/Compress.h"
#include "platform/Stream.h"

namespace tarnwick::compress {
namespace {

using test::lh5::BitWriter;
using test::lh5::ExpandThroughRun;
using test::lh5::PutLiteralBlock;
using test::lh5::PutSingleSymbolBlock;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

constexpr uint32_t MatchSymbol(int length) { return static_cast<uint32_t>(length + 253); }

TEST(Lh5Expand, CountZeroReadsNothing) {
    int64_t read = -1;
    EXPECT_TRUE(ExpandThroughRun({0xFF, 0xFF, 0xFF}, 0, &read).empty());
    EXPECT_EQ(read, 0);
    EXPECT_TRUE(ExpandThroughRun({0xFF, 0xFF, 0xFF}, -5).empty());
}

TEST(Lh5Expand, SingleSymbolBlocksTakeNoBitsPerSymbol) {
    // 'A', then 256 more 'A' from a match of 256 at p = 0; both blocks single-symbol.
    BitWriter w;
    PutSingleSymbolBlock(w, 1, 'A', 0);
    PutSingleSymbolBlock(w, 1, MatchSymbol(256), 0);
    EXPECT_EQ(ExpandThroughRun(w.Bytes(), 257), std::vector<uint8_t>(257, 'A'));

    // Five symbols out of a 14-byte stream: the data ends after the header and the block
    // still yields all of them.
    BitWriter five;
    PutSingleSymbolBlock(five, 5, 'z', 0);
    EXPECT_EQ(ExpandThroughRun(five.Bytes(), 5), Bytes("zzzzz"));
}

TEST(Lh5Expand, StoredBlockSizeZeroMeans65536Symbols) {
    BitWriter w;
    PutSingleSymbolBlock(w, 0, 'x', 0);
    PutSingleSymbolBlock(w, 1, 'y', 0);
    std::vector<uint8_t> expected(65536, 'x');
    expected.push_back('y');
    EXPECT_EQ(ExpandThroughRun(w.Bytes(), 65537), expected);
}

TEST(Lh5Expand, MatchesReachBackIntoTheInitialSpaces) {
    // At r = 0, p = 9 (slot 4, plain bits 001) and length 4 copy four window spaces.
    BitWriter w;
    PutSingleSymbolBlock(w, 1, MatchSymbol(4), 4);
    w.Put(1, 3);
    PutLiteralBlock(w, Bytes("B"));
    EXPECT_EQ(ExpandThroughRun(w.Bytes(), 5), Bytes("    B"));
}

// Position slot j with plain bits x, tried on a window of known bytes: a 3-byte match
// must copy from p + 1 bytes back.
TEST(Lh5Expand, PositionSlotsAndTheirPlainBits) {
    struct Case {
        uint32_t slot, plain, p;
    };
    const Case cases[] = {{0, 0, 0},     {1, 0, 1},        {2, 0, 2},    {2, 1, 3},
                          {5, 7, 23},    {13, 0, 4096},    {13, 4095, 8191}};
    std::vector<uint8_t> prefix(8192);
    std::mt19937 rng(7);
    for (uint8_t& b : prefix) b = static_cast<uint8_t>(rng());
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + " plain " + std::to_string(c.plain));
        BitWriter w;
        for (size_t at = 0; at < prefix.size(); at += 4096)
            PutLiteralBlock(w, std::vector<uint8_t>(prefix.begin() + static_cast<long>(at),
                                                    prefix.begin() + static_cast<long>(at + 4096)));
        PutSingleSymbolBlock(w, 1, MatchSymbol(3), c.slot);
        if (c.slot > 1) w.Put(c.plain, static_cast<int>(c.slot - 1));
        std::vector<uint8_t> expected = prefix;
        for (int k = 0; k < 3; ++k) expected.push_back(expected[expected.size() - c.p - 1]);
        EXPECT_EQ(ExpandThroughRun(w.Bytes(), 8192 + 3), expected);
    }
}

// Matches of every distance class and length in a long output, against a byte-at-a-time
// model of the 8192-byte window: copies that overlap themselves (distances 1 to 16), that
// start or end across a multiple of 8192 bytes of output, and that run past the points
// where the expander moves its history to the front of its buffer.
TEST(Lh5Expand, MatchesAcrossWindowEndsAgreeWithAByteModel) {
    std::mt19937 rng(99);
    BitWriter w;
    std::vector<uint8_t> window(8192, ' ');
    std::vector<uint8_t> expected;
    const auto put = [&](uint8_t b) {
        window[expected.size() % 8192] = b;
        expected.push_back(b);
    };
    while (expected.size() < 150000) {
        std::vector<uint8_t> literals(1 + rng() % 300);
        for (uint8_t& b : literals) b = static_cast<uint8_t>('a' + rng() % 4);
        PutLiteralBlock(w, literals);
        for (uint8_t b : literals) put(b);
        // A block of matches of one length and one position slot, each with its own plain
        // bits: slot 0 is distance 1, slot j distances 2^(j-1) + 1 to 2^j.
        const int length = rng() % 4 == 0 ? 256 : 3 + static_cast<int>(rng() % 40);
        const uint32_t slot = static_cast<uint32_t>(rng() % 14);
        const int matches = 1 + static_cast<int>(rng() % 30);
        PutSingleSymbolBlock(w, static_cast<uint16_t>(matches), MatchSymbol(length), slot);
        for (int m = 0; m < matches; ++m) {
            uint32_t p = 0;
            if (slot > 0) {
                const uint32_t plain = slot > 1 ? static_cast<uint32_t>(rng() % (1u << (slot - 1))) : 0;
                if (slot > 1) w.Put(plain, static_cast<int>(slot - 1));
                p = (1u << (slot - 1)) + plain;
            }
            for (int k = 0; k < length; ++k) put(window[(expected.size() - p - 1) % 8192]);
        }
    }
    EXPECT_EQ(ExpandThroughRun(w.Bytes(), static_cast<int32_t>(expected.size())), expected);
}

// A block with every code written out: the code-length code (with the zero count after
// its third entry), zero runs of both kinds, a character/length code and a position code
// with codes of 6, 7, 8 and 13 bits (short lengths 110, 1110, 11110, 1111111110), whose
// longer codes go through the tree of the 8-bit table.
TEST(Lh5Expand, FullyCodedBlock) {
    BitWriter w;
    w.Put(6, 16);  // six symbols
    // Code-length code: 5 entries, lengths 0 2 2 | zero count 0 | 2 2.
    w.PutString("00101  000 010 010  00  010 010");
    // Canonical: symbol 1 = 00, 2 = 01, 3 = 10, 4 = 11.
    // Character/length lengths, 510 entries: 97 zeros, 'a' = 1, 'b' = 2, 5 zeros, 405 zeros,
    // symbol 509 (match of 256) = 2.
    w.Put(510, 9);
    w.PutString("01");  w.Put(97 - 20, 9);
    w.PutString("10");                      // length 1
    w.PutString("11");                      // length 2
    w.PutString("00");  w.Put(5 - 3, 4);
    w.PutString("01");  w.Put(405 - 20, 9);
    w.PutString("11");                      // length 2
    // Position code, 14 entries: slot k has length k + 1, slot 13 length 13.
    w.Put(14, 4);
    w.PutString("001 010 011 100 101 110 1110 11110 111110 1111110 11111110 111111110 1111111110 1111111110");
    // Codes: 'a' = 0, 'b' = 10, match 256 = 11; slot k = k ones and a 0, slot 13 = 13 ones.
    w.PutString("0 10 0");                  // a b a
    w.PutString("11 0");                    // 256 bytes from p = 0: 'a'
    w.PutString("11 11111110 110001");      // slot 7 + plain 6 bits: p = 64 + 49 = 113
    w.PutString("11 1111111111111 000000000000");  // slot 13: p = 4096, back into the spaces

    std::vector<uint8_t> expected = Bytes("aba");
    for (int k = 0; k < 256; ++k) expected.push_back(expected[expected.size() - 1]);
    for (int k = 0; k < 256; ++k) expected.push_back(expected[expected.size() - 114]);
    for (int k = 0; k < 256; ++k) expected.push_back(' ');
    EXPECT_EQ(ExpandThroughRun(w.Bytes(), static_cast<int32_t>(expected.size())), expected);
}

TEST(Lh5Expand, ZeroCountFollowsTheThirdCodeLengthEvenWhenItIsTheLast) {
    BitWriter w;
    w.Put(3, 16);
    w.PutString("00011 001 010 010 00");  // three code-length lengths and the zero count
    w.Put(0, 9);
    w.Put('Q', 9);
    w.Put(0, 4);
    w.Put(0, 4);
    EXPECT_EQ(ExpandThroughRun(w.Bytes(), 3), Bytes("QQQ"));
}

// Bad tables. Cases the format leaves open are refused as well: a character/length count
// above 510, a zero run past entry 510, and a one-symbol code whose symbol is outside its
// alphabet.
TEST(Lh5Expand, BadTablesRaiseBadDecodeTable) {
    const auto header = [](BitWriter& w) {
        w.Put(1, 16);
        w.PutString("00011 001 010 010 00");  // code-length code: 0 = 0, 1 = 10, 2 = 11
    };
    struct Case {
        const char* label;
        std::vector<uint8_t> stream;
    };
    std::vector<Case> cases;
    // Blocks whose first 510 character/length lengths already form a complete code ('a' of
    // length 1, 'b' and 'c' of length 2), followed by a one-symbol position code and ten
    // coded bytes: only the count check, or only the zero-run check, can refuse them.
    const auto overshootingLengths = [](bool countAbove510) {
        BitWriter w;
        w.Put(10, 16);
        w.PutString("00101  000 010 010  00  010 010");  // code-length code: 1 = 00, 2 = 01, 3 = 10, 4 = 11
        w.Put(countAbove510 ? 511 : 510, 9);
        w.PutString("01");  w.Put(97 - 20, 9);          // entries 0 to 96: zero
        w.PutString("10 11 11");                        // 'a' = 1, 'b' = 2, 'c' = 2
        if (countAbove510) {
            w.PutString("01");  w.Put(410 - 20, 9);     // entries 100 to 509: zero
            w.PutString("10");                          // entry 510: length 1
        } else {
            w.PutString("01");  w.Put(411 - 20, 9);     // entries 100 to 510: zero, one too many
        }
        w.Put(0, 4);
        w.Put(0, 4);                                    // position code: slot 0 only
        w.PutString("0 10 0 10 0 10 0 10 0 10");        // ababababab
        return w.Bytes();
    };
    cases.push_back({"character/length count 511", overshootingLengths(true)});
    cases.push_back({"zero run past entry 510", overshootingLengths(false)});
    {
        BitWriter w;
        header(w);
        w.Put(3, 9);
        w.PutString("0 0 0");  // three zero lengths only
        cases.push_back({"all lengths zero", w.Bytes()});
    }
    {
        BitWriter w;
        w.Put(1, 16);
        w.PutString("00011 001 001 001 00");  // code-length lengths 1 1 1: oversubscribed
        cases.push_back({"oversubscribed code-length code", w.Bytes()});
    }
    {
        BitWriter w;
        w.Put(1, 16);
        w.PutString("00011 001 010 11111111111110 00");  // a code length of 17
        cases.push_back({"code length above 16", w.Bytes()});
    }
    {
        // A one-symbol character code, then a position code of lengths 1 and 2.
        BitWriter v;
        v.Put(1, 16);
        v.Put(0, 5);
        v.Put(0, 5);
        v.Put(0, 9);
        v.Put('a', 9);
        v.PutString("0010 001 010");
        cases.push_back({"incomplete position code", v.Bytes()});
    }
    for (uint32_t symbol : {510u, 511u}) {
        BitWriter w;
        PutSingleSymbolBlock(w, 1, symbol, 0);
        cases.push_back({"single character/length symbol past 509", w.Bytes()});
    }
    for (uint32_t symbol : {14u, 15u}) {
        BitWriter w;
        PutSingleSymbolBlock(w, 1, 'a', symbol);
        cases.push_back({"single position symbol past 13", w.Bytes()});
    }
    {
        BitWriter w;
        w.Put(1, 16);
        w.Put(0, 5);
        w.Put(19, 5);
        cases.push_back({"single code-length symbol past 18", w.Bytes()});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            ExpandThroughRun(c.stream, 10);
            ADD_FAILURE() << "no exception";
        } catch (const ELZHBadDecodeTable& e) {
            EXPECT_STREQ(e.what(), "Bad decode table in archive!");
        }
    }
}

// Entries of the engine: an LH5 entry expands with its checksum test; a bad table is
// reported as such in a free entry and as a wrong key in a locked one.
TEST(Lh5Expand, EntriesThroughTheEngine) {
    const std::vector<uint8_t> original = Bytes("an entry, an entry, an entry of the LH5 method");
    const std::vector<uint8_t> coded = test::lh5::EncodeThroughSink(original);
    int32_t sum = 0;
    for (uint8_t b : original) sum += b;
    const auto expand = [&](TCompress& engine, const std::vector<uint8_t>& data, int32_t lockLevel, int32_t stored) {
        MemoryStream source(data);
        MemoryStream destination;
        engine.ExpandEntry(destination, source, lockLevel, "LH5", coLZH5, stored, static_cast<int32_t>(original.size()),
                           static_cast<int32_t>(data.size()));
        return destination.Bytes();
    };
    TCompress engine;
    EXPECT_EQ(expand(engine, coded, 0, sum), original);
    EXPECT_THROW(expand(engine, coded, 0, sum + 1), EBadChecksum);

    BitWriter bad;
    bad.Put(1, 16);
    bad.PutString("00011 001 001 001 00");  // oversubscribed code-length code
    EXPECT_THROW(expand(engine, bad.Bytes(), 0, 0), ELZHBadDecodeTable);
    engine.Key = 0x1234567;
    EXPECT_THROW(expand(engine, bad.Bytes(), 1, 0), EInvalidKey);
    EXPECT_EQ(expand(engine, coded, 1, sum + engine.Key), original);
}

// Whatever the bits, the expander either refuses a table or writes the count (plus at most
// the rest of one match); under the sanitizers this also shows that no table is overrun.
TEST(Lh5Expand, ArbitraryBitsNeverRunAway) {
    std::mt19937 rng(2024);
    // Valid start for mutated streams: the fully coded block above, in a plainer form.
    BitWriter base;
    PutLiteralBlock(base, Bytes("mutate me, mutate me, mutate me"));
    PutSingleSymbolBlock(base, 40, MatchSymbol(200), 3);
    const std::vector<uint8_t> valid = base.Bytes();
    int refused = 0, expanded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> stream;
        if (round % 2 == 0) {
            stream.resize(1 + rng() % 300);
            for (uint8_t& b : stream) b = static_cast<uint8_t>(rng());
            // Favour small counts so that the decoder reaches its code tables.
            stream[0] = static_cast<uint8_t>(rng() % 4);
        } else {
            stream = valid;
            for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0; --flips)
                stream[rng() % stream.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        }
        const int32_t count = static_cast<int32_t>(1 + rng() % 20000);
        try {
            const std::vector<uint8_t> out = ExpandThroughRun(stream, count);
            ASSERT_GE(out.size(), static_cast<size_t>(count));
            ASSERT_LT(out.size(), static_cast<size_t>(count) + 256);
            ++expanded;
        } catch (const ELZHBadDecodeTable&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(expanded, 0);
}

}  // namespace
}  // namespace tarnwick::compress
