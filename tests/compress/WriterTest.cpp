// The archive writer: round trips through the reader for every method, lock level and size,
// and the writer's own checks.
#include <gtest/gtest.h>

#include "ArchiveBytes.h"
#include "compress/Compress.h"
#include "support/TestSupport.h"

namespace tarnwick::compress {
namespace {

using test::Bytes;

// Expands every entry of an archive in memory through the listing and ExpandEntry.
std::vector<Bytes> ExpandAll(TCompress& engine, MemoryStream& archive) {
    // Lists the archive, then for each entry seeks to its EntryOffset, reads the entry header and
    // expands with that header's lock level, method, checksum and sizes. The ID "NON" is passed
    // whatever the archive's method is.
    TCompressedFileList list;
    archive.SetPosition(0);
    engine.ListArchiveStream(archive, list);
    std::vector<Bytes> out;
    for (const auto& entry : list) {
        TCompressedEntryHeader header;
        std::string name;
        archive.SetPosition(entry.Info.EntryOffset);
        EXPECT_TRUE(engine.ReadEntryHeader(archive, header, name));
        MemoryStream data;
        engine.ExpandEntry(data, archive, header.LockLevel, "NON", header.Method, header.Checksum,
                           header.UncompressedSize, header.CompressedSize);
        out.push_back(data.Bytes());
    }
    return out;
}

struct Sample {
    const char* label;
    Bytes data;
};

// An empty entry, a tiny one holding the RLE marker, and two entries spanning several chunks: one
// mixed, one made of a single value.
std::vector<Sample> Samples() {
    return {{"empty", {}},
            {"tiny", {0x94, 'a'}},
            {"multi-chunk mixed", test::MixedData(5 * kChunkSize + 77, 11)},
            {"multi-chunk one value", Bytes(3 * kChunkSize, 0xFF)}};
}

// Writes a 3-byte probe entry. EArchiveWriteError is rethrown, so the writer's own refusals still
// fail the test. Any other engine Exception means the method cannot encode in this build.
bool Available(TCompressionMethod method) {
    // The LZ encoders may not be part of this build yet.
    MemoryStream out;
    MemoryStream source(Bytes{1, 2, 3});
    try {
        ArchiveWriter writer(out, "NON", 0);
        writer.AddEntry({"probe", 0, 0, method, 0}, source, 3);
        return true;
    } catch (const EArchiveWriteError&) {
        throw;
    } catch (const Exception&) {
        return false;
    }
}

// For each method and lock level, the test checks that the reported checksum is the sum, plus the
// key when locked, and that each source is read to its end. After Finish, the reader must give
// back every sample. The header must carry the method's ID and the writer's total size. Its lock
// level is 2, since the key is positive. Locked entries must refuse key + 1 and key 0.
TEST(ArchiveWriter, RoundTripsEveryMethodLockLevelAndSize) {
    const int32_t key = 0x5EC12E75;
    for (TCompressionMethod method : {coNone, coRLE, coLZH, coLZH5}) {
        if (!Available(method)) {
            // A missing encoder is recorded as a failure, and the remaining methods still run.
            ADD_FAILURE() << "no encoder for method " << int{method};
            continue;
        }
        for (int32_t lockLevel : {0, 1, 2}) {
            MemoryStream archive;
            ArchiveWriter writer(archive, MethodID(method), key);
            std::vector<Bytes> plain;
            for (const auto& sample : Samples()) {
                MemoryStream source(sample.data);
                const auto info = writer.AddEntry({sample.label, 0, 0x20, method, lockLevel}, source,
                                                  static_cast<int32_t>(sample.data.size()));
                const int32_t expectedSum =
                    test::SumOf(sample.data) + (lockLevel > 0 ? key : 0);
                EXPECT_EQ(info.Checksum, expectedSum) << sample.label;
                EXPECT_EQ(source.Position(), static_cast<int64_t>(sample.data.size()));
                plain.push_back(sample.data);
            }
            writer.Finish();

            TCompress engine;
            engine.Key = key;
            const std::string where = MethodID(method) + " lock " + std::to_string(lockLevel);
            EXPECT_EQ(ExpandAll(engine, archive), plain) << where;
            TCompressHeader header;
            std::string id;
            archive.SetPosition(0);
            engine.ReadArchiveHeader(archive, header, id);
            EXPECT_EQ(id, MethodID(method));
            EXPECT_EQ(header.LockLevel, 2);
            EXPECT_EQ(header.TotalSize, writer.TotalSize());

            if (lockLevel > 0) {
                engine.Key = key + 1;
                EXPECT_THROW(ExpandAll(engine, archive), EInvalidKey) << where;
                engine.Key = 0;
                EXPECT_THROW(ExpandAll(engine, archive), EInvalidKey) << where;
            }
        }
    }
}

TEST(ArchiveWriter, LevelTwoCiphersTheCodedBytesAndLevelOneDoesNot) {
    const int32_t key = 0x11223344;
    const Bytes data = test::ToBytes("plain text of the entry");
    // The data follows the archive header, the entry header and the one-character name "x".
    const size_t dataAt = kArchiveHeaderSize + kEntryHeaderSize + 1;
    for (int32_t lockLevel : {0, 1, 2}) {
        MemoryStream archive;
        ArchiveWriter writer(archive, "NON", key);
        MemoryStream source(data);
        writer.AddEntry({"x", 0, 0, coNone, lockLevel}, source, static_cast<int32_t>(data.size()));
        writer.Finish();
        const Bytes stored(archive.Bytes().begin() + dataAt, archive.Bytes().end());
        // Only level 2 stores ciphered bytes. Level 1 is locked through its checksum alone.
        EXPECT_EQ(stored, lockLevel == 2 ? test::Ciphered(data, key) : data) << lockLevel;
    }
}

TEST(ArchiveWriter, WritesTheHeaderFields) {
    MemoryStream archive;
    ArchiveWriter writer(archive, "RLE", 0);
    const int32_t date = DosDateTime(2001, 2, 3, 4, 5, 6);
    // The high word holds year - 1980 (21) from bit 9, the month from bit 5 and the day. The low
    // word holds the hour from bit 11, the minute from bit 5, and the seconds halved, so 6 becomes
    // 3.
    EXPECT_EQ(date, static_cast<int32_t>((21u << 9 | 2u << 5 | 3u) << 16 | (4u << 11 | 5u << 5 | 3u)));
    MemoryStream a(Bytes(100, 'a')), b(Bytes(7, 'b'));
    writer.AddEntry({"dir\\a.txt", date, 0x21, coRLE, 0}, a, 100);
    writer.AddEntry({"b.txt", 0, 0x20, coNone, 0}, b, 7);
    writer.Finish();
    EXPECT_EQ(writer.EntryCount(), 2);
    // The total size is the uncompressed 100 + 7 = 107 bytes.
    const Bytes expectedHeader = test::ArchiveHeaderBytes("RLE", 107);
    EXPECT_EQ(Bytes(archive.Bytes().begin(), archive.Bytes().begin() + kArchiveHeaderSize), expectedHeader);

    TCompress engine;
    TCompressedFileList list;
    archive.SetPosition(0);
    engine.ListArchiveStream(archive, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Name, "dir\\a.txt");
    EXPECT_EQ(list[0].Info.FileDate, date);
    EXPECT_EQ(list[0].Info.Attributes, 0x21);
    // 100 'a's code to three bytes: 'a', 0x94, 100.
    EXPECT_EQ(list[0].Info.CompressedSize, 3);
    EXPECT_EQ(list[0].Info.Method, coRLE);
    EXPECT_EQ(list[0].Info.EntryOffset, kArchiveHeaderSize);
    // The second entry starts after the first entry's header, its 9-character name "dir\a.txt" and
    // its 3 data bytes.
    EXPECT_EQ(list[1].Info.EntryOffset, kArchiveHeaderSize + kEntryHeaderSize + 9 + 3);
    EXPECT_EQ(archive.Position(), static_cast<int64_t>(archive.Bytes().size())) << "left at the end";
}

TEST(ArchiveWriter, RefusesWhatTheReaderCouldNotUse) {
    MemoryStream out;
    // A two-character ID is refused as soon as the writer is built.
    EXPECT_THROW(ArchiveWriter(out, "NO", 0), EArchiveWriteError);
    ArchiveWriter noKey(out, "NON", 0);
    MemoryStream source(Bytes(4, 1));
    struct Case {
        const char* label;
        ArchiveEntry entry;
    };
    const Case cases[] = {
        {"locked without key", {"a", 0, 0, coNone, 1}},
        {"lock level 3", {"a", 0, 0, coNone, 3}},
        {"negative lock level", {"a", 0, 0, coNone, -1}},
        {"custom method", {"a", 0, 0, coCustom, 0}},
        {"method 7", {"a", 0, 0, static_cast<TCompressionMethod>(7), 0}},
        {"empty name", {"", 0, 0, coNone, 0}},
        {"name too long", {std::string(32768, 'n'), 0, 0, coNone, 0}},
    };
    for (const auto& c : cases) EXPECT_THROW(noKey.AddEntry(c.entry, source, 4), EArchiveWriteError) << c.label;
    // A name climbing out with ".." has an exception of its own, apart from the other refusals.
    EXPECT_THROW(noKey.AddEntry({"..\\up", 0, 0, coNone, 0}, source, 4), EUnsafeEntryName);
    EXPECT_THROW(noKey.AddEntry({"a", 0, 0, coNone, 0}, source, -1), EArchiveWriteError);
    noKey.Finish();
    // After Finish, even a valid entry is refused.
    EXPECT_THROW(noKey.AddEntry({"a", 0, 0, coNone, 0}, source, 4), EArchiveWriteError);
}

class ArchiveFiles : public test::VirtualWindowsTest {};

// The source file gets a known date and attributes. AddFile must copy them into the entry, which
// is written at level 2 with key 99.
TEST_F(ArchiveFiles, AddFileTakesDateAndAttributesAndExpandsBack) {
    const std::string source = windows.Scratch() + "src.txt";
    windows.WriteFileBytes(source, test::MixedData(3 * kChunkSize + 1, 2));
    const int32_t date = DosDateTime(2003, 4, 5, 6, 7, 8);
    {
        auto file = platform::Files().Open(source, platform::OpenMode::ReadWrite);
        ASSERT_TRUE(file && file->SetDosTime(date));
    }
    platform::Files().SetAttributes(source, platform::faArchive | platform::faHidden);

    const std::string archivePath = windows.Scratch() + "a.kvr";
    {
        FileStream archive(archivePath, FileMode::Create);
        ArchiveWriter writer(archive, "RLE", 99);
        const auto info = writer.AddFile({"copy\\src.txt", 0, 0, coRLE, 2}, source);
        EXPECT_EQ(info.FileDate, date);
        EXPECT_EQ(info.Attributes, platform::faArchive | platform::faHidden);
        writer.Finish();
    }
    TCompress engine;
    engine.Key = 99;
    engine.SetTargetPath(windows.Scratch() + "out");
    engine.MakeDirectories = true;
    // The name is chosen in a different case from the stored one, so the match ignores case.
    // ExpandArchiveFile replaces each selected name with the full path it wrote.
    std::vector<std::string> selection = {"COPY\\SRC.TXT"};
    engine.ExpandArchiveFile(archivePath, &selection);
    const std::string result = windows.Scratch() + "out\\copy\\src.txt";
    EXPECT_EQ(selection, std::vector<std::string>{result});
    EXPECT_EQ(windows.ReadFileBytes(result), windows.ReadFileBytes(source));
    auto file = platform::Files().Open(result, platform::OpenMode::Read);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetDosTime(), date);
    // Only the low six attribute bits are compared.
    EXPECT_EQ(platform::Files().GetAttributes(result) & 0x3F, platform::faArchive | platform::faHidden);
}

}  // namespace
}  // namespace tarnwick::compress
