// The stored and RLE methods: expander and encoder tables, and round trips across chunks.
#include <gtest/gtest.h>

#include "ArchiveBytes.h"
#include "compress/Compress.h"
#include "compress/Methods.h"

namespace tarnwick::compress {
namespace {

using test::Bytes;

// Runs a method over all of coded with no cipher. It also checks that the reported sum equals the
// sum of the bytes written.
Bytes Expand(uint8_t method, const Bytes& coded) {
    TCompress engine;
    MemoryStream source(coded);
    MemoryStream out;
    int32_t sum = 0;
    engine.RunMethod(out, source, false, sum, method, 0, static_cast<int32_t>(coded.size()));
    EXPECT_EQ(sum, test::SumOf(out.Bytes()));
    return out.Bytes();
}

// Key 0 leaves the bytes plain. Flush must come before reading out, and the sink's Count must
// match the bytes that actually reached the stream.
Bytes Encode(void (*encode)(Stream&, int64_t, EncodeSink&), const Bytes& plain, int32_t key = 0) {
    MemoryStream source(plain);
    MemoryStream out;
    EncodeSink sink(out, key);
    encode(source, static_cast<int64_t>(plain.size()), sink);
    sink.Flush();
    EXPECT_EQ(sink.Count(), static_cast<int64_t>(out.Bytes().size()));
    return out.Bytes();
}

Bytes Repeat(uint8_t b, size_t n) { return Bytes(n, b); }

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// 0x94 is the marker. Marker then 0 is a literal 0x94. Marker then n > 0 repeats the previous
// byte, which counts as one, so n - 1 copies are added: 0x41 0x94 0x03 gives three 0x41, and a
// code of 1 adds nothing. At the start the previous byte is taken as 0, so 0x94 0x05 gives four
// zeros. A marker with no second byte is output as itself. 300 is coded as 255 + 45 (0x2D).
TEST(RLE, ExpanderTable) {
    struct Case {
        const char* label;
        Bytes coded, expected;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"run of three", {0x41, 0x94, 0x03}, Repeat(0x41, 3)},
        {"pair and single", {0x41, 0x41, 0x42}, {0x41, 0x41, 0x42}},
        {"255 then 45", {0x41, 0x94, 0xFF, 0x41, 0x94, 0x2D}, Repeat(0x41, 300)},
        {"escaped marker", {0x94, 0x00}, {0x94}},
        {"three escaped markers", {0x94, 0x00, 0x94, 0x00, 0x94, 0x00}, Repeat(0x94, 3)},
        {"run at the start repeats 0", {0x94, 0x05}, Repeat(0x00, 4)},
        {"lone marker at the end", {0x41, 0x94}, {0x41, 0x94}},
        {"run code of 1 adds nothing", {0x41, 0x94, 0x01}, {0x41}},
        {"run after an escaped marker repeats it", {0x94, 0x00, 0x94, 0x03}, Repeat(0x94, 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(Expand(coRLE, c.coded), c.expected) << c.label;
}

// Runs of three or more become codes, while a pair stays plain. One code holds at most 255, so 256
// is a code plus one plain byte and 257 a code plus a plain pair. Every 0x94 is escaped, even
// inside a run. Each expected form must also expand back to the plain bytes.
TEST(RLE, EncoderWritesWellFormedCode) {
    struct Case {
        const char* label;
        Bytes plain, expected;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"single", {0x41}, {0x41}},
        {"pair travels plain", {0x41, 0x41, 0x42}, {0x41, 0x41, 0x42}},
        {"three", Repeat(0x41, 3), {0x41, 0x94, 0x03}},
        {"255 in one code", Repeat(0x41, 255), {0x41, 0x94, 0xFF}},
        {"256: the next byte plain", Repeat(0x41, 256), {0x41, 0x94, 0xFF, 0x41}},
        {"257: then a plain pair", Repeat(0x41, 257), {0x41, 0x94, 0xFF, 0x41, 0x41}},
        {"300", Repeat(0x41, 300), {0x41, 0x94, 0xFF, 0x41, 0x94, 0x2D}},
        {"marker always escaped", Repeat(0x94, 4), {0x94, 0, 0x94, 0, 0x94, 0, 0x94, 0}},
        {"zero bytes", Repeat(0x00, 5), {0x00, 0x94, 0x05}},
        {"runs side by side", Concat({Repeat(1, 4), Repeat(2, 4)}), {1, 0x94, 4, 2, 0x94, 4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(EncodeRLE, c.plain), c.expected) << c.label;
        EXPECT_EQ(Expand(coRLE, c.expected), c.plain) << c.label;
    }
}

// Walks the encoded output. Every marker must have its second byte, no run code may directly
// follow another, and no run code may open the output.
TEST(RLE, NoTwoRunCodesFollowEachOther) {
    const Bytes coded = Encode(EncodeRLE, test::MixedData(5 * kChunkSize, 3));
    bool previousWasRun = false;
    for (size_t i = 0; i < coded.size(); ++i) {
        if (coded[i] != 0x94) {
            previousWasRun = false;
            continue;
        }
        ASSERT_LT(i + 1, coded.size()) << "a marker always has its second byte";
        const bool run = coded[i + 1] != 0;
        EXPECT_FALSE(run && previousWasRun) << "at " << i;
        if (run) {
            EXPECT_NE(i, 0u) << "a run code follows a plain byte";
        }
        previousWasRun = run;
        // Skips the marker's second byte so that it is not read as a marker itself.
        ++i;
    }
}

// Cases cover empty input, a lone marker, and data whose runs and markers cross chunk boundaries,
// for both the stored and the RLE methods.
TEST(StoredAndRLE, RoundTripsAcrossChunks) {
    struct Case {
        const char* label;
        Bytes plain;
    };
    const Case cases[] = {
        {"empty", {}},
        {"tiny", {0x94}},
        {"mixed, several chunks", test::MixedData(4 * kChunkSize + 123, 7)},
        {"one long run across chunks", Repeat(0x33, 3 * kChunkSize + 5)},
        {"markers across chunks", Repeat(0x94, 2 * kChunkSize + 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Expand(coNone, Encode(EncodeStored, c.plain)), c.plain) << c.label;
        EXPECT_EQ(Expand(coRLE, Encode(EncodeRLE, c.plain)), c.plain) << c.label;
    }
}

// Data longer than one chunk checks that the cipher continues across the chunk boundary, starting
// at K0 for this sink. Key 0 leaves the bytes as they are.
TEST(EncodeSink, CiphersFromK0ForEachSink) {
    const Bytes plain = test::MixedData(kChunkSize + 9, 5);
    EXPECT_EQ(Encode(EncodeStored, plain, 0x0A0B0C0D), test::Ciphered(plain, 0x0A0B0C0D));
    EXPECT_EQ(Encode(EncodeStored, plain, 0), plain);
}

}  // namespace
}  // namespace tarnwick::compress
