// The segment set reader: reading across segment boundaries, mounting and retrying,
// the catalogue and its list files, the host's hooks, bad input and temporary files.
#include <gtest/gtest.h>

#include <filesystem>

#include "segment/SegWriter.h"
#include "segment/Segment.h"
#include "segment/SetKit.h"
#include "ui/Dialogs.h"

namespace tarnwick::test {
namespace {

using segment::ESegError;
using segment::TSegArcList;
using segment::TSegCompEZ;

class SegReaderTest : public VirtualWindowsTest {
protected:
    void SetUp() override {
        // The media and out folders carry a trailing backslash because tests append file names
        // straight to them; tmp has none, matching how the reader's temporary folder setter stores
        // it.
        media = windows.Scratch() + "media\\";
        tmp = windows.Scratch() + "tmp";
        out = windows.Scratch() + "out\\";
        windows.CreateDirectories(media);
        auto scripted = std::make_unique<ui::ScriptedDialogs>();
        // The raw pointer is taken before the unique_ptr is moved into the scope, so tests can
        // queue answers and read the history of the dialogs that are actually installed.
        dialogs = scripted.get();
        dialogScope = std::make_unique<ui::ScopedDialogs>(std::move(scripted));
        seg = std::make_unique<TSegCompEZ>();
        seg->SetSegBaseName("disk");
        seg->SetSegDir(media);
        seg->SetSegTmpDir(tmp);
        // With pop-ups off, a missing or wrong segment brings a message box, answered by OK to
        // look again or Cancel; with them on, it brings an input prompt for the folder instead.
        seg->SegPopUp = false;
    }
    void TearDown() override {
        // Released in the reverse order of creation: the reader first, then the dialog scope that
        // installed the scripted dialogs.
        seg.reset();
        dialogScope.reset();
    }

    // Three archives, each below its own folder of out\.
    std::vector<ArcSpec> ThreeArchives() {
        // 300 bytes of i * 7 wrapped into char values, so the archive holds non-text data.
        std::string binary;
        for (int i = 0; i < 300; ++i) binary += static_cast<char>(i * 7);
        return {
            Arc(out + "a\\*.*", {{"one.txt", "111"}, {"sub\\two.txt", "2222"}}, {"ONE.TXT", "sub\\two.txt"}),
            Arc(out + "b\\*.*", {{"b.bin", binary}}, {"b.bin"}),
            Arc(out + "c\\*.*", {{"c.txt", "ccc"}}, {"c.txt"}),
        };
    }

    // The message of the exception that SegExpand raises; empty when it succeeds.
    std::string ExpandMessage() {
        // Only std::exception is caught; any other exception leaves the test as an error, not as a
        // message.
        try {
            seg->SegExpand();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    // tmp has no trailing separator, so one is added before listing the folder.
    std::vector<std::string> TempLeftovers() { return FolderContents(tmp + "\\"); }

    std::string media, tmp, out;
    ui::ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<ui::ScopedDialogs> dialogScope;
    std::unique_ptr<TSegCompEZ> seg;
};

// The reader and the writer name a set by one set of rules.
TEST_F(SegReaderTest, PropertySettersNormalise) {
    // The same checks run through the shared TSegProperties interface on a reader and a writer,
    // showing both normalise alike.
    segment::TSegWriter writer;
    for (segment::TSegProperties* props : std::initializer_list<segment::TSegProperties*>{seg.get(), &writer}) {
        SCOPED_TRACE(props == seg.get() ? "reader" : "writer");
        props->SetSegBaseName("C:\\Some\\DISK");
        // The folder part is dropped and the name lowercased: "C:\Some\DISK" becomes "disk"; an
        // empty name falls back to "SegData".
        EXPECT_EQ(props->SegBaseName(), "disk");
        props->SetSegBaseName("");
        EXPECT_EQ(props->SegBaseName(), "SegData");
        props->SetSegDir("");
        // An empty segment folder becomes "a:\"; a given one is lowercased and keeps no trailing
        // separator added.
        EXPECT_EQ(props->SegDir(), "a:\\");
        props->SetSegDir("C:\\Media\\Set1");
        EXPECT_EQ(props->SegDir(), "c:\\media\\set1");
        props->SetSegExt("segment");
        // The extension keeps its first three characters, and a size of 100 comes back as 16384.
        EXPECT_EQ(props->SegExt(), "seg");
        props->SetSegSize(100);
        EXPECT_EQ(props->SegSize(), 16384);
        props->SetSegTmpDir("C:\\Temp\\Work\\");
        // The temporary folder loses its trailing backslash and is lowercased, which is why
        // TempLeftovers adds one back.
        EXPECT_EQ(props->SegTmpDir(), "c:\\temp\\work");
    }
    TSegCompEZ fresh;
    EXPECT_EQ(fresh.SegBaseName(), "SegData");
    EXPECT_EQ(fresh.SegDir(), "a:\\");
    EXPECT_TRUE(fresh.SegPopUp);
    // Defaults of a fresh reader: pop-ups on, 1440000-byte segments, recursive build and LZH
    // compression, single archive off.
    EXPECT_EQ(fresh.SegSize(), 1440000);
    EXPECT_EQ(fresh.SegBuildMode, segment::bmRecursive);
    EXPECT_EQ(fresh.SegCompType, compress::coLZH);
    EXPECT_FALSE(fresh.SegMultiArc);
    segment::TSegWriter freshWriter;
    EXPECT_EQ(freshWriter.SegBaseName(), "SegData");
    EXPECT_EQ(freshWriter.SegSize(), 1440000);
    // The writer's list file name is the base name with the extension "$L$".
    EXPECT_EQ(freshWriter.ListFileName(), "SegData.$L$");
}

TEST(SegmentNames, NumberedAndSingleName) {
    struct Case {
        std::string ext;
        uint32_t number;
        std::string name;
    };
    // Without an extension the number becomes the extension, padded to three digits up to 999 and
    // written in full from 1000 on (1234 gives "disk.1234"); with an extension every number yields
    // the same name, so 1 and 3 both give "disk.seg".
    for (const auto& c : std::vector<Case>{{"", 1, "disk.001"}, {"", 7, "disk.007"}, {"", 42, "disk.042"},
                                           {"", 999, "disk.999"}, {"", 1000, "disk.1000"}, {"", 1234, "disk.1234"},
                                           {"seg", 1, "disk.seg"}, {"seg", 3, "disk.seg"}})
        EXPECT_EQ(segment::SegmentFileName("disk", c.ext, c.number), c.name);
}

TEST_F(SegReaderTest, ExpandsEveryArchiveBelowItsFolder) {
    const auto arcs = ThreeArchives();
    // The payload sizes 100, 0 and 57 fill disk.001 to disk.003, and the rest of the stream goes
    // to disk.004, so four segments are opened in order.
    WriteSegments(windows, media, "disk", MakeSetStream(arcs), {100, 0, 57});
    std::vector<std::string> segmentsOpened;
    // Every segment opening is recorded as name#number and must be in expand mode.
    seg->OnSegBefore = [&](segment::TSegMode mode, const std::string& name, uint16_t number) {
        EXPECT_EQ(mode, segment::smExpand);
        segmentsOpened.push_back(name + "#" + std::to_string(number));
    };
    ASSERT_EQ(ExpandMessage(), "");
    // The list file names "ONE.TXT" while the archive stores "one.txt"; the file is still
    // expanded, so names in the list are matched regardless of case.
    EXPECT_EQ(windows.ReadFileText(out + "a\\one.txt"), "111");
    EXPECT_EQ(windows.ReadFileText(out + "a\\sub\\two.txt"), "2222");
    EXPECT_EQ(windows.ReadFileText(out + "b\\b.bin"), arcs[1].Entries[0].second);
    EXPECT_EQ(windows.ReadFileText(out + "c\\c.txt"), "ccc");
    // Segment 2 has an empty payload and is passed through.
    EXPECT_EQ(segmentsOpened, (std::vector<std::string>{"disk.001#1", "disk.002#2", "disk.003#3", "disk.004#4"}));
    // After the run the source templates, in catalogue order, are readable again, and each
    // archive's ArcPath is its template's folder with the "*.*" removed.
    EXPECT_EQ(seg->SegSource(), (std::vector<std::string>{out + "a\\*.*", out + "b\\*.*", out + "c\\*.*"}));
    EXPECT_EQ(seg->ArcList().Count(), 3);
    EXPECT_EQ(seg->ArcList()[1].ArcPath, out + "b\\");
    EXPECT_EQ(seg->TargetPath(), "");
    EXPECT_TRUE(TempLeftovers().empty());
    // With every segment present the reader never needs to ask anything.
    EXPECT_TRUE(dialogs->History().empty());
}

// Every place a segment may end: inside the set header, a catalogue entry, a template, a
// list archive, an archive header, archive data.
TEST_F(SegReaderTest, ReadsHeadersSplitAcrossSegmentsAtEveryCut) {
    const auto arcs = ThreeArchives();
    const auto stream = MakeSetStream(arcs);
    // Every byte of the set header, the first catalogue entry's header and template and the
    // first archive header; every 23rd byte elsewhere.
    const size_t firstTemplateEnd = segment::TSegSetHeader::kSize + segment::TSegScanHeader::kSize + arcs[0].Template.size();
    // The archives form the end of the stream, so the first archive header sits where the stream
    // size minus every archive's header and data ends: the stream size less three times
    // TSegArcHeader::kSize and the three archive sizes.
    size_t firstArcHeader = stream.size();
    for (const auto& arc : arcs) firstArcHeader -= segment::TSegArcHeader::kSize + MakeArchive(arc.Entries).size();
    std::vector<size_t> cuts;
    // Cuts run over every byte up to one past the first template and over the first archive header
    // and the 16 bytes after its start; elsewhere only multiples of 23, to keep the run short.
    for (size_t cut = 1; cut < stream.size(); ++cut)
        if (cut <= firstTemplateEnd + 1 || (cut >= firstArcHeader && cut <= firstArcHeader + 16) || cut % 23 == 0)
            cuts.push_back(cut);
    for (size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        // Media and output are rebuilt for each cut so that no file from the previous cut can
        // satisfy the checks.
        RemoveTree(media);
        RemoveTree(out);
        windows.CreateDirectories(media);
        // A single cut always yields two segments: the bytes before the cut and the rest.
        ASSERT_EQ(WriteSegments(windows, media, "disk", stream, {cut}), 2);
        ASSERT_EQ(ExpandMessage(), "");
        ASSERT_EQ(windows.ReadFileText(out + "a\\sub\\two.txt"), "2222");
        ASSERT_EQ(windows.ReadFileText(out + "c\\c.txt"), "ccc");
    }
}

TEST_F(SegReaderTest, MissingFirstSegmentAsksAgainUntilCancel) {
    // Only segment 1 is ever looked for; the count shows one attempt per answer: the first look,
    // then one more after OK.
    int before = 0;
    seg->OnSegBefore = [&](segment::TSegMode, const std::string&, uint16_t number) {
        EXPECT_EQ(number, 1);
        ++before;
    };
    dialogs->Push(ui::ModalResult::Ok);  // look again; then the empty queue cancels
    // After the single queued OK the empty queue answers Cancel, which ends the run with the abort
    // message, sets Aborted() and creates nothing under out.
    EXPECT_EQ(ExpandMessage(), "(TSegCompress) Operation aborted by user");
    EXPECT_EQ(before, 2);
    ASSERT_EQ(dialogs->History().size(), 2u);
    EXPECT_EQ(dialogs->History()[0].Text,
              "Unable to locate \"disk.001\" on this segment!\n\rCorrect and then press OK, or Cancel to abort");
    EXPECT_TRUE(seg->Aborted());
    EXPECT_FALSE(windows.Exists(out));
}

TEST_F(SegReaderTest, WrongDiskIsRefusedUntilTheRightOneIsInserted) {
    const auto stream = MakeSetStream(ThreeArchives());
    WriteSegments(windows, media, "disk", stream, {60});
    // The right second segment is kept aside and disk.002 is replaced by a file labelled as
    // segment 3 with ten zero bytes, so the reader finds a segment with the wrong number.
    const auto right = windows.ReadFileBytes(media + "disk.002");
    windows.WriteFileBytes(media + "disk.002", SegmentFile(3, Bytes(10, 0)));
    int lookedForTwo = 0;
    seg->OnSegBefore = [&](segment::TSegMode, const std::string&, uint16_t number) {
        // The user swaps the disk after the first refusal.
        if (number == 2 && ++lookedForTwo == 2) windows.WriteFileBytes(media + "disk.002", right);
    };
    dialogs->Push(ui::ModalResult::Ok);
    ASSERT_EQ(ExpandMessage(), "");
    ASSERT_EQ(dialogs->History().size(), 1u);
    EXPECT_EQ(dialogs->History()[0].Text, "Incorrect segmented mounted!\n\rCorrect and then press OK, or Cancel to abort");
    EXPECT_EQ(windows.ReadFileText(out + "c\\c.txt"), "ccc");
}

TEST_F(SegReaderTest, ShortOrUnlabelledSegmentFailsAtOnce) {
    // One content is shorter than a segment label and the other does not begin with the label's
    // text; both fail at once with an open error and no prompt, unlike a missing or wrong-numbered
    // segment.
    for (const auto& content : {std::string("SSeg\1"), std::string("XSeg\0\0\1\0payload", 15)}) {
        windows.WriteFileBytes(media + "disk.001", content);
        EXPECT_EQ(ExpandMessage(), "(TSegCompress) Stream open failed");
    }
    EXPECT_TRUE(dialogs->History().empty());
}

TEST_F(SegReaderTest, MountPromptOffersTheFolderAndKeepsWhatWasTyped) {
    const auto stream = MakeSetStream(ThreeArchives());
    WriteSegments(windows, media, "disk", stream, {60});
    // Segment 2 is moved to a separate folder, so only the prompt's answer can lead the reader to
    // it.
    const std::string floppy = windows.Scratch() + "Floppy2";
    windows.CreateDirectories(floppy);
    windows.WriteFileBytes(floppy + "\\disk.002", windows.ReadFileBytes(media + "disk.002"));
    platform::Files().DeleteFile(media + "disk.002");
    seg->SegPopUp = true;
    // The folder before the run is what the first prompt offers as its default.
    const std::string offered = seg->SegDir();
    dialogs->Push(ui::ModalResult::Ok, media);   // segment 1: the offered folder
    dialogs->Push(ui::ModalResult::Ok, "");      // segment 2: empty, asked again
    dialogs->Push(ui::ModalResult::Ok, floppy);  // typed as it stands
    ASSERT_EQ(ExpandMessage(), "");
    const auto& shown = dialogs->History();
    ASSERT_EQ(shown.size(), 3u);
    // The prompt text is the title, the field label and the default, separated by "|"; an empty
    // answer is not accepted and the same prompt for segment 2 appears again.
    EXPECT_EQ(shown[0].Text, "Mount Segment #1|Directory Path:|" + offered);
    // Only the 33-character fixed part "Mount Segment #2|Directory Path:|" is compared for segment
    // 2, because the folder offered there follows the first answer.
    EXPECT_EQ(shown[1].Text.substr(0, 33), "Mount Segment #2|Directory Path:|");
    EXPECT_EQ(shown[2].Text.substr(0, 33), "Mount Segment #2|Directory Path:|");
    // The typed folder becomes SegDir exactly as typed, with its mixed case and no trailing
    // backslash, unlike SetSegDir, which lowercases.
    EXPECT_EQ(seg->SegDir(), floppy);
    EXPECT_EQ(windows.ReadFileText(out + "c\\c.txt"), "ccc");
}

TEST_F(SegReaderTest, CancelInMountPromptAborts) {
    seg->SegPopUp = true;
    // With no answer queued the first input prompt is cancelled and the run aborts.
    EXPECT_EQ(ExpandMessage(), "(TSegCompress) Operation aborted by user");
    ASSERT_EQ(dialogs->History().size(), 1u);
    EXPECT_EQ(dialogs->History()[0].Kind, "input");
}

TEST_F(SegReaderTest, SegmentsAfterTheLastArchiveAreNeverOpened) {
    auto arcs = ThreeArchives();
    // Only the first archive remains, so the whole set ends within the first two segments.
    arcs.resize(1);
    const auto stream = MakeSetStream(arcs);
    WriteSegments(windows, media, "disk", stream, {stream.size() / 2, stream.size()});
    // A third segment of junk bytes is present, so the test shows it is left alone rather than
    // merely absent.
    windows.WriteFileBytes(media + "disk.003", SegmentFile(3, Bytes(50, 0xEE)));
    std::vector<int> after;
    std::vector<int> before;
    seg->OnSegAfter = [&](segment::TSegMode, const std::string&, uint16_t n) { after.push_back(n); };
    seg->OnSegBefore = [&](segment::TSegMode, const std::string&, uint16_t n) { before.push_back(n); };
    ASSERT_EQ(ExpandMessage(), "");
    // Segment 2 is announced before opening, but the after-event fires only for segment 1, and
    // disk.003 is never opened once the last archive is complete.
    EXPECT_EQ(after, std::vector<int>{1});
    EXPECT_EQ(before, (std::vector<int>{1, 2}));
}

TEST_F(SegReaderTest, SetThatPromisesMoreThanItsSegmentsHoldAsksForTheNextSegment) {
    auto stream = MakeSetStream(ThreeArchives());
    // Dropping the last two bytes leaves the final archive short of what its header promises, so
    // the reader goes on to look for disk.003.
    stream.resize(stream.size() - 2);
    WriteSegments(windows, media, "disk", stream, {80});
    dialogs->Push(ui::ModalResult::Ok);
    dialogs->Push(ui::ModalResult::Ok);
    // Two OKs and then the empty queue's Cancel make three prompts, each naming disk.003, and the
    // abort still leaves no list file in the temporary folder.
    EXPECT_EQ(ExpandMessage(), "(TSegCompress) Operation aborted by user");
    ASSERT_EQ(dialogs->History().size(), 3u);
    for (const auto& shown : dialogs->History()) EXPECT_NE(shown.Text.find("\"disk.003\""), std::string::npos);
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(SegReaderTest, ProgressOfTwentyThousandBytes) {
    // The content is sized so that the uncompressed archive around it comes out at exactly 20000
    // bytes, as the next assertion checks.
    std::string content(20000 - 21 - 25 - 5, 'x');
    ArcSpec arc = Arc(out + "*.*", {}, {"p.txt"});
    arc.RawArchive = MakeArchive({{"p.txt", content}}, compress::coNone);
    ASSERT_EQ(arc.RawArchive->size(), 20000u);
    WriteSegments(windows, media, "disk", MakeSetStream({arc}));
    std::vector<int32_t> seen;
    seg->OnSegShowProgress = [&](int32_t p) { seen.push_back(p); };
    ASSERT_EQ(ExpandMessage(), "");
    // Progress is reported once per 8192-byte step as a truncated percentage: 8192 * 100 / 20000 =
    // 40.96 gives 40, 16384 gives 81.92 so 81, and the last step gives 100.
    EXPECT_EQ(seen, (std::vector<int32_t>{40, 81, 100}));
    EXPECT_EQ(windows.ReadFileText(out + "p.txt"), content);
}

// An archive of 100,000,000 bytes (not a valid archive: the copy is what counts here).
TEST_F(SegReaderTest, ProgressOfAHundredMillionBytesRisesFromZeroToHundred) {
    constexpr int32_t kSize = 100000000;
    // An entry with no list and an empty archive gives a stream whose last 16 bytes are that
    // archive's header, which is then replaced.
    ArcSpec empty = Arc(out + "*.*", {}, {});
    empty.WithList = false;
    empty.RawArchive = Bytes{};
    const auto stream = MakeSetStream({empty});
    // All but the trailing archive header goes into segment 1; a new header that claims kSize
    // bytes of data is appended in its place.
    Bytes head(stream.begin(), stream.end() - 16);
    segment::TSegArcHeader header;
    header.Size = kSize;
    uint8_t h[16];
    header.Encode(h);
    head.insert(head.end(), h, h + 16);
    windows.WriteFileBytes(media + "disk.001", SegmentFile(1, head));
    {
        // The data: a second segment of zeros, made by writing its last byte.
        const auto label = SegmentFile(2, {});
        auto file = platform::Files().Open(media + "disk.002", platform::OpenMode::Create);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->Write(label.data(), static_cast<int32_t>(label.size())), 8);
        // An 8-byte label is written, then the file is extended by seeking to kSize + 7 and
        // writing one byte, so the segment holds exactly kSize zero bytes after the label without
        // the test writing them.
        ASSERT_EQ(file->Seek(kSize + 7, platform::SeekOrigin::Begin), kSize + 7);
        const uint8_t zero = 0;
        ASSERT_EQ(file->Write(&zero, 1), 1);
    }
    std::vector<int32_t> seen;
    seg->OnSegShowProgress = [&](int32_t p) { seen.push_back(p); };
    // Zeros are no archive, so expansion fails after the copy, but the copy of all kSize bytes has
    // already been reported.
    EXPECT_EQ(ExpandMessage(), "Can't recognize compressed file header");
    // One report per 8192-byte step: (100000000 + 8191) / 8192 = 12208 reports, the first 8192 *
    // 100 / 100000000 rounding down to 0 and the last reaching 100.
    ASSERT_EQ(seen.size(), static_cast<size_t>((kSize + 8191) / 8192));
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    // The percentage never falls and never passes 100 across all reports.
    for (size_t i = 1; i < seen.size(); ++i) {
        ASSERT_GE(seen[i], seen[i - 1]);
        ASSERT_LE(seen[i], 100);
    }
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(SegReaderTest, BeforeExpandRemovingTheFirstArchiveSkipsItsBytes) {
    WriteSegments(windows, media, "disk", MakeSetStream(ThreeArchives()), {90});
    // Deleting the first entry before expansion makes the reader step over that archive's bytes,
    // which lie in both segments because of the cut at 90.
    seg->OnSegBeforeExpand = [](TSegArcList& list) { list.Delete(0); };
    ASSERT_EQ(ExpandMessage(), "");
    EXPECT_FALSE(windows.Exists(out + "a"));
    EXPECT_TRUE(windows.Exists(out + "b\\b.bin"));
    EXPECT_TRUE(windows.Exists(out + "c\\c.txt"));
    // SegSource follows the edited list, not the catalogue as read.
    EXPECT_EQ(seg->SegSource(), (std::vector<std::string>{out + "b\\*.*", out + "c\\*.*"}));
}

TEST_F(SegReaderTest, BeforeExpandSwappingEntriesEndsWithSequenceError) {
    WriteSegments(windows, media, "disk", MakeSetStream(ThreeArchives()));
    // A known source list is set first so the failure can be shown to leave it untouched.
    seg->SegSourceList() = {"earlier"};
    // After the exchange the archive for b is expanded before the reader detects the order
    // mismatch; a and c are never written, and SegSource and TargetPath keep their values from
    // before the run.
    seg->OnSegBeforeExpand = [](TSegArcList& list) { list.Exchange(0, 1); };
    EXPECT_EQ(ExpandMessage(), "(TSegCompress) Invalid Archive sequence number");
    EXPECT_TRUE(windows.Exists(out + "b\\b.bin"));
    EXPECT_FALSE(windows.Exists(out + "a"));
    EXPECT_FALSE(windows.Exists(out + "c"));
    EXPECT_EQ(seg->SegSource(), std::vector<std::string>{"earlier"});
    EXPECT_EQ(seg->TargetPath(), "");
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(SegReaderTest, BeforeExpandEmptyingOrReplacingTheList) {
    WriteSegments(windows, media, "disk", MakeSetStream(ThreeArchives()));
    // An emptied list means nothing is expanded, the out folder is never created and SegSource
    // comes back empty.
    seg->OnSegBeforeExpand = [](TSegArcList& list) { list.ClearArcs(); };
    ASSERT_EQ(ExpandMessage(), "");
    EXPECT_FALSE(windows.Exists(out));
    EXPECT_TRUE(seg->SegSource().empty());

    // A replacement list with only the last archive, its selection narrowed.
    seg->OnSegBeforeExpand = [](TSegArcList& list) {
        TSegArcList replacement;
        // Extract takes the third entry out of the catalogue list so that it can be added to a
        // fresh list, which then replaces the whole list.
        replacement.Add(list.Extract(2));
        list = std::move(replacement);
    };
    ASSERT_EQ(ExpandMessage(), "");
    EXPECT_TRUE(windows.Exists(out + "c\\c.txt"));
    EXPECT_FALSE(windows.Exists(out + "b"));
}

TEST_F(SegReaderTest, CompressEventsAreMutedWhileTheCatalogueIsRead) {
    WriteSegments(windows, media, "disk", MakeSetStream(ThreeArchives()));
    std::vector<std::string> checked;
    int progressCalls = 0;
    bool catalogueRead = false;
    // Both handlers assert that the catalogue has already been read, so neither may be called
    // while the list archives are expanded into the temporary folder.
    seg->OnCheckFile = [&](std::string& path, compress::TCProcessMode) {
        EXPECT_TRUE(catalogueRead);
        checked.push_back(path);
    };
    seg->OnShowProgress = [&](int32_t&) {
        EXPECT_TRUE(catalogueRead);
        ++progressCalls;
    };
    // The flag is set in the hook that runs once the catalogue is complete, just before expansion;
    // the file names come from the list exactly as stored.
    seg->OnSegBeforeExpand = [&](TSegArcList& list) {
        catalogueRead = true;
        EXPECT_EQ(list[0].Files, (std::vector<std::string>{"ONE.TXT", "sub\\two.txt"}));
    };
    ASSERT_EQ(ExpandMessage(), "");
    // The paths handed to the host are the full target paths in expansion order, lowercased as the
    // archive stores them even where the list had "ONE.TXT".
    EXPECT_EQ(checked, (std::vector<std::string>{out + "a\\one.txt", out + "a\\sub\\two.txt", out + "b\\b.bin",
                                                 out + "c\\c.txt"}));
    EXPECT_GT(progressCalls, 0);
    // The host's handler is still installed after the run.
    EXPECT_TRUE(static_cast<bool>(seg->OnCheckFile));
}

TEST_F(SegReaderTest, CheckFileRedirectsEntries) {
    WriteSegments(windows, media, "disk", MakeSetStream(ThreeArchives()));
    const std::string work = windows.Scratch() + "work\\";
    // The handler rewrites each target path, replacing its first three characters (the drive root)
    // with the work folder, and the file is written where the handler points.
    seg->OnCheckFile = [&](std::string& path, compress::TCProcessMode) { path = work + path.substr(3); };
    ASSERT_EQ(ExpandMessage(), "");
    EXPECT_EQ(windows.ReadFileText(work + out.substr(3) + "a\\sub\\two.txt"), "2222");
    EXPECT_FALSE(windows.Exists(out));
}

TEST_F(SegReaderTest, ListFileRecordsLoseTrailingBlanksAndWhatFollowsNul) {
    ArcSpec arc = Arc(out + "*.*", {{"first.txt", "1"}, {"second.txt", "2"}, {"third.txt", "3"}}, {});
    // Records are 14 bytes, so the 42-byte list holds three records: "first.txt" plus five blanks,
    // "second.txt" then a NUL and " x ", and fourteen blanks.
    arc.RecordLength = 14;
    arc.RawList = MakeArchive({{"l", std::string("first.txt     second.txt\0 x ", 28) + "              "}}, compress::coNone);
    WriteSegments(windows, media, "disk", MakeSetStream({arc}));
    std::vector<std::string> names;
    seg->OnSegBeforeExpand = [&](TSegArcList& list) { names = list[0].Files; };
    ASSERT_EQ(ExpandMessage(), "");
    // Trailing blanks are trimmed, everything from the NUL on is dropped, and the all-blank record
    // becomes an empty name; third.txt is in the archive but not listed, so it is not expanded.
    EXPECT_EQ(names, (std::vector<std::string>{"first.txt", "second.txt", ""}));
    EXPECT_TRUE(windows.Exists(out + "second.txt"));
    EXPECT_FALSE(windows.Exists(out + "third.txt"));
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(SegReaderTest, EntryWithoutListArchiveExpandsNothingButIsRead) {
    auto arcs = ThreeArchives();
    // The first archive carries no list, so it selects no files; its bytes are still read past,
    // which is why the archives after it expand.
    arcs[0].WithList = false;
    WriteSegments(windows, media, "disk", MakeSetStream(arcs), {70});
    ASSERT_EQ(ExpandMessage(), "");
    EXPECT_FALSE(windows.Exists(out + "a"));
    EXPECT_TRUE(windows.Exists(out + "c\\c.txt"));
    EXPECT_EQ(seg->ArcList()[0].Files.size(), 0u);
}

TEST_F(SegReaderTest, EmptySetExpandsNothing) {
    // A set with no archives expands cleanly and leaves an empty catalogue.
    WriteSegments(windows, media, "disk", MakeSetStream({}));
    ASSERT_EQ(ExpandMessage(), "");
    EXPECT_EQ(seg->ArcList().Count(), 0);
}

TEST_F(SegReaderTest, AbortFromAnEventEndsTheRun) {
    WriteSegments(windows, media, "disk", MakeSetStream(ThreeArchives()));
    // Called after the first archive is finished: its header has sequence 0 and the template is
    // a's; Abort there stops before b is read.
    seg->OnSegAfterArchive = [&](segment::TSegArcHeader& header, const std::string& templ) {
        EXPECT_EQ(header.Sequence, 0);
        EXPECT_EQ(templ, out + "a\\*.*");
        seg->Abort();
    };
    EXPECT_EQ(ExpandMessage(), "(TSegCompress) Operation aborted by user");
    EXPECT_TRUE(windows.Exists(out + "a\\one.txt"));
    EXPECT_FALSE(windows.Exists(out + "b"));
    EXPECT_TRUE(TempLeftovers().empty());
}

// Bad sets: each raises its message, leaves no temporary file behind and restores the
// host's events.
TEST_F(SegReaderTest, BadInputRaisesItsMessage) {
    struct Case {
        std::string what;
        std::function<Bytes()> stream;
        std::string message;
    };
    // Each case builds its stream lazily, so every run starts from a freshly made set.
    const auto base = [this] { return MakeSetStream(ThreeArchives()); };
    // Returns a maker that overwrites bytes of the base stream at the given offset, breaking one
    // field of a valid set.
    const auto patched = [base](size_t at, std::vector<uint8_t> with) {
        return [=] {
            auto s = base();
            std::copy(with.begin(), with.end(), s.begin() + static_cast<long>(at));
            return s;
        };
    };
    const size_t scan0 = segment::TSegSetHeader::kSize;
    // Computed as in the cut test: the stream size less the three archives' data and their three
    // 16-byte headers.
    const auto firstArcHeader = [this] {
        auto arcs = ThreeArchives();
        auto s = MakeSetStream(arcs);
        return s.size() - (MakeArchive(arcs[0].Entries).size() + MakeArchive(arcs[1].Entries).size() +
                           MakeArchive(arcs[2].Entries).size() + 3 * 16);
    }();
    // Returns a maker that edits only the second archive's specification before the set is
    // written.
    auto withArc = [this](std::function<void(ArcSpec&)> change) {
        return [this, change] {
            auto arcs = ThreeArchives();
            change(arcs[1]);
            return MakeSetStream(arcs);
        };
    };
    const std::vector<Case> cases = {
        {"set header id", patched(0, {'S', 'H', 'D', 'R'}), "(TSegCompress) Invalid Segment Header ID"},
        {"scan header id", patched(scan0, {'s'}), "(TSegCompress) Invalid Scan ID Header"},
        {"archive header id", patched(firstArcHeader, {'S', 'A', 'R', 'C'}), "(TSegCompress) Invalid Archive ID Header"},
        {"archive out of sequence",
         [this] { return MakeSetStream(ThreeArchives(), {0, 2, 1}); },
         "(TSegCompress) Invalid Archive sequence number"},
        {"negative archive size", patched(firstArcHeader + 12, {0xFF, 0xFF, 0xFF, 0xFF}),
         "(TSegCompress) Invalid Archive size"},
        {"name length above 8192", withArc([](ArcSpec& a) { a.NameLength = 8193; }),
         "(TSegCompress) Invalid Scan Header name length"},
        {"record length 0", withArc([](ArcSpec& a) { a.RawList = MakeArchive({{"l", "b.bin"}}); a.RecordLength = 0; }),
         "(TSegCompress) Invalid Scan Header record length"},
        {"record length 8193", withArc([](ArcSpec& a) { a.RawList = MakeArchive({{"l", "b.bin"}}); a.RecordLength = 8193; }),
         "(TSegCompress) Invalid Scan Header record length"},
        {"negative list size", patched(scan0 + 13, {0xF0, 0xFF, 0xFF, 0xFF}),
         "(TSegCompress) Invalid Scan Header list archive size"},
        {"list archive without entries", withArc([](ArcSpec& a) { a.RawList = MakeArchive({}); }),
         "List index out of bounds (0)"},
        {"list archive that is no archive", withArc([](ArcSpec& a) { a.RawList = ToBytes("not an archive at all, really: 46 bytes long...."); }),
         "Can't recognize compressed file header"},
        {"archive that is no archive", withArc([](ArcSpec& a) { a.RawArchive = ToBytes("garbage garbage garbage garbage garbage garbage"); }),
         "Can't recognize compressed file header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveTree(media);
        windows.CreateDirectories(media);
        // The sizes 40 and 33 spread each bad set over three segments.
        WriteSegments(windows, media, "disk", c.stream(), {40, 33});
        bool hostCheck = false;
        // A fresh host handler is installed before each run so the probe below can show it was put
        // back.
        seg->OnCheckFile = [&](std::string&, compress::TCProcessMode) { hostCheck = true; };
        EXPECT_EQ(ExpandMessage(), c.message);
        // The first leftover name is only streamed out when the folder is not empty.
        EXPECT_TRUE(TempLeftovers().empty()) << TempLeftovers().front();
        // The host's own handler is back in place after the failure.
        std::string probe;
        // Calling the handler after the failure reaches the host's lambda, so the reader restored
        // it on the error path too.
        seg->OnCheckFile(probe, compress::pmExpand);
        EXPECT_TRUE(hostCheck);
    }
}

TEST_F(SegReaderTest, ShortSegmentInsideTheRunFailsClearly) {
    const auto stream = MakeSetStream(ThreeArchives());
    WriteSegments(windows, media, "disk", stream, {50});
    // Segment 2 starts with a label of the right number, but the reader's second look at
    // the file finds a shorter file (it lost its label): a clear error, no hang.
    windows.WriteFileBytes(media + "disk.002", std::string("SSeg\0\0\2", 7));
    EXPECT_EQ(ExpandMessage(), "(TSegCompress) Stream open failed");
    EXPECT_TRUE(TempLeftovers().empty());
}

// The list archive gives its file the attributes stored with its entry; a read-only,
// hidden or system list file is removed all the same, after success and after failure.
TEST_F(SegReaderTest, ListFileWithReadOnlyAttributesIsRemoved) {
    // Runs once with a good list archive and once with one whose stored checksum is broken, so
    // both the success and the failure paths must remove the list file.
    for (const bool breakChecksum : {false, true}) {
        SCOPED_TRACE(breakChecksum ? "bad checksum" : "good");
        MemoryStream list;
        // The list archive is written by hand so that its single entry can carry read-only, hidden
        // and system attributes.
        compress::ArchiveWriter writer(list, "NON", 0);
        MemoryStream records(ToBytes(ListRecords({"b.bin"}, 16)));
        compress::ArchiveEntry entry;
        entry.Name = "list.$l$";
        entry.Attributes = platform::faReadOnly | platform::faHidden | platform::faSysFile;
        writer.AddEntry(entry, records, 16);
        writer.Finish();
        auto arcs = ThreeArchives();
        arcs[1].RawList = list.Bytes();
        // Flips the same stored-checksum byte that FailedListArchiveLeavesNoListFile flips, making
        // the entry fail after its file is written.
        if (breakChecksum) (*arcs[1].RawList)[21 + 17] ^= 0x55;
        RemoveTree(media);
        windows.CreateDirectories(media);
        WriteSegments(windows, media, "disk", MakeSetStream(arcs));
        EXPECT_EQ(ExpandMessage(), breakChecksum ? "Bad checksum during expansion -- data may be invalid" : "");
        EXPECT_TRUE(TempLeftovers().empty());
    }
}

TEST_F(SegReaderTest, FailedListArchiveLeavesNoListFile) {
    auto arcs = ThreeArchives();
    // A list archive whose entry fails its checksum after the file was written.
    Bytes list = MakeArchive({{"list.$l$", ListRecords({"b.bin"}, 16)}}, compress::coNone);
    list[21 + 17] ^= 0x55;  // the stored checksum
    arcs[1].RawList = list;
    WriteSegments(windows, media, "disk", MakeSetStream(arcs));
    EXPECT_EQ(ExpandMessage(), "Bad checksum during expansion -- data may be invalid");
    EXPECT_TRUE(TempLeftovers().empty());
}


// A failed list archive removes what it wrote itself, but never a file that was in the
// temporary folder before the run: neither one it could not open (read-only) nor one it
// wrote over.
TEST_F(SegReaderTest, FailedListArchiveKeepsFilesThatWereThereBefore) {
    // Two files are placed in the temporary folder before the run, one of them made read-only so
    // it cannot be opened for writing.
    windows.CreateDirectories(tmp + "\\");
    windows.WriteFileBytes(tmp + "\\locked.txt", std::string("old locked"));
    ASSERT_TRUE(platform::Files().SetAttributes(tmp + "\\locked.txt", platform::faReadOnly));
    windows.WriteFileBytes(tmp + "\\plain.txt", std::string("old plain"));
    auto arcs = ThreeArchives();
    // locked.txt cannot be opened and is passed over; plain.txt is written over; then the
    // list file fails its checksum.
    Bytes list = MakeArchive({{"locked.txt", "new"}, {"plain.txt", "new"}, {"list.$l$", ListRecords({"b.bin"}, 16)}},
                             compress::coNone);
    // The offset counts back from the end of the archive to the start of the last entry, the list
    // file, whose stored checksum is then flipped.
    const size_t lastEntry = list.size() - 16 - 8 - compress::kEntryHeaderSize;  // the last entry
    list[lastEntry + 17] ^= 0x55;                        // its stored checksum
    arcs[1].RawList = list;
    WriteSegments(windows, media, "disk", MakeSetStream(arcs));
    EXPECT_EQ(ExpandMessage(), "Bad checksum during expansion -- data may be invalid");
    ASSERT_TRUE(windows.Exists(tmp + "\\locked.txt"));
    EXPECT_EQ(windows.ReadFileText(tmp + "\\locked.txt"), "old locked");
    // The read-only file keeps its content and its attribute, and plain.txt, though written over,
    // is not removed; only the list file the run created is gone.
    EXPECT_NE(platform::Files().GetAttributes(tmp + "\\locked.txt") & platform::faReadOnly, 0u);
    EXPECT_TRUE(windows.Exists(tmp + "\\plain.txt"));
    EXPECT_FALSE(windows.Exists(tmp + "\\list.$l$"));
    // The read-only attribute is cleared so the scratch folder can be removed after the test.
    platform::Files().SetAttributes(tmp + "\\locked.txt", platform::faNormal);
}

// Every file a list archive writes lies in the temporary folder: a name that starts at the
// root of the drive, or names a drive or a stream, is refused before anything is written
// for it, and a file of that name outside stays as it was.
TEST_F(SegReaderTest, ListArchiveEntriesStayInTheTemporaryFolder) {
    // Dropping the first two characters of the scratch path, the drive letter and colon, leaves a
    // path that starts at the root of the current drive.
    const std::string rooted = windows.Scratch().substr(2) + "escaped.txt";  // "\...\escaped.txt"
    const std::string withDrive = windows.Scratch() + "drive.txt";           // "C:\...\drive.txt"
    // The four names cover a path from the drive's root, a full path with a drive, a
    // drive-relative name and a name with a colon inside a subfolder.
    for (const std::string& name : {rooted, withDrive, std::string("c:drive.txt"), std::string("sub\\x:stream")}) {
        SCOPED_TRACE(name);
        // Both outside files are rewritten each round so that any write through an escaping name
        // would show as changed content.
        windows.WriteFileBytes(windows.Scratch() + "escaped.txt", std::string("mine"));
        windows.WriteFileBytes(windows.Scratch() + "drive.txt", std::string("mine"));
        auto arcs = ThreeArchives();
        arcs[1].RawList = MakeArchive({{"list.$l$", ListRecords({"b.bin"}, 16)}, {name, "outside"}}, compress::coNone);
        RemoveTree(media);
        windows.CreateDirectories(media);
        WriteSegments(windows, media, "disk", MakeSetStream(arcs));
        const std::string message = ExpandMessage();
        // rfind from position 0 checks that the message starts with the refusal text, whatever
        // name follows it.
        EXPECT_EQ(message.rfind("Entry name leaves the target folder: ", 0), 0u) << message;
        EXPECT_EQ(windows.ReadFileText(windows.Scratch() + "escaped.txt"), "mine");
        EXPECT_EQ(windows.ReadFileText(windows.Scratch() + "drive.txt"), "mine");
        EXPECT_TRUE(TempLeftovers().empty());
    }
}

}  // namespace
}  // namespace tarnwick::test
