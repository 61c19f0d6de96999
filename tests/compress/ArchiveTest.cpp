// The multi-file archive on a virtual Windows: listing, expansion with selections,
// OnCheckFile, the running total, folders, free space, dates and attributes, and what stays
// on disk when an entry fails.
#include <gtest/gtest.h>

#include "ArchiveBytes.h"
#include "compress/Compress.h"
#include "platform/Forwarding.h"
#include "support/TestSupport.h"

namespace tarnwick::compress {
namespace {

using test::Bytes;
using test::RawEntry;

// Forwards to the backend in use, with a chosen free-space answer and a log of the folders
// created: the seam for the free-space and folder rules.
class SpyFiles : public platform::ForwardingFileSystem {
public:
    using platform::ForwardingFileSystem::ForwardingFileSystem;
    // This answer is what GetDiskFreeSpace reports: when false the query counts as failed, though
    // the bytes argument is still set to freeSpace.
    bool freeSpaceKnown = true;
    int64_t freeSpace = 0;
    // Paths passed to GetDiskFreeSpace and CreateDirectory, in call order, so tests can check
    // which drive root was asked and that folders were made parent first.
    std::vector<std::string> freeSpaceAsked, created;

    // The path is logged before forwarding, so a creation that fails is still recorded.
    bool CreateDirectory(const std::string& p) override {
        created.push_back(p);
        return inner().CreateDirectory(p);
    }
    bool GetDiskFreeSpace(const std::string& p, int64_t& bytes) override {
        freeSpaceAsked.push_back(p);
        bytes = freeSpace;
        return freeSpaceKnown;
    }
};

// Backend whose Files() hands out the spy; every other call goes straight to the wrapped backend.
class SpyBackend : public platform::ForwardingBackend {
public:
    // files wraps the inner backend's file system, so spied calls still reach the same virtual
    // drive and its contents.
    explicit SpyBackend(platform::Backend& inner) : platform::ForwardingBackend(inner), files(inner.Files()) {}
    platform::FileSystem& Files() override { return files; }
    SpyFiles files;
};

// Each test gets a fresh engine on the virtual Windows; archives are written under the scratch
// folder and expanded into its out folder.
class Archive : public test::VirtualWindowsTest {
protected:
    // Writes the archive bytes to a file of the scratch folder and gives its path.
    std::string Put(const Bytes& archive, const std::string& name = "archive.kvr") {
        const std::string path = windows.Scratch() + name;
        windows.WriteFileBytes(path, archive);
        return path;
    }
    std::string Target() { return windows.Scratch() + "out\\"; }
    // Sets the target and turns MakeDirectories on at every call, so tests that need it off or
    // want another target configure engine directly instead.
    TCompress& Engine() {
        engine.SetTargetPath(Target());
        engine.MakeDirectories = true;
        return engine;
    }
    TCompress engine;
};

// A stored (uncompressed) entry whose sizes and checksum follow from the text.
RawEntry Stored(const std::string& name, const std::string& text) { return RawEntry{name, test::ToBytes(text)}; }

TEST_F(Archive, ExpandsEveryEntryWithFoldersDatesAndAttributes) {
    const int32_t date = DosDateTime(1999, 12, 31, 23, 58, 30);
    RawEntry a = Stored("readme.txt", "read me");
    a.fileDate = date;
    a.attributes = static_cast<int16_t>(platform::faReadOnly | platform::faArchive);
    RawEntry b = Stored("sub\\deeper\\data.bin", "some data");
    b.fileDate = date;
    // Both entries carry the same DOS date so the test can check it on the nested file as well as
    // the flat one.
    const std::string archive = Put(test::ArchiveBytes({a, b}));
    Engine().ExpandArchiveFile(archive);

    EXPECT_EQ(windows.ReadFileText(Target() + "readme.txt"), "read me");
    EXPECT_EQ(windows.ReadFileText(Target() + "sub\\deeper\\data.bin"), "some data");
    auto& files = platform::Files();
    // Only the low six attribute bits are compared, so bits the file system may add do not matter.
    EXPECT_EQ(files.GetAttributes(Target() + "readme.txt") & 0x3F, platform::faReadOnly | platform::faArchive);
    auto file = files.Open(Target() + "sub\\deeper\\data.bin", platform::OpenMode::Read);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetDosTime(), date);
}

TEST_F(Archive, WithoutMakeDirectoriesAMissingFolderSkipsTheEntry) {
    const std::string archive = Put(test::ArchiveBytes({Stored("sub\\a.txt", "a"), Stored("b.txt", "b")}));
    // With MakeDirectories off the target folder must already exist; only the missing sub folder
    // is at issue.
    windows.CreateDirectories(Target());
    engine.SetTargetPath(Target());
    engine.ExpandArchiveFile(archive);
    EXPECT_FALSE(windows.Exists(Target() + "sub\\a.txt"));
    EXPECT_EQ(windows.ReadFileText(Target() + "b.txt"), "b");
    // The same missing folder that was skipped silently before now raises EFCreateError.
    engine.ExceptionOnFileError = true;
    EXPECT_THROW(engine.ExpandArchiveFile(archive), EFCreateError);
}

TEST_F(Archive, SelectionIgnoresLetterCaseAndIsReplacedByThePathsWritten) {
    const std::string archive =
        Put(test::ArchiveBytes({Stored("one.txt", "1"), Stored("Sub\\File.TXT", "2"), Stored("three.txt", "3")}));
    std::vector<std::string> selection = {"SUB\\file.txt", "THREE.TXT", "missing.txt"};
    Engine().ExpandArchiveFile(archive, &selection);
    // The selection is matched regardless of case but rewritten with each entry's own spelling
    // under the target; missing.txt matches no entry and is dropped.
    EXPECT_EQ(selection, (std::vector<std::string>{Target() + "Sub\\File.TXT", Target() + "three.txt"}));
    EXPECT_FALSE(windows.Exists(Target() + "one.txt"));
    // Reading through a lower-case path finds the file, so lookups on this drive ignore case.
    EXPECT_EQ(windows.ReadFileText(Target() + "sub\\file.txt"), "2");
}

TEST_F(Archive, OnCheckFileRenamesSkipsAndStops) {
    const std::string archive = Put(test::ArchiveBytes(
        {Stored("a.txt", "A"), Stored("b.txt", "B"), Stored("c.txt", "C"), Stored("d.txt", "D"), Stored("e.txt", "E")}));
    std::vector<std::string> seen;
    // Path comes in as the full target path and may be changed: a new path renames, an empty path
    // skips the entry, and "*" stops the whole walk.
    Engine().OnCheckFile = [&](std::string& path, TCProcessMode mode) {
        EXPECT_EQ(mode, pmExpand);
        seen.push_back(path);
        // Each if sees the path as already rewritten, so the renamed a.txt matches none of the
        // later tests.
        if (path == Target() + "a.txt") path = windows.Scratch() + "renamed.txt";
        if (path == Target() + "b.txt") path.clear();
        if (path == Target() + "d.txt") path = "*";
    };
    std::vector<std::string> selection = {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"};
    engine.ExpandArchiveFile(archive, &selection);
    // a, b, c and d reach the callback; the stop at d means e is never offered.
    EXPECT_EQ(seen.size(), 4u) << "nothing after the stop";
    // Only the entries actually written are left in the selection: the renamed a and the untouched
    // c; skipped b and stopped d are gone.
    EXPECT_EQ(selection, (std::vector<std::string>{windows.Scratch() + "renamed.txt", Target() + "c.txt"}));
    EXPECT_EQ(windows.ReadFileText(windows.Scratch() + "renamed.txt"), "A");
    EXPECT_FALSE(windows.Exists(Target() + "b.txt"));
    EXPECT_FALSE(windows.Exists(Target() + "d.txt"));
    EXPECT_FALSE(windows.Exists(Target() + "e.txt"));
}

TEST_F(Archive, StopOnTheThirdEntryKeepsTheFirstTwo) {
    const std::string archive =
        Put(test::ArchiveBytes({Stored("1.txt", "x"), Stored("2.txt", "y"), Stored("3.txt", "z")}));
    int calls = 0;
    Engine().OnCheckFile = [&](std::string& path, TCProcessMode) {
        // Stopping at the third call leaves the two files already written on disk and in the
        // selection.
        if (++calls == 3) path = "*";
    };
    std::vector<std::string> selection = {"1.txt", "2.txt", "3.txt"};
    engine.ExpandArchiveFile(archive, &selection);
    EXPECT_EQ(selection, (std::vector<std::string>{Target() + "1.txt", Target() + "2.txt"}));
    EXPECT_TRUE(windows.Exists(Target() + "2.txt"));
    EXPECT_FALSE(windows.Exists(Target() + "3.txt"));
}

TEST_F(Archive, RunningTotalRule) {
    // Header total 6: "aa" (2) + "bbbb" (4). Unselected entries count, so after skipping
    // "aa" by selection and writing "bbbb" the total is reached and "late" is left alone.
    // Entries skipped through OnCheckFile do not count.
    struct Case {
        const char* label;
        std::vector<std::string> selection;  // empty: no selection list
        bool skipFirstByCheck;
        std::vector<std::string> written;
    };
    const std::vector<RawEntry> entries = {Stored("first.txt", "aa"), Stored("second.txt", "bbbb"),
                                           Stored("late.txt", "cc"), Stored("empty.txt", "")};
    // The header total is forced to 6 while the entries add up to 8, so the walk can end before
    // late.txt and empty.txt.
    const Bytes bytes = test::ArchiveBytes(entries, "NON", 6);
    // Traced: all selected, 2 then 6 reached, stop; second only selected, unselected first still
    // adds 2, then 6; first skipped by the callback adds nothing, so 4 then 6 brings late.txt in.
    const Case cases[] = {
        {"all, total reached after two", {}, false, {"first.txt", "second.txt"}},
        {"unselected counts", {"second.txt", "late.txt", "empty.txt"}, false, {"second.txt"}},
        {"skipped by OnCheckFile does not count", {}, true, {"second.txt", "late.txt"}},
    };
    for (const auto& c : cases) {
        // A fresh engine and target folder per case keeps files from one case out of the next.
        TCompress e;
        e.SetTargetPath(Target() + c.label + "\\");
        e.MakeDirectories = true;
        if (c.skipFirstByCheck) {
            e.OnCheckFile = [](std::string& path, TCProcessMode) {
                if (path.ends_with("first.txt")) path.clear();
            };
        }
        std::vector<std::string> selection = c.selection;
        MemoryStream source(bytes);
        // An empty selection in the table means no list at all, so a null pointer is passed.
        e.ExpandArchiveStream(source, c.selection.empty() ? nullptr : &selection);
        for (const std::string name : {"first.txt", "second.txt", "late.txt", "empty.txt"}) {
            const bool wanted = std::find(c.written.begin(), c.written.end(), name) != c.written.end();
            EXPECT_EQ(windows.Exists(e.TargetPath() + name), wanted) << c.label << ": " << name;
        }
    }
}

// Total is 0+1+0 = 1: empty1 is written while the total is still 0, full reaches 1, and empty2
// comes after the total is met.
TEST_F(Archive, EmptyEntryAfterTheLastNonEmptyOneIsListedButNotExpanded) {
    const Bytes bytes = test::ArchiveBytes({Stored("empty1.txt", ""), Stored("full.txt", "x"), Stored("empty2.txt", "")});
    MemoryStream source(bytes);
    TCompressedFileList list;
    // Listing reads every entry regardless of the total; only expansion stops early.
    engine.ListArchiveStream(source, list);
    ASSERT_EQ(list.size(), 3u);
    MemoryStream again(bytes);
    Engine().ExpandArchiveStream(again);
    EXPECT_TRUE(windows.Exists(Target() + "empty1.txt"));
    EXPECT_TRUE(windows.Exists(Target() + "full.txt"));
    EXPECT_FALSE(windows.Exists(Target() + "empty2.txt"));
}

TEST_F(Archive, ListingAppendsEntriesWithTheirInfo) {
    RawEntry locked = Stored("sub\\b.txt", "bbb");
    locked.lockLevel = 2;
    locked.method = coRLE;
    locked.fileDate = 0x12345678;
    locked.attributes = -1;
    const Bytes bytes = test::ArchiveBytes({Stored("a.txt", "a"), locked});
    const std::string archive = Put(bytes);
    TCompressedFileList list;
    engine.ListArchiveFile(archive, list);
    // The second listing is added to the same list rather than replacing it.
    engine.ListArchiveFile(archive, list);
    ASSERT_EQ(list.size(), 4u) << "listing twice appends twice";
    EXPECT_EQ(list[1].Name, "sub\\b.txt");
    const auto& info = list[1].Info;
    // The second entry starts after the 21-byte archive header, the 25-byte entry header, the 5
    // name bytes of a.txt and its 1 data byte: offset 52.
    EXPECT_EQ(info.EntryOffset, 21 + 25 + 5 + 1);
    EXPECT_EQ(info.FileDate, 0x12345678);
    // Attributes -1 stored as int16 come back as the unsigned 16-bit value.
    EXPECT_EQ(info.Attributes, 0xFFFF);
    EXPECT_EQ(info.UncompressedSize, 3);
    EXPECT_EQ(info.CompressedSize, 3);
    EXPECT_EQ(info.Method, coRLE);
    EXPECT_EQ(info.Checksum, test::SumOf(test::ToBytes("bbb")));
    // Locked reflects a nonzero lockLevel; listing does not need a key.
    EXPECT_TRUE(info.Locked);
    EXPECT_FALSE(list[0].Info.Locked);
    EXPECT_EQ(list[2].Name, "a.txt");

    // Fewer than 46 bytes: nothing listed, no error, even with a bad header.
    MemoryStream tiny(Bytes(45, 0));
    TCompressedFileList none;
    engine.ListArchiveStream(tiny, none);
    EXPECT_TRUE(none.empty());
}

TEST_F(Archive, CutShortAndHostileEntriesEndTheWalkQuietly) {
    // A total of 1000 is never reached by "fine", so the walk goes on into each bad tail and must
    // end there by itself.
    const Bytes good = test::ArchiveBytes({Stored("ok.txt", "fine")}, "NON", 1000);
    struct Case {
        const char* label;
        Bytes tail;
    };
    RawEntry negativeName = Stored("x.txt", "x");
    negativeName.nameLength = -5;
    RawEntry hugeName = Stored("x.txt", "x");
    hugeName.nameLength = 32767;
    RawEntry backwards = Stored("x.txt", "x");
    // The entry spans 25 header bytes, 5 name bytes of x.txt and 1 data byte, 31 in all.
    backwards.compressedSize = -31;  // would point back at its own header
    // Its first 29 bytes are the 25-byte header plus only 4 of the 8 name bytes.
    const Bytes named = test::EntryBytes(Stored("name.txt", ""));
    const Case cases[] = {
        {"header cut short", Bytes(24, 1)},
        {"name cut short", Bytes(named.begin(), named.begin() + 29)},
        {"negative name length", test::EntryBytes(negativeName)},
        {"name longer than the rest", test::EntryBytes(hugeName)},
        {"negative compressed size", test::EntryBytes(backwards)},
    };
    for (const auto& c : cases) {
        Bytes bytes = good;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        TCompressedFileList list;
        MemoryStream source(bytes);
        engine.ListArchiveStream(source, list);
        // Only ok.txt is listed in each case; the bad tail adds nothing and throws nothing.
        EXPECT_EQ(list.size(), 1u) << c.label;
        MemoryStream again(bytes);
        TCompress e;
        e.SetTargetPath(Target() + c.label + "\\");
        e.MakeDirectories = true;
        EXPECT_NO_THROW(e.ExpandArchiveStream(again)) << c.label;
        EXPECT_EQ(windows.ReadFileText(e.TargetPath() + "ok.txt"), "fine") << c.label;
    }
}

TEST_F(Archive, FewerThan21BytesExpandsNothing) {
    // 20 bytes is one short of the 21-byte archive header.
    MemoryStream source(Bytes(20, 'K'));
    std::vector<std::string> selection = {"old"};
    Engine().ExpandArchiveStream(source, &selection);
    // The selection is cleared even though nothing was written.
    EXPECT_TRUE(selection.empty());
}

TEST_F(Archive, HeaderErrorsComeBeforeAnyFile) {
    Bytes bytes = test::ArchiveBytes({Stored("a.txt", "a")});
    // Clearing this header byte gives an archive type the engine rejects, as the expected
    // exception shows.
    bytes[12] = 0;
    MemoryStream source(bytes);
    EXPECT_THROW(Engine().ExpandArchiveStream(source), EInvalidHeaderArchiveType);
    // Not even the target folder exists, so the header is checked before MakeDirectories creates
    // anything.
    EXPECT_FALSE(windows.Exists(Target()));
}

TEST_F(Archive, FailuresKeepEarlierFilesAndFollowTheCleanUpRules) {
    const Bytes good = test::ToBytes("good data");
    RawEntry badSum = Stored("bad.txt", "partial");
    badSum.checksum = 12345;
    badSum.attributes = static_cast<int16_t>(platform::faReadOnly);
    RawEntry locked = Stored("locked.txt", "secret");
    locked.lockLevel = 1;
    struct Case {
        const char* label;
        RawEntry failing;
        std::string error;
        bool failingFileStays;
    };
    const Case cases[] = {
        {"bad checksum", badSum, "Bad checksum during expansion -- data may be invalid", true},
        {"locked without key", locked, "File locked -- valid key required", false},
    };
    // In both cases first.txt is written, the middle entry throws, and after.txt is never reached.
    for (const auto& c : cases) {
        const Bytes bytes = test::ArchiveBytes({Stored("first.txt", "good data"), c.failing, Stored("after.txt", "z")});
        TCompress e;
        e.SetTargetPath(Target() + c.label + "\\");
        e.MakeDirectories = true;
        std::vector<std::string> selection = {"first.txt", c.failing.name, "after.txt"};
        MemoryStream source(bytes);
        try {
            e.ExpandArchiveStream(source, &selection);
            ADD_FAILURE() << c.label << ": no exception";
        } catch (const Exception& error) {
            EXPECT_EQ(error.what(), c.error) << c.label;
        }
        EXPECT_EQ(windows.ReadFileBytes(e.TargetPath() + "first.txt"), good) << c.label;
        // A bad checksum is found after the data is written, so the partial file stays; a locked
        // entry without a key leaves no file.
        EXPECT_EQ(windows.Exists(e.TargetPath() + c.failing.name), c.failingFileStays) << c.label;
        EXPECT_FALSE(windows.Exists(e.TargetPath() + "after.txt")) << c.label;
        // The exception leaves the walk before the selection is replaced with the written paths.
        EXPECT_EQ(selection.size(), 3u) << c.label << ": the selection keeps its old content";
        if (c.failingFileStays) {
            EXPECT_EQ(windows.ReadFileText(e.TargetPath() + c.failing.name), "partial");
            EXPECT_TRUE(platform::Files().GetAttributes(e.TargetPath() + c.failing.name) & platform::faReadOnly)
                << "attributes are set on the partial file";
        }
    }
}

TEST_F(Archive, NamesThatClimbOutOfTheTargetAreRefusedBeforeAnyFile) {
    struct Case {
        const char* name;
        bool unsafe;
    };
    const Case cases[] = {
        {"..\\evil.txt", true},        {"sub\\..\\..\\evil.txt", true}, {"sub/../../evil.txt", true},
        {".. \\evil.txt", true},       {"...\\evil.txt", true},         {"\\..\\evil.txt", true},
        {"sub\\..", true},             {"..", true},                    {"a..b.txt", false},
        {".\\fine.txt", false},        {"..fine.txt", false},           {"sub\\.hidden", false},
        {"fine..\\x.txt", false},
    };
    // The table shows both slash kinds act as separators, and that a dot-only component with
    // trailing dots or spaces counts as climbing, while dots inside a name do not.
    for (const auto& c : cases) EXPECT_EQ(LeavesTargetFolder(c.name), c.unsafe) << c.name;

    const Bytes bytes = test::ArchiveBytes({Stored("ok.txt", "ok"), Stored("sub\\..\\..\\evil.txt", "evil")});
    MemoryStream source(bytes);
    try {
        Engine().ExpandArchiveStream(source);
        FAIL() << "no exception";
    } catch (const EUnsafeEntryName& e) {
        EXPECT_STREQ(e.what(), "Entry name leaves the target folder: sub\\..\\..\\evil.txt");
    }
    // ok.txt comes first and is kept; the bad name is refused before its sub folder is made or any
    // file outside the target is written.
    EXPECT_TRUE(windows.Exists(Target() + "ok.txt"));
    EXPECT_FALSE(windows.Exists(windows.Scratch() + "evil.txt"));
    EXPECT_FALSE(windows.Exists(Target() + "sub"));
}

TEST_F(Archive, TargetPathSetter) {
    // A missing trailing backslash is added; an empty path stays empty instead of becoming a
    // backslash.
    const std::pair<std::string, std::string> cases[] = {{"C:\\x", "C:\\x\\"}, {"C:\\x\\", "C:\\x\\"}, {"", ""}};
    for (const auto& [in, out] : cases) {
        engine.SetTargetPath(in);
        EXPECT_EQ(engine.TargetPath(), out) << in;
    }
}

TEST_F(Archive, EmptyTargetPathWritesRelativeToTheCurrentFolder) {
    // With an empty target, entry names are taken as relative to the current folder.
    ASSERT_TRUE(platform::Files().SetCurrentDirectory(windows.Scratch()));
    MemoryStream source(test::ArchiveBytes({Stored("here.txt", "h")}));
    engine.ExpandArchiveStream(source);
    EXPECT_EQ(windows.ReadFileText(windows.Scratch() + "here.txt"), "h");
}

TEST_F(Archive, CreateDirectoryPathMakesParentsFirst) {
    platform::Backend& inner = platform::Current();
    // files is taken before the spy is moved into the scope that installs it.
    auto spy = std::make_unique<SpyBackend>(inner);
    SpyFiles& files = spy->files;
    platform::ScopedBackend scope(std::move(spy));
    const std::string base = windows.Scratch() + "a";
    engine.CreateDirectoryPath(base + "\\b\\c\\");
    // Each missing ancestor is created outermost first; the trailing backslash does not produce an
    // extra empty component.
    EXPECT_EQ(files.created, (std::vector<std::string>{base, base + "\\b", base + "\\b\\c"}));
    files.created.clear();
    engine.CreateDirectoryPath("C:");
    engine.CreateDirectoryPath("");
    engine.CreateDirectoryPath(base + "\\b");
    // A bare drive, an empty path and an existing folder create nothing.
    EXPECT_TRUE(files.created.empty());
    // A folder name ending in a colon has itself as its folder part; the walk up must
    // still end.
    files.created.clear();
    try {
        engine.CreateDirectoryPath(windows.Scratch() + "c\\d:");
    } catch (const EOSError&) {
    }
    // Only reaching the first folder matters here; the later colon name may fail with EOSError,
    // which is caught.
    ASSERT_FALSE(files.created.empty());
    EXPECT_EQ(files.created.front(), windows.Scratch() + "c");
    windows.WriteFileBytes(windows.Scratch() + "file", "x");
    // A file sitting where a parent folder should be makes creation fail with EOSError.
    EXPECT_THROW(engine.CreateDirectoryPath(windows.Scratch() + "file\\sub"), EOSError);
}

TEST_F(Archive, FreeSpaceRules) {
    platform::Backend& inner = platform::Current();
    auto spy = std::make_unique<SpyBackend>(inner);
    SpyFiles& files = spy->files;
    platform::ScopedBackend scope(std::move(spy));

    const std::string existing = windows.Scratch() + "existing.bin";
    windows.WriteFileBytes(existing, Bytes(1000, 1));
    // Unless CheckSpaceBeforeExpand is set, no query is made and the largest size is returned.
    EXPECT_EQ(engine.FreeSpaceFor(existing), kMaxSize) << "not checked unless asked";
    engine.CheckSpaceBeforeExpand = true;

    files.freeSpace = 0;
    EXPECT_EQ(engine.FreeSpaceFor(existing), 1000) << "the replaced file's bytes count as free";
    EXPECT_EQ(engine.FreeSpaceFor(windows.Scratch() + "new.bin"), 0);
    // The drive root of the scratch path is asked; a lower-case drive letter is asked in upper
    // case.
    EXPECT_EQ(files.freeSpaceAsked.back(), "C:\\");
    engine.FreeSpaceFor("d:\\x");
    EXPECT_EQ(files.freeSpaceAsked.back(), "D:\\");
    files.freeSpace = int64_t{1} << 40;
    // A free space above the result type's range is capped at kMaxSize.
    EXPECT_EQ(engine.FreeSpaceFor(existing), kMaxSize);
    files.freeSpace = 2147483000;
    // 2147483000 plus the 1000 bytes of the existing file would pass 2147483647, so the result is
    // capped rather than wrapped.
    EXPECT_EQ(engine.FreeSpaceFor(existing), kMaxSize) << "no overflow when adding the file's size";
    files.freeSpace = 123456789;  // single precision: 123456792
    EXPECT_EQ(engine.FreeSpaceFor(windows.Scratch() + "new.bin"), 123456792);
    files.freeSpaceKnown = false;
    // A failed query reports -1, which no entry size fits under.
    EXPECT_EQ(engine.FreeSpaceFor(windows.Scratch() + "new.bin"), -1);

    // Through an expansion: 1000 bytes replace the existing file on a full drive; 1001 do not.
    files.freeSpaceKnown = true;
    files.freeSpace = 0;
    engine.SetTargetPath(windows.Scratch());
    MemoryStream fits(test::ArchiveBytes({RawEntry{"existing.bin", Bytes(1000, 2)}}));
    // Free space 0 plus the 1000 bytes of the file being replaced allows exactly 1000 bytes.
    engine.ExpandArchiveStream(fits);
    EXPECT_EQ(windows.ReadFileBytes(existing), Bytes(1000, 2));
    MemoryStream tooBig(test::ArchiveBytes({RawEntry{"existing.bin", Bytes(1001, 3)}}));
    try {
        engine.ExpandArchiveStream(tooBig);
        FAIL() << "no exception";
    } catch (const EInsufficientDiskSpace& e) {
        EXPECT_EQ(e.what(), "Not enough disk space to expand " + existing);
    }
    EXPECT_EQ(windows.ReadFileBytes(existing), Bytes(1000, 2)) << "refused before the file is touched";
    files.freeSpaceKnown = false;
    MemoryStream empty(test::ArchiveBytes({RawEntry{"e.bin", Bytes(0)}, RawEntry{"f.bin", Bytes(1)}}));
    // With the query failing, the archive cannot be expanded even though one entry is empty and
    // the other holds a single byte.
    EXPECT_THROW(engine.ExpandArchiveStream(empty), EInsufficientDiskSpace) << "a failed query gives -1";
}

TEST_F(Archive, CustomHandlerThatReadsTooLittleDoesNotDerailTheWalk) {
    RawEntry custom = Stored("custom.bin", "0123456789");
    custom.method = coCustom;
    // A zero checksum and a zero uncompressed size let the short read pass; the header total 4 is
    // met only by next.txt.
    custom.checksum = 0;
    custom.uncompressedSize = 0;
    const Bytes bytes = test::ArchiveBytes({custom, Stored("next.txt", "next")}, "NON", 4);
    // The handler reads only 3 of the 10 stored bytes and writes nothing.
    Engine().OnExpand = [](Stream&, Stream& source, int32_t, int32_t, const std::string&, int32_t&) {
        uint8_t b[3];
        source.ReadBuffer(b, 3);
    };
    MemoryStream source(bytes);
    engine.ExpandArchiveStream(source);
    // next.txt is found intact, so the walk positions each entry from the stored compressed size,
    // not from how much the handler read.
    EXPECT_EQ(windows.ReadFileText(Target() + "next.txt"), "next");
}

}  // namespace
}  // namespace tarnwick::compress
