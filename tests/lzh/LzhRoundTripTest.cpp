// The LZH encoder and expander together, through the method run and through TCompress;
// damaged and ciphered data.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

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

// A memory stream that notes every read and write in a shared log.
class LoggedStream : public MemoryStream {
public:
    LoggedStream(std::vector<uint8_t> bytes, std::string name, std::vector<std::string>& log)
        : MemoryStream(std::move(bytes)), name_(std::move(name)), log_(log) {}
    int32_t Read(void* buffer, int32_t count) override {
        const int32_t n = MemoryStream::Read(buffer, count);
        log_.push_back(name_ + " read " + std::to_string(count) + " -> " + std::to_string(n));
        return n;
    }
    int32_t Write(const void* buffer, int32_t count) override {
        log_.push_back(name_ + " write " + std::to_string(count));
        return MemoryStream::Write(buffer, count);
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// The expander as the format describes it, one NextBit per level of the tree and one
// WriteByte per byte: the reference for the calls the method run sees.
void ExpandBitByBit(compress::TCompThreadSafety& run, int32_t count) {
    namespace fmt = compress::lzh;
    auto tree = std::make_unique<fmt::AdaptiveTree>();
    tree->Start();
    fmt::LzhBitReader bits(run);
    std::vector<uint8_t> window(fmt::kWindowSize, 0);
    std::fill(window.begin(), window.begin() + fmt::kFirstWindowPosition, fmt::kWindowFill);
    int r = fmt::kFirstWindowPosition;
    for (int32_t done = 0; done < count;) {
        int c = tree->Son(fmt::kRoot);
        while (c < fmt::kNodes) c = tree->Son(c + static_cast<int>(bits.NextBit()));
        const int symbol = c - fmt::kNodes;
        tree->Update(symbol);
        if (symbol < 256) {
            run.WriteByte(static_cast<uint8_t>(symbol));
            window[static_cast<size_t>(r)] = static_cast<uint8_t>(symbol);
            r = fmt::WindowIndex(r + 1);
            ++done;
            continue;
        }
        const int from = r - fmt::DecodePosition(bits) - 1;
        const int length = std::min(fmt::MatchLength(symbol), count - done);
        for (int k = 0; k < length; ++k) {
            const uint8_t b = window[static_cast<size_t>(fmt::WindowIndex(from + k))];
            run.WriteByte(b);
            window[static_cast<size_t>(r)] = b;
            r = fmt::WindowIndex(r + 1);
        }
        done += length;
    }
}

// Everything one expansion shows outside: reads of the source, writes of the destination
// and progress reports in their order, an overrun, the sum, and how many input bytes are
// left to read after it (the bytes it consumed).
std::vector<std::string> RunLog(bool reference, const std::vector<uint8_t>& stream, int32_t count, int32_t key,
                                int abortAtReport) {
    std::vector<std::string> log;
    LoggedStream source(stream, "source", log);
    LoggedStream destination({}, "destination", log);
    compress::TCompThreadSafety run;
    int reports = 0;
    run.BeginRun(destination, source, key != 0, key, static_cast<int32_t>(stream.size()), [&](int32_t& percent) {
        log.push_back("progress " + std::to_string(percent));
        if (++reports == abortAtReport) percent = -1;
    });
    run.GuardOverrun(true);
    try {
        if (reference) {
            ExpandBitByBit(run, count);
        } else {
            compress::ExpandLZH(run, count);
        }
        log.push_back("sum " + std::to_string(run.OutputSum()));
        int left = 0;
        while (true) {
            run.ReadByte();
            if (run.EndOfInput()) break;
            ++left;
        }
        log.push_back("left " + std::to_string(left));
        run.FinishRun();
    } catch (const compress::EInputOverrun&) {
        log.push_back("overrun");
        run.AbandonRun();
    }
    return log;
}

TEST(LzhExpander, CallsTheMethodRunExactlyAsBitByBitDecoding) {
    // The expander takes the bits of a walk down the tree from a lookahead and writes a
    // match as a block; the reads, writes and reports must come as from the plain
    // decoder, including at chunk ends, at the end of the data, on abort and on overrun.
    const std::vector<uint8_t> data = bench::MakeBenchCorpus(60'000);
    const auto size = static_cast<int32_t>(data.size());
    const std::vector<uint8_t> coded = Encode(data);
    const int32_t key = 0x3C5A9613;
    MemoryStream plainSource(data);
    MemoryStream cipheredCoded;
    {
        compress::EncodeSink sink(cipheredCoded, key);
        compress::EncodeLZH(plainSource, static_cast<int64_t>(data.size()), sink);
        sink.Flush();
    }
    std::vector<uint8_t> cut = coded;
    cut.resize(coded.size() * 2 / 3);
    struct Case {
        const char* label;
        std::vector<uint8_t> stream;
        int32_t count;
        int32_t key;
        int abortAtReport;
    };
    const Case cases[] = {
        {"whole stream over several chunks", coded, size, 0, 0},
        {"ciphered", cipheredCoded.Bytes(), size, key, 0},
        {"count short of the data (bytes left over)", coded, size / 2, 0, 0},
        {"cut short: zero bits until the overrun guard stops it", cut, size, 0, 0},
        {"cut short, a count the zero bits can reach", cut, static_cast<int32_t>(cut.size()) * 2 + 5000, 0, 0},
        {"aborted at the second chunk", coded, size, 0, 2},
        {"random bytes", RandomBytes(20'000, 7), 90'000, 0, 0},
        {"a few bytes", FromBits("111001101 10001110 000 000000"), 6, 0, 0},
        {"one byte, many symbols", {0x00}, 2000, 0, 0},
        {"empty input", {}, 300, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> expected = RunLog(true, c.stream, c.count, c.key, c.abortAtReport);
        const std::vector<std::string> actual = RunLog(false, c.stream, c.count, c.key, c.abortAtReport);
        EXPECT_EQ(actual, expected) << c.label;
    }
}

TEST(LzhExpander, WalkFromTheLookaheadLeavesTheReaderAsBitByBit) {
    // Two readers over the same stream: one decodes through DecodeSymbol (the lookahead,
    // Skip and the table of the first levels), the other walks the tree with NextBit. After
    // every symbol both must hold the same buffered bits and have read the same input
    // bytes; chunk ends, tree rebuilds and the end of the data are crossed on the way.
    namespace fmt = compress::lzh;
    for (const auto& [label, stream] : {std::pair<std::string, std::vector<uint8_t>>{"corpus", Encode(bench::MakeBenchCorpus(150'000))},
                                        {"random", RandomBytes(12'000, 11)}}) {
        MemoryStream sourceA(stream), sourceB(stream), sinkA, sinkB;
        compress::TCompThreadSafety runA, runB;
        runA.BeginRun(sinkA, sourceA, false, 0, static_cast<int32_t>(stream.size()), {});
        runB.BeginRun(sinkB, sourceB, false, 0, static_cast<int32_t>(stream.size()), {});
        fmt::LzhBitReader bitsA(runA), bitsB(runB);
        auto treeA = std::make_unique<fmt::AdaptiveTree>();
        auto treeB = std::make_unique<fmt::AdaptiveTree>();
        treeA->Start();
        treeB->Start();
        const int symbols = static_cast<int>(stream.size()) * 2;  // runs well past the end
        for (int i = 0; i < symbols; ++i) {
            const int a = fmt::DecodeSymbol(*treeA, bitsA);
            int c = treeB->Son(fmt::kRoot);
            while (c < fmt::kNodes) c = treeB->Son(c + static_cast<int>(bitsB.NextBit()));
            const int b = c - fmt::kNodes;
            treeB->Update(b);
            ASSERT_EQ(a, b) << label << ", symbol " << i;
            ASSERT_EQ(bitsA.BufferedBits(), bitsB.BufferedBits()) << label << ", symbol " << i;
            uint8_t nextA = 0, nextB = 0;
            ASSERT_EQ(runA.PeekByte(0, nextA), runB.PeekByte(0, nextB)) << label << ", symbol " << i;
            ASSERT_EQ(nextA, nextB) << label << ", symbol " << i;
            ASSERT_EQ(sourceA.Position(), sourceB.Position()) << label << ", symbol " << i;
            if (a >= 256) {
                ASSERT_EQ(fmt::DecodePosition(bitsA), fmt::DecodePosition(bitsB)) << label;
            }
        }
        runA.AbandonRun();
        runB.AbandonRun();
    }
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
