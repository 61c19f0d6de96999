// Files and folders: what the system relies on from the platform's file services.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/Exceptions.h"
#include "platform/Platform.h"
#include "platform/PathText.h"
#include "platform/Stream.h"
#include "support/TestSupport.h"

namespace tarnwick::platform {
namespace {

using test::VirtualWindowsTest;

// Reduces Find results to a set of names, so comparisons ignore the order entries come back in and
// any repeated name counts once.
std::set<std::string> Names(const std::vector<SearchRec>& found) {
    std::set<std::string> names;
    for (const auto& rec : found) names.insert(rec.Name);
    return names;
}

// Upper-cases ASCII letters only, by subtracting 32 (for example 'a' becomes 'A'); every other
// byte passes through unchanged. Tests use it to compare paths whose letter case the platform may
// return differently.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

TEST_F(VirtualWindowsTest, WrittenFileReadsBackWhateverTheLetterCase) {
    const std::string path = windows.Scratch() + "Data.Bin";
    // The explicit length of 7 keeps the embedded NUL byte; built from the literal alone, the
    // string would stop at the NUL and hold only "abc".
    windows.WriteFileBytes(path, std::string("abc\0def", 7));
    EXPECT_EQ(windows.ReadFileText(windows.Scratch() + "DATA.BIN"), std::string("abc\0def", 7));
    EXPECT_TRUE(windows.Exists(windows.Scratch() + "data.bin"));

    // Replacing through another spelling keeps the stored name.
    windows.WriteFileBytes(windows.Scratch() + "DATA.bin", "x");
    // With "*.*" and faAnyFile, the folder's own "." and ".." entries are listed as well. Only one
    // file name appears, so the write through "DATA.bin" reached the existing file instead of
    // adding a second entry, and it kept the spelling "Data.Bin".
    const auto found = Files().Find(windows.Scratch() + "*.*", faAnyFile);
    EXPECT_EQ(Names(found), (std::set<std::string>{".", "..", "Data.Bin"}));
}

TEST_F(VirtualWindowsTest, OpenModesAndSeeking) {
    const std::string path = windows.Scratch() + "seek.dat";
    // Read and ReadWrite both need an existing file: they return null and create nothing, so only
    // Create can bring a file into being.
    EXPECT_EQ(Files().Open(path, OpenMode::Read), nullptr);
    EXPECT_EQ(Files().Open(path, OpenMode::ReadWrite), nullptr);

    auto file = Files().Open(path, OpenMode::Create);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Write("0123456789", 10), 10);
    EXPECT_EQ(file->Size(), 10);
    // Seek returns the new absolute position. Here End with -4 on a 10-byte file gives 10 - 4 = 6.
    EXPECT_EQ(file->Seek(-4, SeekOrigin::End), 6);
    char buffer[8] = {};
    // Read returns the count actually read: 4 of the 8 requested, since only bytes 6 to 9 remain.
    // At end of file the next read returns 0, not a negative value.
    EXPECT_EQ(file->Read(buffer, 8), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file->Read(buffer, 8), 0);
    EXPECT_EQ(file->Seek(2, SeekOrigin::Begin), 2);
    // Current adds to the present position: 2 + 3 = 5.
    EXPECT_EQ(file->Seek(3, SeekOrigin::Current), 5);
    EXPECT_TRUE(file->Close());

    auto reader = Files().Open(path, OpenMode::Read);
    ASSERT_NE(reader, nullptr);
    // A refused write returns -1, so callers can tell a refusal from a zero-length write.
    EXPECT_EQ(reader->Write("x", 1), -1) << "a file opened for reading takes no writes";
    // The reader is closed before the ReadWrite open. Under the sharing rules tested below, an
    // open reader keeps writers out.
    reader.reset();

    auto writer = Files().Open(path, OpenMode::ReadWrite);
    ASSERT_NE(writer, nullptr);
    // ReadWrite does not truncate, since the end is still at the original 10 bytes. The two bytes
    // written there extend the file to "0123456789AB".
    EXPECT_EQ(writer->Seek(0, SeekOrigin::End), 10);
    EXPECT_EQ(writer->Write("AB", 2), 2);
    writer.reset();
    EXPECT_EQ(windows.ReadFileText(path), "0123456789AB");

    // Create truncates an existing file.
    Files().Open(path, OpenMode::Create).reset();
    // The Create open on the line above is closed at once through reset, and the earlier 12 bytes
    // are gone.
    EXPECT_EQ(windows.ReadFileText(path), "");
}

TEST_F(VirtualWindowsTest, OpenFilesAreSharedTheWindowsWay) {
    const std::string path = windows.Scratch() + "shared.txt";
    windows.WriteFileBytes(path, "hello");

    auto reader = Files().Open(path, OpenMode::Read);
    ASSERT_NE(reader, nullptr);
    // The second reader is a temporary handle that closes at the end of this statement, so it does
    // not affect the checks that follow.
    EXPECT_NE(Files().Open(path, OpenMode::Read), nullptr) << "readers share";
    EXPECT_EQ(Files().Open(path, OpenMode::ReadWrite), nullptr) << "a reader keeps writers out";
    EXPECT_FALSE(Files().DeleteFile(path)) << "an open file cannot be deleted";
    reader.reset();

    auto writer = Files().Open(path, OpenMode::ReadWrite);
    ASSERT_NE(writer, nullptr);
    // Sharing runs both ways: one writer keeps new readers out, just as one reader kept the writer
    // out above.
    EXPECT_EQ(Files().Open(path, OpenMode::Read), nullptr) << "a writer keeps readers out";
    writer.reset();
    EXPECT_TRUE(Files().DeleteFile(path));
    EXPECT_FALSE(windows.Exists(path));
}

TEST_F(VirtualWindowsTest, AttributesAndReadOnlyFiles) {
    const std::string file = windows.Scratch() + "attr.txt";
    const std::string folder = windows.Scratch() + "Sub";
    windows.WriteFileBytes(file, "data");
    ASSERT_TRUE(Files().CreateDirectory(folder));

    // The archive bit is left out of the mask, so the check holds whether or not the platform sets
    // it on a newly written file.
    EXPECT_EQ(Files().GetAttributes(file) & (faDirectory | faReadOnly | faHidden | faSysFile), 0u);
    EXPECT_EQ(Files().GetAttributes(folder) & faDirectory, faDirectory);
    // A missing path yields the kInvalidAttributes sentinel rather than 0. Callers must compare
    // against it before testing any bit, or a missing file would seem to have every flag.
    EXPECT_EQ(Files().GetAttributes(windows.Scratch() + "missing"), kInvalidAttributes);
    EXPECT_FALSE(Files().SetAttributes(windows.Scratch() + "missing", faHidden));

    // Each kind is set together with faArchive and read back. The last entry combines all three
    // flags, to show they are stored independently.
    const uint32_t kinds[] = {faReadOnly, faHidden, faSysFile, faHidden | faSysFile | faReadOnly};
    for (uint32_t kind : kinds) {
        ASSERT_TRUE(Files().SetAttributes(file, kind | faArchive));
        // The 0x3F mask keeps only the low six bits, so any higher flags the platform reports do
        // not affect the comparison. SetAttributes replaces the whole set each time, because each
        // round reads back exactly what was given.
        EXPECT_EQ(Files().GetAttributes(file) & 0x3F, kind | faArchive) << kind;
    }
    ASSERT_TRUE(Files().SetAttributes(file, faReadOnly));
    // A read-only file refuses write opens, the truncating Create and deletion, yet it still opens
    // for reading, and its data is untouched.
    EXPECT_EQ(Files().Open(file, OpenMode::ReadWrite), nullptr);
    EXPECT_EQ(Files().Open(file, OpenMode::Create), nullptr);
    EXPECT_FALSE(Files().DeleteFile(file));
    EXPECT_NE(Files().Open(file, OpenMode::Read), nullptr);
    EXPECT_EQ(windows.ReadFileText(file), "data");

    // Clearing takes read-only, hidden and system away (Wine keeps the archive bit set).
    ASSERT_TRUE(Files().SetAttributes(file, faNormal));
    EXPECT_EQ(Files().GetAttributes(file) & (faReadOnly | faHidden | faSysFile | faDirectory), 0u);
    EXPECT_TRUE(Files().DeleteFile(file));

    // A folder takes attributes too, and faDirectory stays reported alongside the one that was
    // set.
    ASSERT_TRUE(Files().SetAttributes(folder, faHidden));
    EXPECT_EQ(Files().GetAttributes(folder) & 0x3F, faHidden | faDirectory);
}

// Create is refused over an existing hidden or system file, while ReadWrite is accepted. Code that
// replaces such a file must either open it ReadWrite or clear its attributes first.
TEST_F(VirtualWindowsTest, CreatingOverHiddenOrSystemFilesIsRefused) {
    const std::string path = windows.Scratch() + "hidden.ini";
    windows.WriteFileBytes(path, "old");
    for (uint32_t kind : {faHidden, faSysFile}) {
        // Each round sets the attributes to exactly this kind, so the second round replaces hidden
        // with system rather than adding to it.
        ASSERT_TRUE(Files().SetAttributes(path, kind));
        EXPECT_EQ(Files().Open(path, OpenMode::Create), nullptr) << kind;
        // The handle is a temporary destroyed at the end of the statement, so the file is closed
        // again before the next round.
        EXPECT_NE(Files().Open(path, OpenMode::ReadWrite), nullptr) << kind;
    }
}

TEST_F(VirtualWindowsTest, FoldersDeletionAndRenaming) {
    const std::string a = windows.Scratch() + "A";
    EXPECT_TRUE(Files().CreateDirectory(a));
    // Existence checks ignore letter case, so "a" clashes with the "A" made just above.
    EXPECT_FALSE(Files().CreateDirectory(windows.Scratch() + "a")) << "exists in another letter case";
    // CreateDirectory makes one level only: because "x" is missing, "x\\y" fails, and neither
    // folder is made.
    EXPECT_FALSE(Files().CreateDirectory(windows.Scratch() + "x\\y")) << "one level only";
    windows.WriteFileBytes(a + "\\f.txt", "1");
    EXPECT_FALSE(Files().RemoveDirectory(a)) << "not empty";
    // DeleteFile and RemoveDirectory each refuse the other kind of entry, so callers must know
    // which kind they hold.
    EXPECT_FALSE(Files().DeleteFile(a)) << "DeleteFile takes no folder";
    EXPECT_FALSE(Files().RemoveDirectory(a + "\\f.txt")) << "RemoveDirectory takes no file";

    EXPECT_TRUE(Files().RenameFile(a + "\\f.txt", windows.Scratch() + "g.txt")) << "moves between folders";
    EXPECT_FALSE(windows.Exists(a + "\\f.txt"));
    EXPECT_EQ(windows.ReadFileText(windows.Scratch() + "G.TXT"), "1");
    windows.WriteFileBytes(windows.Scratch() + "h.txt", "2");
    // The target "H.txt" matches the existing "h.txt" regardless of case, and RenameFile never
    // replaces an existing entry.
    EXPECT_FALSE(Files().RenameFile(windows.Scratch() + "g.txt", windows.Scratch() + "H.txt")) << "target exists";
    EXPECT_FALSE(Files().RenameFile(windows.Scratch() + "none.txt", windows.Scratch() + "n.txt"));

    ASSERT_TRUE(Files().SetAttributes(windows.Scratch() + "g.txt", faReadOnly));
    // The read-only attribute does not block a rename or a move, though it blocks deletion.
    EXPECT_TRUE(Files().RenameFile(windows.Scratch() + "g.txt", a + "\\ro.txt")) << "read-only files move";
    EXPECT_EQ(Files().GetAttributes(a + "\\ro.txt") & faReadOnly, faReadOnly) << "and keep their attributes";

    // Replacing read-only with faArchive is what lets the delete on the next line succeed.
    ASSERT_TRUE(Files().SetAttributes(a + "\\ro.txt", faArchive));
    ASSERT_TRUE(Files().DeleteFile(a + "\\ro.txt"));
    // The folder "A" is removed through the spelling "a", once its only file is gone.
    EXPECT_TRUE(Files().RemoveDirectory(windows.Scratch() + "a"));
    EXPECT_FALSE(windows.Exists(a));
    EXPECT_FALSE(Files().RemoveDirectory(a)) << "already gone";
}

// Find's filter only admits extra kinds: with filter 0, plain and read-only files are listed.
// Hidden files, system files and folders appear only when their own bit is in the filter, even
// when the mask names them exactly.
TEST_F(VirtualWindowsTest, FindAdmitsSpecialEntriesOnlyThroughTheFilter) {
    const std::string s = windows.Scratch();
    windows.WriteFileBytes(s + "plain.txt", "12345");
    windows.WriteFileBytes(s + "hidden.txt", "");
    windows.WriteFileBytes(s + "system.txt", "");
    windows.WriteFileBytes(s + "readonly.txt", "");
    windows.WriteFileBytes(s + "other.dat", "");
    ASSERT_TRUE(Files().CreateDirectory(s + "folder.txt"));
    ASSERT_TRUE(Files().SetAttributes(s + "hidden.txt", faHidden));
    ASSERT_TRUE(Files().SetAttributes(s + "system.txt", faSysFile));
    ASSERT_TRUE(Files().SetAttributes(s + "readonly.txt", faReadOnly));

    struct Case {
        std::string mask;
        uint32_t filter;
        std::set<std::string> names;
    };
    // Each row gives a mask under the scratch folder, a filter and the expected names. Note "*"
    // with filter 0 leaves out "." and "..", because they are folders, while "*.*" with
    // faDirectory includes them. The mask "hidden.txt" finds nothing without faHidden.
    const Case cases[] = {
        {"*.txt", 0, {"plain.txt", "readonly.txt"}},
        {"*.txt", faArchive | faReadOnly, {"plain.txt", "readonly.txt"}},
        {"*.txt", faHidden, {"plain.txt", "readonly.txt", "hidden.txt"}},
        {"*.txt", faSysFile, {"plain.txt", "readonly.txt", "system.txt"}},
        {"*.txt", faDirectory, {"plain.txt", "readonly.txt", "folder.txt"}},
        {"*.txt", faAnyFile, {"plain.txt", "readonly.txt", "hidden.txt", "system.txt", "folder.txt"}},
        {"*.*", faDirectory, {".", "..", "plain.txt", "readonly.txt", "folder.txt", "other.dat"}},
        {"*", 0, {"plain.txt", "readonly.txt", "other.dat"}},
        {"P?AIN.TXT", 0, {"plain.txt"}},
        {"PLAIN.TXT", 0, {"plain.txt"}},
        {"other.*", 0, {"other.dat"}},
        {"*.none", faAnyFile, {}},
        {"hidden.txt", 0, {}},
    };
    // The message streams the mask and the filter, so a failing row can be told apart from the
    // others.
    for (const auto& c : cases) EXPECT_EQ(Names(Files().Find(s + c.mask, c.filter)), c.names) << c.mask << " " << c.filter;

    const auto plain = Files().Find(s + "plain.txt", 0);
    ASSERT_EQ(plain.size(), 1u);
    // Size is the byte count of "12345", which is 5. A nonzero Time shows the search fills in the
    // timestamp as well.
    EXPECT_EQ(plain[0].Size, 5);
    EXPECT_EQ(plain[0].Attr & faDirectory, 0u);
    EXPECT_NE(plain[0].Time, 0);
    const auto folder = Files().Find(s + "*.txt", faDirectory);
    // folder.txt must come back flagged as a folder, so callers can tell it from files that match
    // the same mask.
    const auto it = std::find_if(folder.begin(), folder.end(), [](const SearchRec& r) { return r.Name == "folder.txt"; });
    ASSERT_NE(it, folder.end());
    EXPECT_EQ(it->Attr & faDirectory, faDirectory);

    // Searching under a missing folder, or with an empty path, returns an empty list rather than
    // failing loudly.
    EXPECT_TRUE(Files().Find(s + "missing\\*.*", faAnyFile).empty());
    EXPECT_TRUE(Files().Find("", faAnyFile).empty());
}

TEST_F(VirtualWindowsTest, SearchMasks) {
    const std::string s = windows.Scratch();
    // Seven names cover: no extension, two dots, upper case, and stems of one, four, five and six
    // characters. Each of the masks below depends on one of these.
    for (const char* name : {"f.txt", "file.txt", "file1.txt", "fileab.txt", "noext", "two.dots.x", "UPPER.TXT"})
        windows.WriteFileBytes(s + name, "y");
    using Set = std::set<std::string>;
    const Set all = {"f.txt", "file.txt", "file1.txt", "fileab.txt", "noext", "two.dots.x", "UPPER.TXT"};
    const std::pair<std::string, Set> cases[] = {
        {"*", all},
        {"*.", all},
        {"*.*.*", all},
        {"fil?.txt", {"file.txt"}},
        {"noext.", {"noext"}},
        {"file.txt.", {"file.txt"}},
        {"FILE.TXT. .", {"file.txt"}},
        {"*.t?t", {"f.txt", "file.txt", "file1.txt", "fileab.txt", "UPPER.TXT"}},
        {"*.tx", {}},
        {"noext.*", {"noext"}},
        {"*.x*", {"two.dots.x"}},
        {"two*", {"two.dots.x"}},
        {"???", {}},
        {"f*.*t", {"f.txt", "file.txt", "file1.txt", "fileab.txt"}},
        {"*AB*", {"fileab.txt"}},
        {"upper.txt", {"UPPER.TXT"}},
    };
    for (const auto& [mask, names] : cases) EXPECT_EQ(Names(Files().Find(s + mask, 0)), names) << mask;

    // "?" stands for one character, or for nothing before a dot and at the end of the name.
    // Wine's matcher always takes one character for "?", so these are left to Windows.
    const std::pair<std::string, Set> questionMarks[] = {
        {"file?.txt", {"file.txt", "file1.txt"}},
        {"file??.txt", {"file.txt", "file1.txt", "fileab.txt"}},
        {"noext?", {"noext"}},
        {"noex??", {"noext"}},
        {"?.txt", {"f.txt"}},
        {"two.dots.?", {"two.dots.x"}},
    };
    if (!test::UnderWine()) {
        for (const auto& [mask, names] : questionMarks) EXPECT_EQ(Names(Files().Find(s + mask, 0)), names) << mask;
    }

    ASSERT_TRUE(Files().CreateDirectory(s + "dir"));
    // The trailing "." is resolved before matching, so the single entry found is the folder "dir"
    // itself.
    EXPECT_EQ(Names(Files().Find(s + "dir\\.", faDirectory)), Set{"dir"}) << "\"dir\\.\" names the folder itself";
    // ".." in the middle is resolved as well: "dir\\..\\noext" finds "noext" in the scratch
    // folder.
    EXPECT_EQ(Names(Files().Find(s + "dir\\..\\noext", 0)), Set{"noext"});

    // A path ending in a backslash, including a bare drive root such as its first three
    // characters, gives an empty result rather than a listing of the folder.
    EXPECT_TRUE(Files().Find(s, faAnyFile).empty()) << "a folder path ending in a backslash is no pattern";
    EXPECT_TRUE(Files().Find(s.substr(0, 3), faAnyFile).empty()) << "nor is a drive root";
    // Without the trailing backslash, the scratch path names the folder as one entry. With filter
    // 0, that folder is left out like any other.
    const auto self = Files().Find(s.substr(0, s.size() - 1), faDirectory);
    ASSERT_EQ(self.size(), 1u) << "a folder's own path finds the folder";
    EXPECT_TRUE(Files().Find(s.substr(0, s.size() - 1), 0).empty()) << "unless the filter leaves folders out";
}

TEST_F(VirtualWindowsTest, PathEdges) {
    const std::string s = windows.Scratch();
    windows.WriteFileBytes(s + "f.txt", "f");
    // CreateDirectory accepts a trailing backslash, and GetAttributes reads the folder through the
    // same form.
    ASSERT_TRUE(Files().CreateDirectory(s + "dir\\")) << "a trailing backslash names the folder";
    EXPECT_EQ(Files().GetAttributes(s + "dir\\") & faDirectory, faDirectory);
    // A separator after a file name fails, whether nothing or another name follows it. Only
    // folders can stand before a separator.
    EXPECT_EQ(Files().GetAttributes(s + "f.txt\\"), kInvalidAttributes) << "a file is no folder";
    EXPECT_EQ(Files().GetAttributes(s + "f.txt\\x"), kInvalidAttributes);
    EXPECT_EQ(Files().Open(s + "f.txt\\", OpenMode::Read), nullptr);
    // Opening a folder for Create fails instead of truncating or replacing it.
    EXPECT_EQ(Files().Open(s + "dir", OpenMode::Create), nullptr) << "a folder cannot be opened as a file";
    EXPECT_FALSE(Files().DeleteFile(s + "missing.txt"));

    // A forward slash separates names as a backslash does; at the end it names a folder, so
    // no file is made under the name before it.
    EXPECT_EQ(Files().Open(s + "new.txt/", OpenMode::Create), nullptr);
    EXPECT_EQ(Files().GetAttributes(s + "new.txt"), kInvalidAttributes);
    windows.WriteFileBytes(s + "dir\\slash.txt", "y");
    // A forward slash in the middle of a path reaches the file written through a backslash.
    EXPECT_NE(Files().GetAttributes(s + "dir/slash.txt"), kInvalidAttributes);

    // Over-long paths fail instead of being cut.
    EXPECT_EQ(Files().GetFullPathName(s + std::string(300, 'n')), "");
    // A relative over-long name fails as well, not only an absolute one.
    EXPECT_EQ(Files().GetFullPathName(std::string(300, 'n')), "");
    EXPECT_EQ(Files().GetFullPathName("Q:rel"), "Q:\\rel") << "another drive's relative path starts at its root";

    // Short forms keep a relative path relative.
    ASSERT_TRUE(Files().SetCurrentDirectory(s));
    // The current directory was set just above, so the relative "dir\\file.txt" resolves against
    // the scratch folder. GetShortPathName returns it still relative.
    windows.WriteFileBytes(s + "dir\\file.txt", "x");
    EXPECT_EQ(Upper(Files().GetShortPathName("dir\\file.txt")), "DIR\\FILE.TXT");
    // A trailing backslash survives the short form, so the result equals the scratch folder's
    // short path with "DIR\\" appended.
    EXPECT_EQ(Upper(Files().GetShortPathName(s + "dir\\")), Upper(Files().GetShortPathName(s) + "DIR\\"));

    // The current directory is in use and cannot be removed.
    ASSERT_TRUE(Files().CreateDirectory(s + "busy"));
    ASSERT_TRUE(Files().SetCurrentDirectory(s + "busy"));
    // A folder that is the current directory cannot be removed. Moving the current directory back
    // to the scratch folder releases it, and removal then succeeds.
    EXPECT_FALSE(Files().RemoveDirectory(s + "busy"));
    ASSERT_TRUE(Files().SetCurrentDirectory(s));
    EXPECT_TRUE(Files().RemoveDirectory(s + "busy"));

    int64_t free = 0;
    // GetDiskFreeSpace writes through its out parameter. It accepts a file's path and reports for
    // the drive that holds it.
    EXPECT_TRUE(Files().GetDiskFreeSpace(s + "f.txt", free)) << "any path on the drive will do";
    EXPECT_FALSE(Files().GetDiskFreeSpace("Q:\\", free)) << "no such drive";
}

TEST_F(VirtualWindowsTest, RenamingRules) {
    const std::string s = windows.Scratch();
    windows.WriteFileBytes(s + "f.txt", "f");
    ASSERT_TRUE(Files().CreateDirectory(s + "dir"));
    // A change of letter case only is no clash (Wine keeps the old spelling, Windows takes the new).
    EXPECT_TRUE(Files().RenameFile(s + "f.txt", s + "F.TXT"));
    // The size is checked rather than the name, because the stored spelling after a case-only
    // rename differs between platforms. One entry shows that no second file was made.
    EXPECT_EQ(Files().Find(s + "f.txt", 0).size(), 1u);
    EXPECT_FALSE(Files().RenameFile(s + "dir", s + "dir\\sub")) << "a folder cannot move into itself";
    {
        auto open = Files().Open(s + "F.TXT", OpenMode::Read);
        ASSERT_NE(open, nullptr);
        EXPECT_FALSE(Files().RenameFile(s + "F.TXT", s + "g.txt")) << "an open file stays where it is";
    }
    EXPECT_TRUE(Files().RenameFile(s + "F.TXT", s + "dir\\g.txt"));
}

TEST_F(VirtualWindowsTest, FileTimesAreDosTimes) {
    const std::string path = windows.Scratch() + "time.txt";
    windows.WriteFileBytes(path, "t");
    // 1998-07-15 13:45:30 local time.
    const int32_t when = static_cast<int32_t>((((1998 - 1980) << 9 | 7 << 5 | 15) << 16) | (13 << 11 | 45 << 5 | 15));
    {
        auto file = Files().Open(path, OpenMode::ReadWrite);
        ASSERT_NE(file, nullptr);
        // SetDosTime takes the packed 32-bit date and time, and the same handle reads it straight
        // back.
        EXPECT_TRUE(file->SetDosTime(when));
        EXPECT_EQ(file->GetDosTime(), when);
    }
    // After reopening read-only, the time is the same, so it was stored with the file and not only
    // on the handle.
    auto file = Files().Open(path, OpenMode::Read);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetDosTime(), when);
    // A negative position from Begin is refused with -1.
    EXPECT_EQ(file->Seek(-5, SeekOrigin::Begin), -1);
    const auto found = Files().Find(path, 0);
    ASSERT_EQ(found.size(), 1u);
    // Find reports the same packed value in SearchRec.Time, so both sources can be compared
    // directly.
    EXPECT_EQ(found[0].Time, when);
}

// The calls that set a file's date and attributes together: through the handle of a file
// just written (then closed), by path on an existing file, read-only or not, and on a file
// renamed into place.
TEST_F(VirtualWindowsTest, DateAndAttributesSetTogether) {
    const int32_t when = static_cast<int32_t>((((2001 - 1980) << 9 | 3 << 5 | 9) << 16) | (8 << 11 | 30 << 5 | 2));
    // The last case sets read-only and hidden without faArchive, so the checks below compare only
    // read-only, hidden and system.
    const uint32_t cases[] = {faArchive, faReadOnly | faArchive, faHidden | faSysFile | faArchive, faReadOnly | faHidden};
    // n is incremented only after the "existing" name is built, so each round pairs finishedN and
    // existingN with stagedN+1 and movedN+1. For example, round 0 makes finished0, existing0,
    // staged1 and moved1.
    int n = 0;
    for (const uint32_t set : cases) {
        const std::string written = windows.Scratch() + "finished" + std::to_string(n) + ".txt";
        {
            auto file = Files().Open(written, OpenMode::Create);
            ASSERT_NE(file, nullptr);
            ASSERT_EQ(file->Write("abc", 3), 3);
            // FinishFile stamps through the open handle and its path. The enclosing block closes
            // the file afterwards, and the checks below read the result from disk.
            EXPECT_TRUE(Files().FinishFile(*file, written, when, set)) << set;
        }
        const std::string existing = windows.Scratch() + "existing" + std::to_string(n++) + ".txt";
        windows.WriteFileBytes(existing, "xyz");
        // A read-only file too: the call must not need write access to the file's data.
        ASSERT_TRUE(Files().SetAttributes(existing, faReadOnly));
        // The existing file is read-only at this point, so this call has to work without writing
        // to the file's data.
        EXPECT_TRUE(Files().SetAttributesAndDosTime(existing, set, when)) << set;
        const std::string staged = windows.Scratch() + "staged" + std::to_string(n) + ".txt";
        const std::string moved = windows.Scratch() + "Moved\\moved" + std::to_string(n) + ".txt";
        windows.WriteFileBytes(staged, "moved");
        // This runs every round; from the second round on, the folder already exists.
        windows.CreateDirectories(windows.Scratch() + "Moved");
        bool stamped = false;
        // RenameAndStamp moves the file, then applies attributes and time, and reports through
        // stamped whether the stamping was done.
        EXPECT_TRUE(Files().RenameAndStamp(staged, moved, set, when, stamped)) << set;
        EXPECT_TRUE(stamped) << set;
        EXPECT_FALSE(windows.Exists(staged));
        EXPECT_EQ(windows.ReadFileText(moved), "moved");
        for (const auto& path : {written, existing, moved}) {
            // Read-only, hidden and system as given (Wine keeps the archive bit set always).
            const uint32_t kept = faReadOnly | faHidden | faSysFile;
            EXPECT_EQ(Files().GetAttributes(path) & kept, set & kept) << path;
            // The filter includes hidden and system, because with filter 0 those cases would not
            // be listed at all.
            const auto found = Files().Find(path, faHidden | faSysFile);
            ASSERT_EQ(found.size(), 1u) << path;
            EXPECT_EQ(found[0].Time, when) << path;
        }
        // Stamping through the handle leaves the three bytes written before it intact.
        EXPECT_EQ(windows.ReadFileText(written), "abc");
    }
    // A missing file makes the combined call fail instead of creating anything.
    EXPECT_FALSE(Files().SetAttributesAndDosTime(windows.Scratch() + "missing.txt", faArchive, when));
    // A rename never replaces a file: both stay as they were.
    windows.WriteFileBytes(windows.Scratch() + "new.txt", "new");
    // stamped starts true, so the check below proves that a failed call clears it.
    bool stamped = true;
    // existing0.txt was stamped with faArchive alone in round 0 and is therefore writable. The
    // refusal comes from the target existing, not from its attributes.
    EXPECT_FALSE(Files().RenameAndStamp(windows.Scratch() + "new.txt", windows.Scratch() + "existing0.txt", faArchive,
                                        when, stamped));
    EXPECT_FALSE(stamped);
    EXPECT_EQ(windows.ReadFileText(windows.Scratch() + "new.txt"), "new");
    EXPECT_EQ(windows.ReadFileText(windows.Scratch() + "existing0.txt"), "xyz");
}

TEST_F(VirtualWindowsTest, FullPathsAndTheCurrentDirectory) {
    const std::string s = windows.Scratch();
    // This is the scratch folder without its trailing backslash, which is the form GetFullPathName
    // gives for "..".
    const std::string folder = s.substr(0, s.size() - 1);
    ASSERT_TRUE(Files().CreateDirectory(s + "Sub"));
    ASSERT_TRUE(Files().SetCurrentDirectory(s + "Sub"));
    // Case is ignored, since the returned spelling may differ from the one given.
    EXPECT_EQ(Upper(Files().GetCurrentDirectory()), Upper(s + "Sub"));

    // The drive letter and colon only, used to build root-relative expectations.
    const std::string drive = s.substr(0, 2);
    struct Case {
        std::string path, full;
    };
    // ".." past the root stops at the root, and a leading backslash starts at the root of the
    // current drive. Forward slashes become backslashes, and a trailing backslash is kept, both on
    // the drive root and on a folder.
    const Case cases[] = {
        {"file.txt", s + "Sub\\file.txt"},
        {".\\file.txt", s + "Sub\\file.txt"},
        {"..\\file.txt", s + "file.txt"},
        {"..", folder},
        {"a\\..\\b\\.\\c", s + "Sub\\b\\c"},
        {"a/b", s + "Sub\\a\\b"},
        {"\\top.txt", drive + "\\top.txt"},
        {drive + "\\x\\..\\..\\..\\y", drive + "\\y"},
        {drive + "\\", drive + "\\"},
        {s + "dir\\", s + "dir\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(Upper(Files().GetFullPathName(c.path)), Upper(c.full)) << c.path;

    windows.WriteFileBytes("rel.txt", "r");
    EXPECT_EQ(windows.ReadFileText(s + "Sub\\rel.txt"), "r");
    EXPECT_EQ(Names(Files().Find("*.txt", 0)), (std::set<std::string>{"rel.txt"}));

    EXPECT_FALSE(Files().SetCurrentDirectory(s + "missing"));
    EXPECT_FALSE(Files().SetCurrentDirectory(s + "Sub\\rel.txt"));
    EXPECT_EQ(Upper(Files().GetCurrentDirectory()), Upper(s + "Sub"));
    EXPECT_TRUE(Files().SetCurrentDirectory(".."));
    EXPECT_EQ(Upper(Files().GetCurrentDirectory()), Upper(folder));
}

TEST_F(VirtualWindowsTest, ShortNames) {
    const std::string s = windows.Scratch();
    ASSERT_TRUE(Files().CreateDirectory(s + "Long Folder Name"));
    windows.WriteFileBytes(s + "Long Folder Name\\Document File.html", "d");
    windows.WriteFileBytes(s + "SHORT.TXT", "s");

    const std::string shortFolder = Files().GetShortPathName(s + "Long Folder Name");
    ASSERT_FALSE(shortFolder.empty());
    const std::string shortFile = Files().GetShortPathName(s + "long folder name\\document file.html");
    ASSERT_FALSE(shortFile.empty());
    // Each name is 8.3, upper case, and the short path reaches the same file.
    const std::string name = shortFile.substr(shortFile.find_last_of('\\') + 1);
    // A name in 8.3 form has at most 8 + 1 + 3 = 12 characters.
    EXPECT_LE(name.size(), 12u) << name;
    EXPECT_EQ(name, Upper(name));
    EXPECT_NE(name.find('~'), std::string::npos) << name;
    // The extension is cut to three letters, so ".html" becomes ".HTM".
    EXPECT_EQ(name.substr(name.size() - 4), ".HTM") << name;
    EXPECT_EQ(windows.ReadFileText(shortFile), "d");
    // The short file path begins with the folder's short path, because every part of the path is
    // converted.
    EXPECT_EQ(Upper(shortFile.substr(0, shortFolder.size())), Upper(shortFolder));
    // A name that already is 8.3 stays as it is.
    EXPECT_EQ(Upper(Files().GetShortPathName(s + "short.txt")), Upper(Files().GetShortPathName(s) + "SHORT.TXT"));
    // A missing entry gives an empty string, both here and from GetShortName below.
    EXPECT_EQ(Files().GetShortPathName(s + "missing.txt"), "");
    // One entry's short name is the last name of its short path.
    for (const auto& path : {s + "Long Folder Name", s + "long folder name\\document file.html", s + "short.txt"}) {
        const auto whole = Files().GetShortPathName(path);
        // GetShortName returns only the final part, and it must equal the last name of the entry's
        // full short path.
        EXPECT_EQ(Upper(Files().GetShortName(path)), Upper(whole.substr(whole.find_last_of('\\') + 1))) << path;
    }
    EXPECT_EQ(Files().GetShortName(s + "missing.txt"), "");
    // A wildcard matches no single entry, so GetShortName gives an empty string instead of picking
    // one match.
    EXPECT_EQ(Files().GetShortName(s + "*.txt"), "") << "a wildcard names no entry";
    // Searches match the short name too, so "*.htm" finds the ".html" file.
    EXPECT_EQ(Names(Files().Find(s + "Long Folder Name\\*.htm", 0)), (std::set<std::string>{"Document File.html"}));
}

TEST_F(VirtualWindowsTest, ShortPathsKeepTheFormGiven) {
    const std::string s = windows.Scratch();
    ASSERT_TRUE(Files().CreateDirectory(s + "Long Folder Name"));
    windows.WriteFileBytes(s + "Long Folder Name\\Document File.html", "d");
    const std::string shortScratch = Files().GetShortPathName(s);
    const std::string full = Files().GetShortPathName(s + "Long Folder Name\\Document File.html");
    ASSERT_EQ(Upper(full.substr(0, shortScratch.size())), Upper(shortScratch)) << full;
    // FolderPart keeps a trailing backslash, which is dropped before FileNamePart takes the
    // folder's own short name.
    const std::string folder = FileNamePart(FolderPart(full).substr(0, FolderPart(full).size() - 1));
    const std::string file = FileNamePart(full);
    ASSERT_NE(folder.find('~'), std::string::npos) << full;

    // Each name is converted where it stands: relative stays relative, "." and ".." stay,
    // forward slashes stay.
    ASSERT_TRUE(Files().SetCurrentDirectory(s));
    // Only the names change. Separators, doubled slashes, ".", ".." and whether the path is
    // relative all stay as given. Each long name maps to the folder and file short names taken
    // above.
    const std::pair<std::string, std::string> cases[] = {
        {"Long Folder Name\\Document File.html", folder + "\\" + file},
        {"Long Folder Name/Document File.html", folder + "/" + file},
        {".\\Long Folder Name\\..\\long folder name\\Document File.html", ".\\" + folder + "\\..\\" + folder + "\\" + file},
        {"Long Folder Name\\", folder + "\\"},
        {s + "Long Folder Name//Document File.html", shortScratch + folder + "//" + file},
    };
    for (const auto& [given, expected] : cases) EXPECT_EQ(Files().GetShortPathName(given), expected) << given;
    // Even after "..", a missing final entry makes the whole result empty.
    EXPECT_EQ(Files().GetShortPathName("Long Folder Name\\..\\missing.txt"), "");
}

TEST_F(VirtualWindowsTest, ShortNamesFollowTheOrderEntriesWereMade) {
    const std::string s = windows.Scratch();
    // In two folders the same names are made in the same order, then asked for in
    // opposite orders: the short names do not depend on the asking.
    std::string shortNames[2][2];
    for (int folder = 0; folder < 2; ++folder) {
        const std::string dir = s + (folder == 0 ? "one\\" : "two\\");
        ASSERT_TRUE(Files().CreateDirectory(dir));
        windows.WriteFileBytes(dir + "Long Name Alpha.txt", "a");
        ASSERT_TRUE(Files().CreateDirectory(dir + "Long Name Beta.txt"));
        for (int i = 0; i < 2; ++i) {
            // The first folder asks for Alpha then Beta, the second for Beta then Alpha. Each
            // result is stored under its name's index, so the rows can be compared entry by entry.
            const int which = folder == 0 ? i : 1 - i;
            shortNames[folder][which] =
                FileNamePart(Files().GetShortPathName(dir + (which == 0 ? "Long Name Alpha.txt" : "Long Name Beta.txt")));
        }
    }
    EXPECT_EQ(shortNames[0][0], shortNames[1][0]);
    EXPECT_EQ(shortNames[0][1], shortNames[1][1]);
    // A file and a folder with the same stem in one folder still get distinct short names.
    EXPECT_NE(shortNames[0][0], shortNames[0][1]);
    // Windows numbers them as they are made; Wine derives short names from a hash of the
    // long name instead.
    if (!test::UnderWine()) {
        // Here the first entry made gets ~1 and the second ~2, regardless of the order in which
        // they were asked for.
        EXPECT_EQ(shortNames[0][0], "LONGNA~1.TXT");
        EXPECT_EQ(shortNames[0][1], "LONGNA~2.TXT");
    }
}

TEST_F(VirtualWindowsTest, TrailingBlanksAndDotsGoFromTheLastNameOnly) {
    const std::string s = windows.Scratch();
    // With a separator after it, "dir " is a folder on the way and keeps its blank.
    ASSERT_TRUE(Files().CreateDirectory(s + "dir \\"));
    // The listing shows "dir " with its blank, so the trailing backslash kept it from being
    // trimmed.
    EXPECT_EQ(Names(Files().Find(s + "*", faDirectory)), (std::set<std::string>{".", "..", "dir "}));
    windows.WriteFileBytes(s + "dir \\x.txt", "x");
    // The final name drops trailing dots and blanks, so "x.txt. ." reaches "x.txt" inside "dir ".
    EXPECT_EQ(windows.ReadFileText(s + "dir \\x.txt. ."), "x") << "the last name loses them";
    EXPECT_EQ(Files().GetAttributes(s + "dir\\x.txt"), kInvalidAttributes) << "\"dir\" is another folder";
    EXPECT_EQ(Files().GetAttributes(s + "dir ") , kInvalidAttributes) << "as the last name it is \"dir\"";

    // Each row trims only the last name. "a." and "a.." lose one trailing dot as folders on the
    // way, while "a. " stays whole, since it ends in a blank after a dot.
    const std::pair<std::string, std::string> cases[] = {
        {s + "dir \\x.txt  ", s + "dir \\x.txt"},
        {s + "a b \\c. . ", s + "a b \\c"},
        {s + "a.\\b", s + "a\\b"},
        {s + "a..\\b", s + "a.\\b"},
        {s + "a. \\b", s + "a. \\b"},
    };
    for (const auto& [given, expected] : cases) EXPECT_EQ(Files().GetFullPathName(given), expected) << given;
}

TEST_F(VirtualWindowsTest, DeviceNamesAreNoFiles) {
    const std::string s = windows.Scratch();
    // NUL takes writes in any existing folder and reads as empty; no file comes of it.
    for (const std::string name : {"NUL", "nul.txt", "Nul .log", "..\\nul"}) {
        // Every name here resolves to the NUL device: upper or lower case, with an extension, with
        // a trailing blank, and reached through "..". Opening it succeeds, writes are swallowed,
        // and reads give 0 bytes.
        auto out = Files().Open(s + name, OpenMode::Create);
        ASSERT_NE(out, nullptr) << name;
        EXPECT_EQ(out->Write("abc", 3), 3) << name;
        out.reset();
        auto in = Files().Open(s + name, OpenMode::Read);
        ASSERT_NE(in, nullptr) << name;
        char buffer[4];
        EXPECT_EQ(in->Read(buffer, 4), 0) << name;
    }
    // The device name still needs its folder to exist.
    EXPECT_EQ(Files().Open(s + "missing\\nul", OpenMode::Create), nullptr) << "the folder must exist";
    // A relative "nul" writes nowhere, so nothing appears in the current directory.
    windows.WriteFileBytes("nul", "to nowhere");
    for (const std::string name : {"con", "NUL", "com1", "lpt1.txt", "aux.log", "prn"}) {
        // Wine answers success for a folder named NUL (and makes none); Windows refuses it.
        if (test::UnderWine() && name == "NUL") continue;
        // Device names, with or without an extension, cannot become folders.
        EXPECT_FALSE(Files().CreateDirectory(s + name)) << name;
    }
    // Only "." and ".." remain, so none of the device opens or folder attempts above left an entry
    // behind.
    EXPECT_EQ(Names(Files().Find(s + "*", faAnyFile)), (std::set<std::string>{".", ".."}));
}

TEST_F(VirtualWindowsTest, WritingAFileSetsItsArchiveAttribute) {
    const std::string file = windows.Scratch() + "archive.dat";
    const std::string ini = windows.Scratch() + "archive.ini";
    windows.WriteFileBytes(file, "a");
    windows.WriteFileBytes(ini, "[S]\r\nK=1\r\n");
    for (const uint32_t kept : {0u, faHidden}) {
        // The first round clears every attribute, and the second sets hidden only. Both remove the
        // archive bit before the writes.
        ASSERT_TRUE(Files().SetAttributes(file, kept ? kept : faNormal));
        ASSERT_TRUE(Files().SetAttributes(ini, kept ? kept : faNormal));
        // Wine reports the archive bit of every file as set, so clearing it shows on Windows only.
        if (!test::UnderWine()) {
            EXPECT_EQ(Files().GetAttributes(file) & faArchive, 0u);
            EXPECT_EQ(Files().GetAttributes(ini) & faArchive, 0u);
        }
        {
            auto out = Files().Open(file, OpenMode::ReadWrite);
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(out->Write("b", 1), 1);
        }
        // A profile write must mark its file changed just as a direct write does.
        Profiles().WriteString(ini, "S", "K", "2");
        // The write adds the archive bit and leaves hidden as it was.
        EXPECT_EQ(Files().GetAttributes(file) & (faArchive | faHidden), faArchive | kept) << kept;
        EXPECT_EQ(Files().GetAttributes(ini) & (faArchive | faHidden), faArchive | kept) << kept;
    }
    // A file just made whose attributes are set while it is still open, before its first write.
    const std::string fresh = windows.Scratch() + "fresh.dat";
    {
        auto out = Files().Open(fresh, OpenMode::Create);
        ASSERT_NE(out, nullptr);
        // The attributes change by path while the handle is still open. The first write afterwards
        // must keep hidden and still add archive.
        ASSERT_TRUE(Files().SetAttributes(fresh, faHidden));
        EXPECT_EQ(out->Write("c", 1), 1);
    }
    EXPECT_EQ(Files().GetAttributes(fresh) & (faArchive | faHidden), faArchive | faHidden);
}

TEST_F(VirtualWindowsTest, BadPathsFailQuietly) {
    const std::string s = windows.Scratch();
    const std::string longName(300, 'n');
    // Each path must fail in every call below, without throwing. The list covers: empty,
    // over-long, containing "<", "?" or "|", and a network share path.
    const std::string bad[] = {"", s + longName, s + "a<b", s + "q?.txt", s + "pipe|name", "\\\\server\\share\\x"};
    for (const auto& path : bad) {
        EXPECT_EQ(Files().Open(path, OpenMode::Create), nullptr) << path;
        EXPECT_EQ(Files().GetAttributes(path), kInvalidAttributes) << path;
        EXPECT_FALSE(Files().CreateDirectory(path)) << path;
        EXPECT_FALSE(Files().DeleteFile(path)) << path;
        // Each failure returns an empty string or false, rather than a partial result.
        EXPECT_EQ(Files().GetShortPathName(path), "") << path;
    }
    EXPECT_EQ(Files().GetFullPathName(""), "");
}

TEST_F(VirtualWindowsTest, WindowsDirectoryAndDiskSpace) {
    const std::string windowsDir = Files().GetWindowsDirectory();
    ASSERT_GE(windowsDir.size(), 3u);
    EXPECT_EQ(windowsDir.substr(1, 2), ":\\");
    EXPECT_NE(windowsDir.back(), '\\');
    for (const char* sub : {"", "\\Temp", "\\System32", "\\Fonts"})
        EXPECT_EQ(Files().GetAttributes(windowsDir + sub) & faDirectory, faDirectory) << sub;

    // free starts at -1, so a positive result proves the call wrote it.
    int64_t free = -1;
    EXPECT_TRUE(Files().GetDiskFreeSpace(windows.Scratch(), free));
    EXPECT_GT(free, 0);
}

TEST_F(VirtualWindowsTest, FileStreamThroughTheBackend) {
    const std::string path = windows.Scratch() + "stream.bin";
    {
        // The block closes the stream, so the data is on disk before it is reopened for reading.
        FileStream out(path, FileMode::Create);
        out.WriteBuffer("stream", 6);
    }
    FileStream in(path, FileMode::OpenRead);
    EXPECT_EQ(in.Size(), 6);
    // Where Files().Open returns null, FileStream throws instead: EFOpenError for a missing file,
    // and EFCreateError when the folders for a new file do not exist.
    EXPECT_THROW(FileStream(windows.Scratch() + "none", FileMode::OpenRead), EFOpenError);
    EXPECT_THROW(FileStream(windows.Scratch() + "no\\such\\x", FileMode::Create), EFCreateError);
}

}  // namespace
}  // namespace tarnwick::platform
