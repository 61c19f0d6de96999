// The archive header, method IDs and the key and checksum tests of one entry.
#include <gtest/gtest.h>

#include "ArchiveBytes.h"
#include "compress/Compress.h"
#include "compress/Methods.h"

namespace tarnwick::compress {
namespace {

using test::Bytes;

// Runs the action and returns the message of an E that it throws. Any other exception passes
// through to the test. If nothing is thrown, the result is "(no exception)", so a missing throw
// shows up as a mismatched string.
template <typename E>
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const E& e) {
        return e.what();
    }
    return "(no exception)";
}

// Each three-letter ID maps to exactly one method, and the match is case-sensitive: "LH5" is
// known, while "lh5" is refused further down. The loop checks that MethodID and MethodFromID undo
// each other for all five methods.
TEST(ArchiveHeader, MethodIDsAndTheirOrder) {
    TCompress engine;
    EXPECT_EQ(engine.MethodFromID("NON"), coNone);
    EXPECT_EQ(engine.MethodFromID("RLE"), coRLE);
    EXPECT_EQ(engine.MethodFromID("LZH"), coLZH);
    EXPECT_EQ(engine.MethodFromID("CUS"), coCustom);
    EXPECT_EQ(engine.MethodFromID("LH5"), coLZH5);
    for (TCompressionMethod m : {coNone, coRLE, coLZH, coCustom, coLZH5}) EXPECT_EQ(engine.MethodFromID(MethodID(m)), m);
}

// With no OnRecognize handler, an unknown ID throws, and the message quotes the ID. With a
// handler, the engine asks it first. The handler sets recognized to true to have the ID treated as
// coCustom, or leaves it false to keep the refusal.
TEST(ArchiveHeader, UnknownIDsAreRefusedUnlessRecognized) {
    TCompress engine;
    EXPECT_EQ(MessageOf<EUnrecognizedCompressionMethod>([&] { engine.MethodFromID("lh5"); }),
              "Unrecognized compression method: \"lh5\" in header");
    // Records that the engine hands the handler recognized already set to false, so a handler that
    // never writes it refuses the ID.
    bool cameInFalse = false;
    engine.OnRecognize = [&](const std::string& id, bool& recognized) {
        cameInFalse = !recognized;
        recognized = id == "ZIP";
    };
    // The handler accepts "ZIP", so it maps to coCustom rather than throwing.
    EXPECT_EQ(engine.MethodFromID("ZIP"), coCustom);
    EXPECT_TRUE(cameInFalse);
    // For "XYZ" the handler leaves recognized false, and the ID is still refused.
    EXPECT_THROW(engine.MethodFromID("XYZ"), EUnrecognizedCompressionMethod);
}

// Each case decodes a header from bytes. An accepted one must yield the ID "RLE" and TotalSize 5.
// A refused one must throw exactly the listed message. A case that should fail but does not fails
// on the first EXPECT_EQ.
TEST(ArchiveHeader, ReadAndTest) {
    struct Case {
        const char* label;
        Bytes bytes;
        std::string error;  // empty: accepted
    };
    // The third argument sets the archive type, which is 0 here. Overwriting byte 4, one of the
    // five leading bytes checked at encoding below, makes this case fail on the magic. Because the
    // type-0 error is not reported, the magic is tested before the type.
    Bytes badMagic = test::ArchiveHeaderBytes("NON", 0, 0);
    badMagic[4] = 0x1B;
    const Case cases[] = {
        {"good", test::ArchiveHeaderBytes("RLE", 5), ""},
        {"type 0", test::ArchiveHeaderBytes("NON", 0, 0), "Archive type must be caMulti"},
        {"type 2", test::ArchiveHeaderBytes("NON", 0, 2), "Archive type must be caMulti"},
        {"magic tested before type", badMagic, "Can't recognize compressed file header"},
        {"lower-case id", test::ArchiveHeaderBytes("lh5", 0), "Unrecognized compression method: \"lh5\" in header"},
    };
    // Each case gets a fresh engine and stream, so no state carries over from an earlier case.
    for (const auto& c : cases) {
        TCompress engine;
        MemoryStream source(c.bytes);
        TCompressHeader header;
        std::string id;
        try {
            engine.ReadArchiveHeader(source, header, id);
            EXPECT_EQ(c.error, "") << c.label;
            EXPECT_EQ(id, "RLE") << c.label;
            EXPECT_EQ(header.TotalSize, 5) << c.label;
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), c.error) << c.label;
        }
    }
}

// A source of 20 bytes, one short of a header, is treated as an empty archive. Nothing is read, so
// the position stays 0. TotalSize is reset from the preset 99 to 0, which shows the header is
// overwritten rather than left as it was. ArchiveType becomes caMulti, and the ID still gets three
// characters.
TEST(ArchiveHeader, FewerThan21BytesIsAnEmptyArchive) {
    TCompress engine;
    MemoryStream source(Bytes(20, 0xEE));
    TCompressHeader header;
    header.TotalSize = 99;
    std::string id;
    engine.ReadArchiveHeader(source, header, id);
    EXPECT_EQ(source.Position(), 0) << "nothing read";
    EXPECT_EQ(header.TotalSize, 0);
    EXPECT_EQ(header.ArchiveType, caMulti);
    EXPECT_EQ(id.size(), 3u);
}

// The lock level comes from the sign of the key: 0 gives 0, 5 gives 2 and -5 gives 0. The ID and
// the total size pass through unchanged. Whatever the key, the encoded header starts with the same
// five bytes.
TEST(ArchiveHeader, BuildSetsLockLevelFromTheKey) {
    TCompress engine;
    TCompressHeader header;
    for (auto [key, level] : {std::pair{0, 0}, {5, 2}, {-5, 0}}) {
        engine.Key = key;
        engine.BuildArchiveHeader(header, "LH5", 1234, caMulti);
        EXPECT_EQ(header.LockLevel, level) << key;
        EXPECT_EQ(std::string(header.MethodID, 3), "LH5");
        EXPECT_EQ(header.TotalSize, 1234);
        // Encode fills exactly kArchiveHeaderSize bytes, so the buffer has that size.
        uint8_t bytes[kArchiveHeaderSize];
        header.Encode(bytes);
        EXPECT_EQ(Bytes(bytes, bytes + 5), (Bytes{'K', 'V', 'A', 'R', 0x1A}));
    }
}

// ExpandEntry over data into memory; "" when good, else the exception's message.
struct EntryCase {
    const char* label;
    // Level-2 entries hold bytes already produced by test::Ciphered, so the test covers
    // deciphering only.
    Bytes data;  // as stored (already ciphered where the lock level says so)
    uint8_t method;
    int32_t lockLevel;
    // The checksum the expanded bytes are compared with. Locked entries store the plain sum plus
    // the key.
    int32_t storedChecksum;
    // The engine's key for the run. The value 0 means no key is set.
    int32_t key;
    // An empty message means the expansion must succeed and give expected.
    std::string error;
    Bytes expected;  // output when good
};

// Expands the whole of data as one entry with ID "NON" and destination size 0, using a fresh
// engine. The output and the source position are reported even when the run throws, so tests can
// see how far it got before failing.
std::string ExpandCase(const EntryCase& c, Bytes& output, int64_t& sourcePosition) {
    TCompress engine;
    engine.Key = c.key;
    MemoryStream source(c.data);
    MemoryStream out;
    std::string error;
    try {
        engine.ExpandEntry(out, source, c.lockLevel, "NON", c.method, c.storedChecksum, 0,
                           static_cast<int32_t>(c.data.size()));
    } catch (const Exception& e) {
        error = e.what();
    }
    output = out.Bytes();
    sourcePosition = source.Position();
    return error;
}

// Rules from the table. For a stored entry, checksum 0 means "not checked", but for RLE it does
// not. Level 1 accepts either sum+key or the plain sum, and refuses a wrong or missing key. Level
// 2 deciphers with the key, while level 3 is locked but read as plain. Method 5 and a custom entry
// with no handler write nothing and accept only checksum 0. Key INT32_MIN makes sum+key wrap
// modulo 2^32.
TEST(ExpandEntry, KeyAndChecksumTests) {
    const Bytes plain = test::ToBytes("hello, world");
    const int32_t sum = test::SumOf(plain);
    const int32_t key = 0x01020304;
    // The checksum a locked entry stores. It is the sum the tests expect with the right key.
    const int32_t keyed = sum + key;
    const std::string badKey = "File locked -- valid key required";
    const std::string badSum = "Bad checksum during expansion -- data may be invalid";
    const EntryCase cases[] = {
        {"free, right sum", plain, coNone, 0, sum, 0, "", plain},
        {"stored, checksum 0 accepted", plain, coNone, 0, 0, 0, "", plain},
        {"stored, wrong checksum", plain, coNone, 0, sum + 1, 0, badSum, {}},
        {"RLE, checksum 0 is not special", plain, coRLE, 0, 0, 0, badSum, {}},
        {"level 1, sum + key", plain, coNone, 1, keyed, key, "", plain},
        {"level 1, plain sum also passes", plain, coNone, 1, sum, key, "", plain},
        {"level 1, wrong key", plain, coNone, 1, keyed, key + 1, badKey, {}},
        {"level 1, no key", plain, coNone, 1, keyed, 0, badKey, {}},
        {"level 2, ciphered", test::Ciphered(plain, key), coRLE, 2, keyed, key, "", plain},
        {"level 2, wrong key", test::Ciphered(plain, key), coRLE, 2, keyed, key ^ 0x100, badKey, {}},
        {"level 3 is locked, not ciphered", plain, coNone, 3, keyed, key, "", plain},
        {"method 5, checksum 0", plain, 5, 0, 0, 0, "", {}},
        {"method 5, checksum set", plain, 5, 0, sum, 0, badSum, {}},
        {"custom without handler", plain, coCustom, 0, 0, 0, "", {}},
        {"negative key wraps", plain, coNone, 1, static_cast<int32_t>(static_cast<uint32_t>(sum) + 0x80000000u),
         INT32_MIN, "", plain},
    };
    for (const auto& c : cases) {
        Bytes out;
        int64_t position = 0;
        EXPECT_EQ(ExpandCase(c, out, position), c.error) << c.label;
        if (c.error.empty()) {
            EXPECT_EQ(out, c.expected) << c.label;
        }
        // With a lock level above 0 and no key, the engine refuses before reading any data, so the
        // source position stays 0.
        if (c.lockLevel > 0 && c.key == 0) {
            EXPECT_EQ(position, 0) << c.label << ": fails before any byte is read";
        }
    }
}

// The payload starts at offset 2, after "xx". OnExpand gets source size 7, destination size 14,
// the header's ID, a checksum starting at 0, and the source already at the entry's data. The
// checksum the handler sets is then compared with the stored one.
TEST(ExpandEntry, CustomEntriesGoThroughOnExpand) {
    TCompress engine;
    MemoryStream source(test::ToBytes("xxPAYLOAD"));
    source.SetPosition(2);
    MemoryStream out;
    int calls = 0;
    engine.OnExpand = [&](Stream& dest, Stream& src, int32_t sourceSize, int32_t destSize, const std::string& id,
                          int32_t& checksum) {
        ++calls;
        EXPECT_EQ(sourceSize, 7);
        EXPECT_EQ(destSize, 14);
        EXPECT_EQ(id, "ZIP");
        EXPECT_EQ(checksum, 0);
        EXPECT_EQ(src.Position(), 2);
        Bytes buffer(7);
        src.ReadBuffer(buffer.data(), 7);
        dest.WriteBuffer(buffer.data(), 7);
        dest.WriteBuffer(buffer.data(), 7);
        // Twice the payload sum, since the payload is written twice. This matches the stored
        // checksum passed below.
        checksum = 2 * test::SumOf(buffer);
    };
    engine.ExpandEntry(out, source, 0, "ZIP", coCustom, 2 * test::SumOf(test::ToBytes("PAYLOAD")), 14, 7);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(out.Bytes(), test::ToBytes("PAYLOADPAYLOAD"));
    // Rewinds to the payload so the second run reads the same data.
    source.SetPosition(2);
    // Stored checksum 1 differs from the handler's 2 × sum, so the handler's checksum is checked
    // too.
    EXPECT_THROW(engine.ExpandEntry(out, source, 0, "ZIP", coCustom, 1, 14, 7), EBadChecksum);
}

// The first run must leave the source exactly at the second entry's data. The cipher must start
// again at key byte K0 for each entry, rather than carry on from where the first entry's bytes
// ended.
TEST(ExpandEntry, SecondCipheredEntryStartsAgainAtK0) {
    // Two level-2 entries back to back in one stream, each ciphered from K0.
    const int32_t key = 0x7A6B5C4D;
    const Bytes a = test::ToBytes("first entry"), b = test::ToBytes("second");
    Bytes stream = test::Ciphered(a, key);
    const Bytes cb = test::Ciphered(b, key);
    stream.insert(stream.end(), cb.begin(), cb.end());
    TCompress engine;
    engine.Key = key;
    MemoryStream source(stream);
    MemoryStream outA, outB;
    // A level-2 entry stores sum + key, just as level 1 does.
    engine.ExpandEntry(outA, source, 2, "NON", coNone, test::SumOf(a) + key, 0, static_cast<int32_t>(a.size()));
    engine.ExpandEntry(outB, source, 2, "NON", coNone, test::SumOf(b) + key, 0, static_cast<int32_t>(b.size()));
    EXPECT_EQ(outA.Bytes(), a);
    EXPECT_EQ(outB.Bytes(), b);
}

// An LH5 block whose code-length code has one code of length 1: an incomplete code.
const Bytes kIncompleteLh5Table = {0x00, 0x01, 0x09, 0x00, 0x00, 0x00};

// The same malformed LH5 table is reported as ELZHBadDecodeTable at level 0, but as EInvalidKey at
// levels 1 and 2. On a locked entry, undecodable data counts as a wrong key. At level 2 the source
// is ciphered with the engine's key 77, so deciphering gives back the same table.
TEST(ExpandEntry, BadDecodeTableIsAnInvalidKeyForLockedEntries) {
    TCompress engine;
    engine.Key = 77;
    for (int32_t lockLevel : {0, 1, 2}) {
        MemoryStream source(lockLevel == 2 ? test::Ciphered(kIncompleteLh5Table, 77) : kIncompleteLh5Table);
        MemoryStream out;
        // Specific exception types are caught before the general Exception, so the prefix names
        // the most specific type. "none" shows up if nothing is thrown.
        const std::string message = [&]() -> std::string {
            try {
                // Stored checksum 0 and destination size 100. The table fails before any of it
                // matters.
                engine.ExpandEntry(out, source, lockLevel, "LH5", coLZH5, 0, 100,
                                   static_cast<int32_t>(kIncompleteLh5Table.size()));
            } catch (const EInvalidKey& e) {
                return std::string("EInvalidKey: ") + e.what();
            } catch (const ELZHBadDecodeTable& e) {
                return std::string("ELZHBadDecodeTable: ") + e.what();
            } catch (const Exception& e) {
                return std::string("other: ") + e.what();
            }
            return "none";
        }();
        EXPECT_EQ(message, lockLevel == 0 ? "ELZHBadDecodeTable: Bad decode table in archive!"
                                          : "EInvalidKey: File locked -- valid key required")
            << "lock level " << lockLevel;
    }
}

// Encodes real text, then claims a size of 2,000,000,000 bytes. The run must stop with
// EBadChecksum at level 0, or EInvalidKey at level 1. Its output must stay within 20 << 20 =
// 20,971,520 bytes. The same bytes with their true size must then expand to the text.
TEST(ExpandEntry, DataEndingLongBeforeTheCountIsBadData) {
    // An LZ entry that claims far more bytes than its data holds: past the end the readers
    // see zero bits, which would decode for ever; the run gives up and reports bad data.
    const Bytes plain = test::ToBytes("a short text, a short text, a short text");
    for (TCompressionMethod method : {coLZH, coLZH5}) {
        MemoryStream coded;
        {
            MemoryStream source(plain);
            // Key 0, so the encoded bytes are not ciphered.
            EncodeSink sink(coded, 0);
            if (method == coLZH) {
                EncodeLZH(source, static_cast<int64_t>(plain.size()), sink);
            } else {
                EncodeLH5(source, static_cast<int64_t>(plain.size()), sink);
            }
            // Flush writes out any buffered bytes before coded is read further down.
            sink.Flush();
        }
        const auto size = static_cast<int32_t>(coded.Bytes().size());
        for (int32_t lockLevel : {0, 1}) {
            TCompress engine;
            engine.Key = 5;
            MemoryStream source(coded.Bytes());
            MemoryStream out;
            int32_t claimed = 2000000000;
            try {
                engine.ExpandEntry(out, source, lockLevel, MethodID(method), method, test::SumOf(plain), claimed, size);
                // Reached only when the run does not throw, which the test counts as a failure.
                ADD_FAILURE() << MethodID(method) << ": no exception";
            } catch (const EBadChecksum&) {
                EXPECT_EQ(lockLevel, 0) << MethodID(method);
            } catch (const EInvalidKey&) {
                EXPECT_EQ(lockLevel, 1) << MethodID(method);
            }
            EXPECT_LE(out.Bytes().size(), size_t{20} << 20) << MethodID(method);
            // The same data with its true size expands.
            MemoryStream again(coded.Bytes());
            MemoryStream good;
            // The same engine is reused after the exception, so an overrun must leave it usable.
            engine.ExpandEntry(good, again, lockLevel, MethodID(method), method, test::SumOf(plain),
                               static_cast<int32_t>(plain.size()), size);
            EXPECT_EQ(good.Bytes(), plain);
        }
    }
}

}  // namespace
}  // namespace tarnwick::compress
