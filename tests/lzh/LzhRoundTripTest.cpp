// The LZH encoder and expander together, through the method run and through TCompress;
// damaged and ciphered data.
#include <gtest/gtest.h>

#include <memory>

#include "LzhTestHelpers.h"
#include "common/Corpus.h"
#include "compress/Compress.h"
#include "compress/LZHDecode.h"
#include "compress/Methods.h"
#include "platform/Stream.h"

namespace tarnwick::test::lzh {
namespace {

struct Input {
    const char* label;
    std::vector<uint8_t> bytes;
    bool shrinks = false;  // must come out smaller than it went in
};

std::vector<Input> RoundTripInputs() {
    std::vector<uint8_t> text = bench::MakeBenchCorpus(240'000);
    text.resize(120'000);  // the text-like half
    return {
        {"empty", {}},
        {"one byte", {0x41}},
        {"one space (matches the initial window only from the second byte on)", {0x20}},
        {"all equal", std::vector<uint8_t>(100'000, 0xAB), true},
        {"all spaces", std::vector<uint8_t>(10'000, 0x20), true},
        {"random", RandomBytes(70'000, 1)},
        {"text", text, true},
        {"long mixed corpus, several tree rebuilds", bench::MakeBenchCorpus(600'000), true},
        {"symbols up to just before the first rebuild", LiteralOnlyBytes(32'454, 2)},
        {"the 32455th symbol rebuilds", LiteralOnlyBytes(32'455, 3)},
        {"the first symbol after the rebuild", LiteralOnlyBytes(32'456, 4)},
        {"literals across three rebuilds", LiteralOnlyBytes(120'000, 5)},
        {"matches ending exactly at the end", std::vector<uint8_t>(4096 + 60, 'x')},
    };
}

TEST(LzhRoundTrip, ExpandsTheEncoderOutputToTheInput) {
    for (const Input& input : RoundTripInputs()) {
        const std::vector<uint8_t> coded = Encode(input.bytes);
        const std::vector<uint8_t> expanded = Expand(coded, static_cast<int32_t>(input.bytes.size()));
        ASSERT_EQ(expanded.size(), input.bytes.size()) << input.label;
        EXPECT_TRUE(expanded == input.bytes) << input.label;
        if (input.shrinks) {
            EXPECT_LT(coded.size(), input.bytes.size()) << input.label << " does not shrink";
        }
    }
}

TEST(LzhRoundTrip, CompressesRepetitiveDataWithLongMatches) {
    // 100000 equal bytes: one literal, then matches of 60 (about 1667 of them, each a
    // short length code plus 9 position bits) -- a few kilobytes at most.
    const std::vector<uint8_t> coded = Encode(std::vector<uint8_t>(100'000, 0xAB));
    EXPECT_LT(coded.size(), 4000u);
    // The text half of the corpus must shrink clearly.
    std::vector<uint8_t> text = bench::MakeBenchCorpus(400'000);
    text.resize(200'000);
    EXPECT_LT(Encode(text).size(), text.size() * 55 / 100);
}

// Bytes the symbols of a stream would produce, symbol by symbol, until they reach count:
// more than count when the last match runs past it.
int64_t BytesOfSymbols(const std::vector<uint8_t>& stream, int32_t count) {
    namespace fmt = compress::lzh;
    MemoryStream source(stream);
    MemoryStream unused;
    compress::TCompThreadSafety run;
    run.BeginRun(unused, source, false, 0, static_cast<int32_t>(stream.size()), {});
    fmt::LzhBitReader bits(run);
    auto tree = std::make_unique<fmt::AdaptiveTree>();
    tree->Start();
    int64_t produced = 0;
    while (produced < count) {
        const int symbol = fmt::DecodeSymbol(*tree, bits);
        if (symbol < 256) {
            ++produced;
        } else {
            fmt::DecodePosition(bits);
            produced += fmt::MatchLength(symbol);
        }
    }
    run.AbandonRun();
    return produced;
}

TEST(LzhEncoder, LastMatchEndsExactlyAtTheCount) {
    // Runs of one byte end in a match of whatever length is left: 1000 = 1 literal,
    // 16 matches of 60 and one of 39.
    for (size_t size : {3u, 4u, 61u, 62u, 1000u, 4156u, 4157u, 65'537u}) {
        const std::vector<uint8_t> data(size, 'q');
        EXPECT_EQ(BytesOfSymbols(Encode(data), static_cast<int32_t>(size)), static_cast<int64_t>(size)) << size;
    }
    const std::vector<uint8_t> corpus = bench::MakeBenchCorpus(300'001);
    EXPECT_EQ(BytesOfSymbols(Encode(corpus), 300'001), 300'001);
}

TEST(LzhExpander, CountZeroReadsNothing) {
    MemoryStream source(std::vector<uint8_t>(100, 0xFF));
    MemoryStream expanded;
    compress::TCompThreadSafety run;
    int reports = 0;
    run.BeginRun(expanded, source, false, 0, 100, [&](int32_t&) { ++reports; });
    compress::ExpandLZH(run, 0);
    run.FinishRun();
    EXPECT_TRUE(expanded.Bytes().empty());
    EXPECT_EQ(source.Position(), 0);
    EXPECT_EQ(reports, 0);
}

TEST(LzhExpander, StopsAtTheCountEvenInsideAMatch) {
    // 'A', then a match of 5 at position 0: with a count of 3 the match is cut after two bytes.
    EXPECT_EQ(Expand(FromBits("111001101 10001110 000 000000"), 3), (std::vector<uint8_t>{'A', 'A', 'A'}));
}

TEST(LzhExpander, BadInputGivesExactlyCountBytes) {
    bench::CorpusRandom rng(99);
    for (int trial = 0; trial < 300; ++trial) {
        const auto stream = RandomBytes(rng.Below(3000), 1000 + trial);
        const auto count = static_cast<int32_t>(rng.Below(40'000));
        EXPECT_EQ(Expand(stream, count).size(), static_cast<size_t>(count)) << "trial " << trial;
    }
    // A stream cut short expands its beginning correctly and pads the rest from zero bits.
    const std::vector<uint8_t> data = bench::MakeBenchCorpus(50'000);
    std::vector<uint8_t> coded = Encode(data);
    coded.resize(coded.size() / 2);
    const std::vector<uint8_t> expanded = Expand(coded, static_cast<int32_t>(data.size()));
    ASSERT_EQ(expanded.size(), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 5000, expanded.begin()));
    EXPECT_FALSE(expanded == data);
}

// The stored checksum of a locked entry: sum + key, wrapping.
int32_t WithKey(int32_t sum, int32_t key) {
    return static_cast<int32_t>(static_cast<uint32_t>(sum) + static_cast<uint32_t>(key));
}

// One LZH entry through TCompress::ExpandEntry: checksum, key and cipher tests.
class LzhEntry : public ::testing::Test {
protected:
    void SetUp() override {
        data = bench::MakeBenchCorpus(100'000);
        for (uint8_t b : data) sum += b;
    }
    std::vector<uint8_t> Coded(int32_t key) {
        MemoryStream source(data);
        MemoryStream coded;
        compress::EncodeSink sink(coded, key);
        compress::EncodeLZH(source, static_cast<int64_t>(data.size()), sink);
        sink.Flush();
        return coded.Bytes();
    }
    // Expands an entry; the output lands in `expanded`.
    void ExpandEntry(compress::TCompress& c, const std::vector<uint8_t>& coded, int32_t lockLevel, int32_t checksum) {
        MemoryStream source(coded);
        expanded.Clear();
        c.ExpandEntry(expanded, source, lockLevel, "LZH", compress::coLZH, checksum,
                      static_cast<int32_t>(data.size()), static_cast<int32_t>(coded.size()));
    }
    std::vector<uint8_t> data;
    int32_t sum = 0;
    MemoryStream expanded;
};

TEST_F(LzhEntry, FreeEntryExpandsAndDamageShowsAsBadChecksum) {
    compress::TCompress c;
    std::vector<uint8_t> coded = Coded(0);
    ExpandEntry(c, coded, 0, sum);
    EXPECT_TRUE(expanded.Bytes() == data);

    coded[coded.size() / 3] ^= 0x10;
    EXPECT_THROW(ExpandEntry(c, coded, 0, sum), compress::EBadChecksum);
}

TEST_F(LzhEntry, CipheredEntryNeedsTheRightKey) {
    const int32_t key = 0x5A17C3E9;
    const std::vector<uint8_t> coded = Coded(key);
    compress::TCompress c;
    c.Key = key;
    ExpandEntry(c, coded, 2, WithKey(sum, key));
    EXPECT_TRUE(expanded.Bytes() == data);

    c.Key = key ^ 0x00010000;  // one wrong key byte garbles every fourth byte
    EXPECT_THROW(ExpandEntry(c, coded, 2, WithKey(sum, key)), compress::EInvalidKey);
}

}  // namespace
}  // namespace tarnwick::test::lzh
