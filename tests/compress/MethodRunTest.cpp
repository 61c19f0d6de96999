// The method run: percentages, progress and abort, the key cipher, chunked and limited
// input, the checksum and the guard against runaway decoding.
#include <gtest/gtest.h>

#include "ArchiveBytes.h"
#include "compress/Compress.h"
#include "compress/Methods.h"

namespace tarnwick::compress {
namespace {

using test::Bytes;

// Small totals use done × 100 / total; for example, 8192 × 100 / 24576 = 33.3, truncated to 33.
// Large totals divide first, which keeps the product from overflowing: 300000 / 100 = 3000, and
// 150000 / 3000 = 50. A total of 0 yields 100.
TEST(PercentOf, Table) {
    struct Case {
        int32_t done, total, expected;
    };
    const Case cases[] = {
        {50000, 100000, 50},     // small totals: done * 100 div total
        {99999, 100000, 99},     // truncating
        {100000, 100000, 100},
        {150000, 300000, 50},    // large totals: done div (total div 100)
        {1, 100001, 0},
        {2147483647, 2147483647, 100},  // no overflow at the top of the range
        {8192, 24576, 33},
        {0, 0, 100},             // nothing to do: no division by zero
    };
    for (const auto& c : cases) EXPECT_EQ(PercentOf(c.done, c.total), c.expected) << c.done << " of " << c.total;
}

// Runs a method over bytes and gives the output; sum receives the checksum.
Bytes RunBytes(TCompress& engine, uint8_t method, const Bytes& input, int32_t& sum, bool ciphered = false,
          int32_t inputSize = -1) {
    MemoryStream source(input);
    MemoryStream out;
    // A negative inputSize means the whole input. A smaller value lets a test limit how much is
    // read. The destination size is always 0.
    engine.RunMethod(out, source, ciphered, sum, method, 0,
                     inputSize < 0 ? static_cast<int32_t>(input.size()) : inputSize);
    return out.Bytes();
}

// The limit ends 7 bytes into the third chunk. Exactly that many bytes are copied, the source is
// left right after them, and the sum covers only those bytes.
TEST(MethodRun, ReadsOnlyTheInputSizeAndLeavesTheSourceAfterIt) {
    TCompress engine;
    const Bytes input = test::MixedData(3 * kChunkSize + 100);
    MemoryStream source(input);
    MemoryStream out;
    int32_t sum = 0;
    const int32_t limit = 2 * kChunkSize + 7;
    engine.RunMethod(out, source, false, sum, coNone, 0, limit);
    EXPECT_EQ(out.Bytes(), Bytes(input.begin(), input.begin() + limit));
    EXPECT_EQ(source.Position(), limit);
    EXPECT_EQ(sum, test::SumOf(out.Bytes()));
}

// With key 0x44332211, the key bytes are used lowest first: byte 0 is XORed with 0x11, byte 3 with
// 0x44, and byte 4 wraps back to 0x11. Each run restarts at K0, the flag false copies the bytes
// untouched, and key 0 deciphers nothing even when the flag is set.
TEST(MethodRun, DeciphersWithTheKeyBytesInOrderAndRestartsEachRun) {
    TCompress engine;
    engine.Key = 0x44332211;
    const Bytes plain = test::ToBytes("ABCDEFGHIJ");
    const Bytes coded = test::Ciphered(plain, engine.Key);
    EXPECT_EQ(coded[0], 'A' ^ 0x11);
    EXPECT_EQ(coded[3], 'D' ^ 0x44);
    EXPECT_EQ(coded[4], 'E' ^ 0x11);
    int32_t sum = 0;
    EXPECT_EQ(RunBytes(engine, coNone, coded, sum, true), plain);
    EXPECT_EQ(sum, test::SumOf(plain));
    EXPECT_EQ(RunBytes(engine, coNone, coded, sum, true), plain) << "a second run starts again at K0";
    EXPECT_EQ(RunBytes(engine, coNone, coded, sum, false), coded) << "not ciphered: bytes as they are";
    engine.Key = 0;
    EXPECT_EQ(RunBytes(engine, coNone, coded, sum, true), coded) << "no key: nothing to decipher";
}

// For three chunks, the engine reports 0 before the first one and then 33, 66 and 100 as each
// chunk is done, from 1/3 and 2/3 truncated. A final 100 closes the run.
TEST(MethodRun, ReportsProgressPerChunkFrom0To100) {
    TCompress engine;
    std::vector<int32_t> seen;
    engine.OnShowProgress = [&](int32_t& percent) { seen.push_back(percent); };
    int32_t sum = 0;
    const Bytes input(3 * kChunkSize, 7);
    EXPECT_EQ(RunBytes(engine, coNone, input, sum).size(), input.size());
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 33, 66, 100, 100}));
}

// Setting the percent to -1 aborts the run. At the first report nothing has been read or written
// yet, and the caller's sum of 1234 is left alone.
TEST(MethodRun, AbortAtTheFirstReportDoesNothing) {
    TCompress engine;
    engine.OnShowProgress = [](int32_t& percent) { percent = -1; };
    MemoryStream source(Bytes(100, 1));
    MemoryStream out;
    int32_t sum = 1234;
    engine.RunMethod(out, source, false, sum, coNone, 0, 100);
    EXPECT_TRUE(out.Bytes().empty());
    EXPECT_EQ(source.Position(), 0);
    EXPECT_EQ(sum, 1234) << "the caller's value stays";
}

// Aborting at the third report leaves one chunk of output. The sum covers just that chunk: 9 ×
// kChunkSize.
TEST(MethodRun, AbortLaterEndsTheInputThere) {
    TCompress engine;
    int reports = 0;
    engine.OnShowProgress = [&](int32_t& percent) {
        if (++reports == 3) percent = -1;  // 0, then the first chunk, then the second chunk
    };
    int32_t sum = 0;
    const Bytes out = RunBytes(engine, coNone, Bytes(3 * kChunkSize, 9), sum);
    EXPECT_EQ(out.size(), static_cast<size_t>(kChunkSize));
    EXPECT_EQ(sum, 9 * kChunkSize);
}

// Methods 5 and above write nothing and set the sum to 0, replacing the 55 set before the loop.
TEST(MethodRun, MethodsFiveAndAboveRunNothing) {
    TCompress engine;
    int32_t sum = 55;
    for (uint8_t method : {5, 6, 200, 255}) {
        EXPECT_TRUE(RunBytes(engine, method, Bytes(10, 1), sum).empty());
        EXPECT_EQ(sum, 0);
    }
}

// Read yields nothing, and Write claims only half of each count, so every write comes up short.
class FailingStream : public Stream {
public:
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void*, int32_t count) override { return count / 2; }
    int64_t Seek(int64_t, platform::SeekOrigin) override { return 0; }
};

// A short write surfaces as EWriteError. The engine is then run again to show that the failed run
// left nothing behind that blocks the next one.
TEST(MethodRun, ShortWritePropagatesAsStreamWriteError) {
    TCompress engine;
    MemoryStream source(Bytes(100, 1));
    FailingStream out;
    int32_t sum = 0;
    try {
        engine.RunMethod(out, source, false, sum, coNone, 0, 100);
        FAIL() << "no exception";
    } catch (const EWriteError& e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
    // The engine is usable again afterwards.
    MemoryStream again(Bytes(3, 2));
    MemoryStream out2;
    engine.RunMethod(out2, again, false, sum, coNone, 0, 3);
    EXPECT_EQ(out2.Bytes(), Bytes(3, 2));
}

// 8421505 × 255 = 2147483775, which is 128 above INT32_MAX, so the 32-bit sum wraps to
// -2147483521. ExpandEntry must compare this wrapped value with the stored one without failing.
TEST(MethodRun, SumWrapsPast2147483647) {
    // 8421505 bytes of 0xFF add up to 2147483775, which wraps to a negative 32-bit pattern.
    TCompress engine;
    const Bytes input(8421505, 0xFF);
    int32_t sum = 0;
    RunBytes(engine, coNone, input, sum);
    EXPECT_EQ(sum, static_cast<int32_t>(uint32_t{2147483775u}));
    EXPECT_LT(sum, 0);
    MemoryStream source(input);
    MemoryStream out;
    EXPECT_NO_THROW(engine.ExpandEntry(out, source, 0, "NON", coNone, sum, 8421505, 8421505));
}

// The run is driven directly. Past the end of a 2-byte input, ReadByte yields 0 and EndOfInput
// stays true as long as no guard is set. A new BeginRun with size 0 and the guard on allows
// kReadsPastEndLimit reads, then throws EInputOverrun. AbandonRun ends the run that the exception
// interrupted.
TEST(MethodRun, GuardStopsReadsFarPastTheEnd) {
    TCompThreadSafety run;
    MemoryStream source(Bytes{1, 2});
    MemoryStream out;
    run.BeginRun(out, source, false, 0, 2, nullptr);
    EXPECT_EQ(run.ReadByte(), 1);
    EXPECT_EQ(run.ReadByte(), 2);
    // Unguarded: zeros for as long as the method asks.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(run.ReadByte(), 0);
        ASSERT_TRUE(run.EndOfInput());
    }
    run.BeginRun(out, source, false, 0, 0, nullptr);
    run.GuardOverrun(true);
    for (int i = 0; i < TCompThreadSafety::kReadsPastEndLimit; ++i) run.ReadByte();
    EXPECT_THROW(run.ReadByte(), EInputOverrun);
    run.AbandonRun();
}

// Once the input is used up, a guarded run accepts at least kOutputPastEndLimit more output bytes,
// and at most one extra chunk beyond that, before it throws EInputOverrun. The loop stops at twice
// the limit, so a missing guard ends the loop instead of letting it spin.
TEST(MethodRun, GuardStopsOutputFarPastTheEnd) {
    TCompThreadSafety run;
    MemoryStream source;
    MemoryStream out;
    run.BeginRun(out, source, false, 0, 0, nullptr);
    run.GuardOverrun(true);
    run.ReadByte();  // the input is used up
    ASSERT_TRUE(run.EndOfInput());
    int64_t written = 0;
    try {
        for (; written < 2 * TCompThreadSafety::kOutputPastEndLimit; ++written) run.WriteByte(0);
    } catch (const EInputOverrun&) {
    }
    run.AbandonRun();
    EXPECT_GE(written, TCompThreadSafety::kOutputPastEndLimit);
    EXPECT_LE(written, TCompThreadSafety::kOutputPastEndLimit + kChunkSize);
}

}  // namespace
}  // namespace tarnwick::compress
