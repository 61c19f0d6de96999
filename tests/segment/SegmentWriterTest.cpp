// The segment set writer: its sets read back through TSegCompEZ, segment sizes and labels,
// the single-name form, list files.
#include <gtest/gtest.h>

#include <random>

#include "platform/PathText.h"
#include "segment/SegWriter.h"
#include "segment/Segment.h"
#include "segment/SetKit.h"
#include "ui/Dialogs.h"

namespace tarnwick::test {
namespace {

using segment::SegArchiveSource;
using segment::TSegWriter;

// Each test gets a writer aimed at the media folder with base name DISK and 16384-byte segments.
// Sources go to src, the writer's scratch folder is wtmp and the reader's is rtmp, so the tests
// can check that both scratch folders end up empty.
class SegWriterTest : public VirtualWindowsTest {
protected:
    void SetUp() override {
        media = windows.Scratch() + "media";
        // out ends in a backslash so templates and expected paths can be appended directly; media
        // does not, so the expectations join it with "\\".
        out = windows.Scratch() + "out\\";
        windows.CreateDirectories(windows.Scratch() + "src");
        writer.SetSegBaseName("DISK");
        writer.SetSegDir(media);
        writer.SetSegTmpDir(windows.Scratch() + "wtmp");
        writer.SetSegSize(16384);
    }

    // An archive file of pseudo-random text (compressible a little) per entry.
    std::string ArchiveFile(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
        const std::string path = windows.Scratch() + "src\\" + name;
        windows.WriteFileBytes(path, MakeArchive(entries, compress::coRLE));
        return path;
    }

    // Picks each character from a 14-character table with 'a' four times as likely, seeded, so one
    // seed always gives the same text and RLE finds only short runs to shrink.
    static std::string Noise(size_t size, unsigned seed) {
        std::mt19937 random(seed);
        std::string text(size, ' ');
        for (auto& c : text) c = static_cast<char>("aaaabcdefgh\n\0\xff"[random() % 14]);
        return text;
    }

    // Returns the message of any exception from SegExpand and an empty string on success, so an
    // ASSERT_EQ against "" prints the reader's reason when it fails.
    std::string ExpandMessage(segment::TSegCompEZ& seg) {
        try {
            seg.SegExpand();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    std::string media, out;
    TSegWriter writer;
};

// The three sources: attribute 7 with two listed names whose case differs from the archive's
// entries, an empty list, and a list naming one of two entries.
TEST_F(SegWriterTest, SetOfThreeArchivesReadsBack) {
    const std::string big = Noise(70000, 1), mid = Noise(9000, 2);
    std::vector<SegArchiveSource> arcs = {
        {out + "one\\*.*", 7, {"big.dat", "Sub\\MID.DAT"}, 0, ArchiveFile("1.arc", {{"big.dat", big}, {"sub\\mid.dat", mid}})},
        {out + "two\\*.*", 0, {}, 0, ArchiveFile("2.arc", {{"skipped.txt", "not listed"}})},
        {out + "three\\*.*", 0, {"x.txt"}, 0, ArchiveFile("3.arc", {{"x.txt", "x"}, {"y.txt", "y"}})},
    };
    const auto written = writer.WriteSet(arcs);
    // About 79000 bytes of barely compressible noise cannot fit in fewer than five segments of
    // 16384 bytes.
    ASSERT_GE(written.size(), 5u);
    for (size_t i = 0; i < written.size(); ++i) {
        // The folder as the writer keeps it: full and in lower case, as the reader keeps it.
        EXPECT_EQ(written[i], LowerCaseAscii(media) + "\\" + segment::SegmentFileName("disk", "", static_cast<uint32_t>(i + 1)));
        const auto bytes = windows.ReadFileBytes(written[i]);
        EXPECT_LE(bytes.size(), 16384u);
        // Every segment but the last is filled to the full size; only the last may be short.
        if (i + 1 < written.size()) {
            EXPECT_EQ(bytes.size(), 16384u);
        }
        // The label of segment N carries N, counting from 1 in write order.
        EXPECT_EQ(segment::TSegIdHeader::Decode(bytes.data()).SegNumber, i + 1);
        EXPECT_TRUE(segment::HasId(bytes.data(), segment::kSegId));
    }
    EXPECT_TRUE(FolderContents(windows.Scratch() + "wtmp\\").empty());

    segment::TSegCompEZ seg;
    seg.SetSegBaseName("disk");
    seg.SetSegDir(media);
    seg.SetSegTmpDir(windows.Scratch() + "rtmp");
    seg.SegPopUp = false;
    std::vector<uint8_t> attributes;
    // The hook sees the archive list before anything is expanded, so the collected attributes show
    // what each archive's header carried: 7, 0, 0 as given to the writer.
    seg.OnSegBeforeExpand = [&](segment::TSegArcList& list) {
        for (int i = 0; i < list.Count(); ++i) attributes.push_back(list[i].Attribute);
    };
    ASSERT_EQ(ExpandMessage(seg), "");
    EXPECT_EQ(windows.ReadFileText(out + "one\\big.dat"), big);
    EXPECT_EQ(windows.ReadFileText(out + "one\\sub\\mid.dat"), mid);
    // The second archive listed no names, so nothing of it is written and its folder is not even
    // created.
    EXPECT_FALSE(windows.Exists(out + "two"));
    EXPECT_TRUE(windows.Exists(out + "three\\x.txt"));
    EXPECT_FALSE(windows.Exists(out + "three\\y.txt"));
    EXPECT_EQ(attributes, (std::vector<uint8_t>{7, 0, 0}));
    EXPECT_TRUE(FolderContents(windows.Scratch() + "rtmp\\").empty());
}

TEST_F(SegWriterTest, SingleNameSegmentsLieInOneFolderPerDisk) {
    // The writer is given "segment" and the reader at 119 is given "seg", yet the written names
    // end in ".seg".
    writer.SetSegExt("segment");
    const std::string data = Noise(40000, 3);
    const auto written = writer.WriteSet({{out + "*.*", 0, {"d.bin"}, 0, ArchiveFile("d.arc", {{"d.bin", data}})}});
    // 40000 bytes at 16384 bytes a segment need three segments, each in a folder of its own.
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0], LowerCaseAscii(media) + "\\disk1\\disk.seg");
    EXPECT_EQ(written[2], LowerCaseAscii(media) + "\\disk3\\disk.seg");

    // Reading asks for every disk's folder; a disk holding the wrong segment is refused.
    auto scripted = std::make_unique<ui::ScriptedDialogs>();
    // The raw pointer is taken before ownership moves into the scope, so the test can still push
    // answers and read the history while the scope holds the dialogs.
    auto* dialogs = scripted.get();
    ui::ScopedDialogs scope(std::move(scripted));
    // The reader has no SegDir, so each disk's folder comes from these answers, used in push
    // order.
    dialogs->Push(ui::ModalResult::Ok, media + "\\disk1");
    dialogs->Push(ui::ModalResult::Ok, media + "\\disk3");  // the wrong disk
    dialogs->Push(ui::ModalResult::Ok);                      // the retry box: look again
    dialogs->Push(ui::ModalResult::Ok, media + "\\disk2");
    dialogs->Push(ui::ModalResult::Ok, media + "\\disk3");
    segment::TSegCompEZ seg;
    seg.SetSegBaseName("disk");
    seg.SetSegExt("seg");
    seg.SetSegTmpDir(windows.Scratch() + "rtmp");
    ASSERT_EQ(ExpandMessage(seg), "");
    EXPECT_EQ(windows.ReadFileText(out + "d.bin"), data);
    // Five boxes were shown: three right folders, one wrong one, and the retry box after it, which
    // is the third.
    ASSERT_EQ(dialogs->History().size(), 5u);
    EXPECT_EQ(dialogs->History()[2].Text, segment::WrongSegmentText());
}

TEST_F(SegWriterTest, ListFileRecordsAndBounds) {
    // The record length is the longest name, 4 here; an empty list still gives 1.
    EXPECT_EQ(segment::ListRecordLength({"a", "abcd", ""}), 4);
    EXPECT_EQ(segment::ListRecordLength({}), 1);
    const auto records = segment::BuildListFile({"a", "abcd", ""}, 4);
    // Each name is padded to 4: "a" plus 3 blanks, "abcd", then 4 blanks for the empty name, 12
    // bytes in all.
    EXPECT_EQ(std::string(records.begin(), records.end()), "a   abcd    ");

    EXPECT_EQ(writer.SegSize(), 16384);
    // A size of 1 is not taken; the size stays 16384.
    writer.SetSegSize(1);
    EXPECT_EQ(writer.SegSize(), 16384);

    const std::string arc = ArchiveFile("t.arc", {{"t", "t"}});
    // A template of 8193 characters, a record length of 8193, and a 7-letter name in 3-character
    // records each make WriteSet throw.
    EXPECT_THROW(writer.WriteSet({{std::string(8193, 'x'), 0, {"t"}, 0, arc}}), segment::ESegWriteError);
    EXPECT_THROW(writer.WriteSet({{out, 0, {"t"}, 8193, arc}}), segment::ESegWriteError);
    EXPECT_THROW(writer.WriteSet({{out, 0, {"toolong"}, 3, arc}}), segment::ESegWriteError);
    // Even after the failed writes nothing is left in the writer's scratch folder.
    EXPECT_TRUE(FolderContents(windows.Scratch() + "wtmp\\").empty());
}

}  // namespace
}  // namespace tarnwick::test
