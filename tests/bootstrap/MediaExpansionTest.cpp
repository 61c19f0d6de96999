// The bootstrap expansion without its window: the disk boxes and the three copies before
// segment 1, the redirect of every entry into the workspace folder, the one message for
// every failure, the fresh workspace folder and the confinement of entry paths.
#ifdef _WIN32
#include "platform/win32/WinApi.h"
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "bootstrap/MediaExpansion.h"
#include "segment/SetKit.h"
#include "startup/Workspace.h"
#include "support/UiTestSupport.h"
#include "ui/Dialogs.h"

namespace tarnwick::test {
namespace {

using ui::test::ActingDialogs;

using bootstrap::UnzipExpansion;

class UnzipTest : public VirtualWindowsTest {
protected:
    // SetUp clears the workspace globals first, so that paths or failure flags left by an earlier
    // test cannot leak in. WorkDir is a fixed name below SegTempDir, which lets later tests plant
    // a folder, a file or a link there before expansion starts.
    void SetUp() override {
        startup::ResetWorkspaceState();
        media = windows.Scratch() + "media\\";
        windows.CreateDirectories(media);
        startup::SourceDir = media;
        startup::SegTempDir = windows.Scratch() + "Temp\\";
        startup::WorkDir = startup::SegTempDir + "twk2000_123456\\";
        // These three media files are the copies the expansion makes into WorkDir before it opens
        // segment 1. Tests delete one of them to see how a missing copy is handled.
        windows.WriteFileBytes(media + "setup.exe", std::string("MZ setup program"));
        windows.WriteFileBytes(media + "install.cfg", std::string("[Text]\r\nText Line 1=Test\r\n"));
        windows.WriteFileBytes(media + "finstall.cfg", std::string("Installation Directory,C:\\myapp\\a.txt\r\n"));

        // The raw pointer is kept before ownership moves into the ScopedDialogs. It stays valid
        // until TearDown resets dialogScope.
        auto acting = std::make_unique<ActingDialogs>();
        dialogs = acting.get();
        dialogScope = std::make_unique<ui::ScopedDialogs>(std::move(acting));

        // Every window callback only records into a fixed field. The fields start at -1 or 0,
        // which shows whether a call happened and how often.
        unzip = std::make_unique<UnzipExpansion>();
        unzip->Window.SetProgressMax = [this](int32_t max) { barMax = max; };
        unzip->Window.SetProgressPosition = [this](int32_t position) { barPosition = position; };
        unzip->Window.CloseWindow = [this] { ++closed; };
        unzip->Window.RepaintWizard = [this] { ++repainted; };
        // scriptFolder stays empty unless the expansion gets as far as reading the install script.
        // Failure tests use this to see where the run stopped.
        unzip->ReadInstallScript = [this](const std::string& folder) { scriptFolder = folder; };
    }
    // The expansion is released first, then the dialog scope, in the reverse order of SetUp. The
    // globals are reset last, so the next test sees defaults.
    void TearDown() override {
        unzip.reset();
        dialogScope.reset();
        startup::ResetWorkspaceState();
    }

    // Two archives of an author's folder C:\myapp\, spread over segments of the given sizes.
    int WriteMedia(const std::vector<size_t>& payloads = {60, 60}) {
        const auto stream = MakeSetStream({
            Arc("C:\\myapp\\*.*", {{"a.txt", "alpha"}, {"sub\\b.txt", "bravo bravo"}}, {"a.txt", "sub\\b.txt"}),
            Arc("C:\\myapp\\data\\*.*", {{"c.dat", std::string(200, 'c')}}, {"c.dat"}),
        });
        return WriteSegments(windows, media, "disk", stream, payloads);
    }

    // Flattens the dialog history into "kind: text" strings. A whole sequence of boxes can then be
    // compared in one EXPECT_EQ against kBox1, kBox2 and kError.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& shown : dialogs->History()) texts.push_back(shown.Kind + ": " + shown.Text);
        return texts;
    }

    bool InWorkDir(const std::string& name) { return windows.Exists(startup::WorkDir + name); }

    std::string media;
    ActingDialogs* dialogs = nullptr;
    std::unique_ptr<ui::ScopedDialogs> dialogScope;
    std::unique_ptr<UnzipExpansion> unzip;
    int32_t barMax = -1;
    int32_t barPosition = -1;
    int closed = 0;
    int repainted = 0;
    std::string scriptFolder;
};

// These strings are written in the same "kind: text" form that Shown produces.
const std::string kBox2 = "show: Please Insert Disk #2 into Floppy Drive.";
const std::string kBox1 = "show: Please Insert Disk #1 into Floppy Drive.";
const std::string kError = "show: Error Expanding Files!!";

TEST(UnzipTexts, DiskNumbers) {
    EXPECT_EQ(bootstrap::InsertDiskText(2), "Please Insert Disk #2 into Floppy Drive.");
    // The disk number is printed unpadded. SegmentNumberText pads to three digits but keeps wider
    // numbers whole: 42 gives "042" and 1234 gives "1234".
    EXPECT_EQ(bootstrap::InsertDiskText(1234), "Please Insert Disk #1234 into Floppy Drive.");
    EXPECT_EQ(bootstrap::SegmentNumberText(1), "001");
    EXPECT_EQ(bootstrap::SegmentNumberText(42), "042");
    EXPECT_EQ(bootstrap::SegmentNumberText(1234), "1234");
}

TEST_F(UnzipTest, AllSegmentsPresentExpandWithoutABox) {
    ASSERT_GE(WriteMedia(), 3);
    // The three files are in WorkDir before the first archive entry is written.
    bool copiesFirst = false;
    int checked = 0;
    // The original redirect is saved and called from the wrapper. Entries are therefore still
    // redirected into WorkDir, while the first call also records whether all three copies are
    // already there.
    auto redirect = unzip->SegCompEZ1.OnCheckFile;
    unzip->SegCompEZ1.OnCheckFile = [&](std::string& path, compress::TCProcessMode mode) {
        if (checked++ == 0)
            copiesFirst = InWorkDir("setup.exe") && InWorkDir("install.cfg") && InWorkDir("finstall.cfg");
        redirect(path, mode);
    };

    unzip->ExpandInstallMedia();

    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(startup::ExpandFailed);
    EXPECT_TRUE(bootstrap::WorkspaceMadeByThisRun);
    EXPECT_EQ(unzip->FailureReason(), "");
    EXPECT_TRUE(copiesFirst);
    // Three checks, one for each archive entry: a.txt, sub\b.txt and c.dat.
    EXPECT_EQ(checked, 3);
    EXPECT_EQ(windows.ReadFileText(startup::WorkDir + "setup.exe"), "MZ setup program");
    EXPECT_EQ(windows.ReadFileText(startup::WorkDir + "myapp\\a.txt"), "alpha");
    EXPECT_EQ(windows.ReadFileText(startup::WorkDir + "myapp\\sub\\b.txt"), "bravo bravo");
    EXPECT_EQ(windows.ReadFileText(startup::WorkDir + "myapp\\data\\c.dat"), std::string(200, 'c'));
    EXPECT_EQ(scriptFolder, startup::WorkDir);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(repainted, 1);
    // InstallFiles is empty while segment 1 is mounted: maximum 2; three copies and three
    // entries counted.
    EXPECT_EQ(barMax, 2);
    // The position counts three copies plus three entries, which gives 6.
    EXPECT_EQ(barPosition, 6);
    // After a successful run the archive list and segment source are empty again.
    EXPECT_EQ(unzip->SegCompEZ1.ArcList().Count(), 0);
    EXPECT_TRUE(unzip->SegCompEZ1.SegSource().empty());
}

// Set against the first test, where an empty InstallFiles gives a maximum of 2, three plan lines
// give 5.
TEST_F(UnzipTest, ProgressMaximumCountsThePlanLines) {
    WriteMedia({4096});
    startup::InstallFiles = {"a", "b", "c"};
    unzip->ExpandInstallMedia();
    EXPECT_FALSE(startup::ExpandFailed);
    EXPECT_EQ(barMax, 5);
}

TEST_F(UnzipTest, MissingSecondSegmentAsksTwiceThenRetryBoxAndCancelFails) {
    ASSERT_GE(WriteMedia(), 3);
    ASSERT_TRUE(platform::Files().DeleteFile(media + "disk.002"));
    // The pushed Cancel answers the retry dialog that follows the two disk 2 boxes. The run then
    // ends with the single error box.
    dialogs->Push(ui::ModalResult::Cancel);

    unzip->ExpandInstallMedia();

    EXPECT_EQ(Shown(), (std::vector<std::string>{kBox2, kBox2,
                                                 "message: " + segment::MissingSegmentText("disk.002"), kError}));
    EXPECT_TRUE(startup::ExpandFailed);
    EXPECT_EQ(unzip->FailureReason(), segment::kMsgAborted);
    EXPECT_EQ(closed, 1);
    // Cancelling stops the run before the install script is read. The window is still closed
    // exactly once.
    EXPECT_EQ(scriptFolder, "");
    EXPECT_EQ(unzip->SegCompEZ1.ArcList().Count(), 0);
}

TEST_F(UnzipTest, MissingSecondSegmentContinuesAfterItAppears) {
    ASSERT_GE(WriteMedia(), 3);
    const auto segment2 = windows.ReadFileBytes(media + "disk.002");
    ASSERT_TRUE(platform::Files().DeleteFile(media + "disk.002"));
    // The segment is written back while the retry dialog is open. The Ok answer then makes the
    // next look find it, and no error box follows.
    dialogs->OnMessageDlg = [&](const std::string&) { windows.WriteFileBytes(media + "disk.002", segment2); };
    dialogs->Push(ui::ModalResult::Ok);

    unzip->ExpandInstallMedia();

    EXPECT_EQ(Shown(), (std::vector<std::string>{kBox2, kBox2, "message: " + segment::MissingSegmentText("disk.002")}));
    EXPECT_FALSE(startup::ExpandFailed);
    EXPECT_EQ(windows.ReadFileText(startup::WorkDir + "myapp\\data\\c.dat"), std::string(200, 'c'));
    EXPECT_EQ(closed, 1);
}

TEST_F(UnzipTest, MissingFirstSegmentAsksCopiesThenRetries) {
    WriteMedia({4096});
    const auto segment1 = windows.ReadFileBytes(media + "disk.001");
    ASSERT_TRUE(platform::Files().DeleteFile(media + "disk.001"));
    std::vector<bool> copiedAtBox;
    // For each box except the error box, this records whether setup.exe is already in WorkDir. The
    // expected {false, false, true, true} shows that the copies are made after the first pair of
    // disk 1 boxes and are present by the second pair.
    dialogs->OnShowMessage = [&](const std::string& text) {
        if (text != bootstrap::kExpandErrorText) copiedAtBox.push_back(InWorkDir("setup.exe"));
    };
    bool copiedAtRetry = false;
    std::vector<int32_t> positionsAtRetry;
    // Each retry removes install.cfg after recording. Its presence at the end proves the copies
    // are made again on every look, and the position 3 at both retries shows re-copying does not
    // count them twice.
    dialogs->OnMessageDlg = [&](const std::string&) {
        copiedAtRetry = InWorkDir("setup.exe") && InWorkDir("install.cfg") && InWorkDir("finstall.cfg");
        positionsAtRetry.push_back(barPosition);
        // The second look finds the disk.
        if (positionsAtRetry.size() == 2) windows.WriteFileBytes(media + "disk.001", segment1);
        // Copies are made again on every look: a removed copy comes back.
        platform::Files().DeleteFile(startup::WorkDir + "install.cfg");
    };
    // Two Ok answers, one for each retry dialog. Segment 1 is restored during the second retry, so
    // there is no third round.
    dialogs->Push(ui::ModalResult::Ok);
    dialogs->Push(ui::ModalResult::Ok);

    unzip->ExpandInstallMedia();

    EXPECT_EQ(Shown(), (std::vector<std::string>{kBox1, kBox1, "message: " + segment::MissingSegmentText("disk.001"),
                                                 kBox1, kBox1, "message: " + segment::MissingSegmentText("disk.001")}));
    EXPECT_EQ(copiedAtBox, (std::vector<bool>{false, false, true, true}));
    EXPECT_TRUE(copiedAtRetry);
    EXPECT_EQ(positionsAtRetry, (std::vector<int32_t>{3, 3}));
    EXPECT_FALSE(startup::ExpandFailed);
    EXPECT_TRUE(InWorkDir("install.cfg"));
    EXPECT_TRUE(InWorkDir("myapp\\a.txt"));
}

TEST_F(UnzipTest, MissingFirstSegmentCancelled) {
    WriteMedia({4096});
    ASSERT_TRUE(platform::Files().DeleteFile(media + "disk.001"));
    // No answer is pushed here, and the run ends with the error box. The copies made before the
    // retry stay in WorkDir, but no archive entry is written.
    unzip->ExpandInstallMedia();
    EXPECT_EQ(Shown(), (std::vector<std::string>{kBox1, kBox1, "message: " + segment::MissingSegmentText("disk.001"),
                                                 kError}));
    EXPECT_TRUE(startup::ExpandFailed);
    EXPECT_TRUE(InWorkDir("finstall.cfg"));
    EXPECT_FALSE(InWorkDir("myapp"));
}

TEST_F(UnzipTest, MissingSetupProgramFails) {
    WriteMedia();
    ASSERT_TRUE(platform::Files().DeleteFile(media + "setup.exe"));
    unzip->ExpandInstallMedia();
    // Without setup.exe no disk box appears at all: the failure comes before segment 1 is looked
    // for. The reason names the media path.
    EXPECT_EQ(Shown(), (std::vector<std::string>{kError}));
    EXPECT_TRUE(startup::ExpandFailed);
    EXPECT_EQ(unzip->FailureReason(), "Cannot open file " + media + "setup.exe");
    EXPECT_FALSE(InWorkDir("myapp"));
    EXPECT_EQ(closed, 1);
}

TEST_F(UnzipTest, MissingSetupProgramMayBeAllowed) {
    WriteMedia();
    ASSERT_TRUE(platform::Files().DeleteFile(media + "setup.exe"));
    // With SetupProgramOptional set, the missing program is skipped, and the other copy and both
    // archives still land.
    unzip->SetupProgramOptional = true;
    unzip->ExpandInstallMedia();
    EXPECT_FALSE(startup::ExpandFailed) << unzip->FailureReason();
    EXPECT_FALSE(InWorkDir("setup.exe"));
    EXPECT_TRUE(InWorkDir("finstall.cfg"));
    EXPECT_TRUE(InWorkDir("myapp\\data\\c.dat"));
}

TEST_F(UnzipTest, FailureOfTheScriptReaderIsTheSameMessage) {
    WriteMedia();
    // An exception from the script reader is turned into the same single error box, with its
    // message as FailureReason. There is no repaint, but the window still closes once.
    unzip->ReadInstallScript = [](const std::string&) { throw Exception("bad script"); };
    unzip->ExpandInstallMedia();
    EXPECT_EQ(Shown(), (std::vector<std::string>{kError}));
    EXPECT_TRUE(startup::ExpandFailed);
    EXPECT_EQ(unzip->FailureReason(), "bad script");
    EXPECT_EQ(repainted, 0);
    EXPECT_EQ(closed, 1);
}

TEST_F(UnzipTest, ExistingWorkspaceFolderIsRefused) {
    WriteMedia();
    // A WorkDir that already exists is refused before anything is copied. WorkspaceMadeByThisRun
    // stays false, and the planted file is left untouched.
    windows.CreateDirectories(startup::WorkDir);
    windows.WriteFileBytes(startup::WorkDir + "planted.txt", std::string("left alone"));

    unzip->ExpandInstallMedia();

    EXPECT_EQ(Shown(), (std::vector<std::string>{kError}));
    EXPECT_TRUE(startup::ExpandFailed);
    EXPECT_EQ(unzip->FailureReason(), bootstrap::EWorkspaceNotFresh(startup::WorkDir).what());
    EXPECT_FALSE(bootstrap::WorkspaceMadeByThisRun);
    EXPECT_FALSE(InWorkDir("setup.exe"));
    EXPECT_FALSE(InWorkDir("myapp"));
    EXPECT_EQ(windows.ReadFileText(startup::WorkDir + "planted.txt"), "left alone");
}

TEST_F(UnzipTest, FileInPlaceOfTheWorkspaceFolderIsRefused) {
    WriteMedia();
    windows.CreateDirectories(startup::SegTempDir);
    // A plain file takes the folder's name, with the trailing backslash removed from the path.
    windows.WriteFileBytes(startup::WorkDir.substr(0, startup::WorkDir.size() - 1), std::string("a file"));
    unzip->ExpandInstallMedia();
    EXPECT_TRUE(startup::ExpandFailed);
    EXPECT_EQ(Shown(), (std::vector<std::string>{kError}));
}

#ifdef _WIN32
// A directory symbolic link of the workspace folder's name is never followed.
TEST_F(UnzipTest, DirectoryLinkInPlaceOfTheWorkspaceFolderIsRefused) {
    WriteMedia();
    windows.CreateDirectories(startup::SegTempDir);
    const std::string target = windows.Scratch() + "elsewhere";
    windows.CreateDirectories(target);
    const std::string link = startup::WorkDir.substr(0, startup::WorkDir.size() - 1);
    // Wine answers the call without making a link; look for the link itself.
    const bool made = CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) &&
                      GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!made) GTEST_SKIP() << "this Windows makes no directory links here";
    unzip->ExpandInstallMedia();
    EXPECT_TRUE(startup::ExpandFailed);
    // Nothing is written through the link, and the link is removed so it cannot affect later
    // tests.
    EXPECT_TRUE(FolderContents(target + "\\").empty());
    RemoveDirectoryA(link.c_str());
}
#else
// A symbolic link of the workspace folder's name, to a folder or to nowhere, is never
// followed: nothing is written where it points.
TEST_F(UnzipTest, LinkInPlaceOfTheWorkspaceFolderIsRefused) {
    namespace stdfs = std::filesystem;
    WriteMedia();
    windows.CreateDirectories(startup::SegTempDir);
    const auto target = windows.Root() / "elsewhere";
    stdfs::create_directories(target);
    // The link gets WorkDir's name in the host file system, which is why it is created through
    // HostPathOf.
    const auto link = platform::HostPathOf(startup::SegTempDir) / "twk2000_123456";
    // The first round links to an existing empty folder and the second to a path that does not
    // exist.
    for (const auto& pointsTo : {target, windows.Root() / "nowhere"}) {
        SCOPED_TRACE(pointsTo.string());
        stdfs::remove(link);
        stdfs::create_directory_symlink(pointsTo, link);
        // ExpandFailed stays true from the previous round, so it is cleared before each run.
        startup::ExpandFailed = false;
        unzip->ExpandInstallMedia();
        EXPECT_TRUE(startup::ExpandFailed);
        EXPECT_TRUE(stdfs::is_empty(target));
        EXPECT_FALSE(stdfs::exists(windows.Root() / "nowhere"));
        // The link is neither followed nor replaced: the target stays empty, the dangling target
        // is never created and the link itself remains.
        EXPECT_TRUE(stdfs::is_symlink(link));
    }
}
#endif

// Entry paths as the archives hand them to the redirect, and where they land.
TEST(UnzipConfinement, PathsStayInsideTheWorkspaceFolder) {
    // Accepted entries lose their drive prefix ("c:\", "D:"), and doubled backslashes collapse,
    // before being appended to work. Dots inside names, as in "my.app", "..a" and "b..", are kept.
    const std::string work = "C:\\WINDOWS\\Temp\\twk2000_123456\\";
    const struct {
        const char* entry;
        const char* inside;  // nullptr: refused
    } cases[] = {
        {"c:\\myapp\\sub\\a.exe", "myapp\\sub\\a.exe"},
        {"C:\\myapp\\a.exe", "myapp\\a.exe"},
        {"D:myapp\\a.exe", "myapp\\a.exe"},
        {"c:\\\\myapp\\a.exe", "myapp\\a.exe"},
        {"c:\\my.app\\..a\\b..\\a.exe", "my.app\\..a\\b..\\a.exe"},
        {"c:\\..\\a.exe", nullptr},
        {"c:\\myapp\\..\\..\\..\\a.exe", nullptr},
        {"c:\\myapp\\.. \\a.exe", nullptr},
        {"c:\\myapp/../../a.exe", nullptr},
        {"c:\\myapp\\d:\\a.exe", nullptr},
        {"c:\\myapp\\a.exe:stream", nullptr},
        {"\\windows\\system\\a.dll", nullptr},
        {"\\\\server\\share\\a.exe", nullptr},
        {"myapp\\a.exe", nullptr},
        {"c:\\", nullptr},
        {"c:", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        if (c.inside) {
            EXPECT_EQ(bootstrap::PathInsideWorkDir(work, c.entry), work + c.inside);
        } else {
            // Refused cases include any ".." segment, even ".. " with a trailing blank or after a
            // forward slash, a second drive, a stream colon, a rooted path without a drive, a UNC
            // path, a path with no drive, a bare drive and an empty entry.
            EXPECT_THROW(bootstrap::PathInsideWorkDir(work, c.entry), compress::EUnsafeEntryName);
        }
    }
}

// Media whose template climbs out of the author's drive, or whose entry is a rooted path,
// end with the one message; nothing is written outside the workspace folder.
TEST_F(UnzipTest, CraftedMediaCannotWriteOutsideTheWorkspaceFolder) {
    const struct {
        const char* templ;
        const char* entry;
    } crafted[] = {
        {"C:\\..\\..\\escaped\\*.*", "evil.txt"},
        {"C:\\myapp\\*.*", "\\escaped\\evil.txt"},
        {"\\\\server\\share\\*.*", "evil.txt"},
    };
    // Each crafted archive becomes a lone disk.001. WorkDir is removed and ExpandFailed is cleared
    // before every round, so that the fresh-workspace check and the flag reflect only this round.
    for (const auto& c : crafted) {
        SCOPED_TRACE(std::string(c.templ) + " " + c.entry);
        auto arc = Arc(c.templ, {{c.entry, "evil"}}, {c.entry});
        arc.RecordLength = 32;
        windows.WriteFileBytes(media + "disk.001", SegmentFile(1, MakeSetStream({arc})));
        RemoveTree(startup::WorkDir);
        startup::ExpandFailed = false;
        unzip->ExpandInstallMedia();
        EXPECT_TRUE(startup::ExpandFailed);
        EXPECT_NE(unzip->FailureReason().find("Entry name leaves the target folder"), std::string::npos)
            << unzip->FailureReason();
        EXPECT_FALSE(windows.Exists(windows.Scratch() + "escaped"));
        EXPECT_FALSE(windows.Exists("C:\\escaped"));
        EXPECT_FALSE(InWorkDir("escaped"));
    }
}

}  // namespace
}  // namespace tarnwick::test
