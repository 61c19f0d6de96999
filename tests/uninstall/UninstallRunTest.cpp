// The uninstall run over small hand-written logs: what the page shows step by step, the
// question about Windows files, logs without a "Files" section, and long sections.
#include <gtest/gtest.h>

#include "UninstallTestSupport.h"
#include "install/UninstallLog.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "uninstall/UninstallRun.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::test {
namespace {

using uninstall::TConfirmAnswer;
using Lines = std::vector<std::string>;

// Fixture shared by the run tests. w holds the Windows directory as utilities::WindowsDir returns
// it, and the tests append "\\..." to it. The constructor creates dir in the virtual Windows, so
// every test starts with the installation folder present and can write its log there.
class UninstallRunTest : public VirtualWindowsTest {
protected:
    // The body runs after both members are initialised, so dir already holds its path when
    // CreateDirectories is called.
    UninstallRunTest() : w(utilities::WindowsDir()) { windows.CreateDirectories(dir); }

    // Title, start directory and working directory all point at dir, so the run works on the log
    // the test wrote into dir.
    uninstall::UninstallTarget Target() const { return {"Viewer 1.0", dir, dir}; }
    // Where the tests write their hand-made logs before calling removeClick: the file
    // install::UninstallLog places inside dir.
    std::string Log() const { return install::UninstallLog::InDirectory(dir).File(); }
    // Writes the registration whose removal is checked. Its command is setup.exe in dir followed
    // by the title, without quotes.
    void Register() {
        platform::Reg()
            .OpenKey(platform::RootKey::LocalMachine, "Software\\Microsoft\\Windows\\currentversion\\uninstall\\Viewer 1.0",
                     true)
            ->WriteString("UninstallString", dir + "setup.exe Viewer 1.0");
    }
    // True while the key Register writes still exists under LocalMachine.
    bool Registered() {
        return platform::Reg().KeyExists(platform::RootKey::LocalMachine,
                                         "Software\\Microsoft\\Windows\\currentversion\\uninstall\\Viewer 1.0");
    }

    const std::string w;
    // Ends in a backslash, so file and folder names are appended straight to it.
    const std::string dir = "C:\\Program Files\\Viewer\\";
};

// The log holds two Files keys, two Created Folders, one Folder and one Registry entry. The
// expected lines show the order. Step 1 deletes the two Files keys with one step each. Step 2
// removes two folders with one step each. Step 3 shows the Folder entry without a step. Step 4
// turns Remove into Close. That gives 2 + 2 = 4 steps for the range 0 4. The Registry entry shows
// no status line of its own.
TEST_F(UninstallRunTest, PageShowsEveryStepStatusAndProgress) {
    windows.CreateDirectories(dir + "Help");
    windows.CreateDirectories(w + "\\Start Menu\\Programs\\Viewer");
    windows.WriteFileBytes(dir + "Help\\a.hlp", "a");
    windows.WriteFileBytes(w + "\\Start Menu\\Programs\\Viewer\\Viewer.lnk", "lnk");
    WriteLog(Log(), {{"Created Folders", dir},
                     {"Created Folders", dir + "Help\\"},
                     {"Files", dir + "Help\\*.*"},
                     {"Files", w + "\\Start Menu\\Programs\\Viewer\\Viewer.lnk"},
                     {"Folder", w + "\\Start Menu\\Programs\\Viewer"},
                     {"Registry", "HKEY_CURRENT_USER\\Software\\Viewer\\Settings"}});

    RecordingPage page;
    const auto result = uninstall::removeClick(page, Target());
    EXPECT_TRUE(result.PassesRan);
    EXPECT_EQ(result.ProgressMaximum, 4);
    EXPECT_EQ(page.Shown(), (Lines{
                                "mark 1", "bold 1 on", "remove off", "range 0 4",
                                "status Deleteing *.*", "step",
                                "status Deleteing Viewer.lnk", "step",
                                "mark 2", "bold 1 off", "bold 2 on",
                                "status Removing " + dir + "Help\\", "step",
                                "status Removing " + w + "\\Start Menu\\Programs\\Viewer\\", "step",
                                "mark 3", "bold 2 off", "bold 3 on",
                                "status Removing " + w + "\\Start Menu\\Programs\\Viewer",
                                "mark 4", "bold 3 off", "bold 4 on",
                                "caption Close", "remove on", "banner All Files,Folders and Icons Removed",
                                "close",
                            }));
    // Each StepProgress call is counted, so four steps exactly fill a maximum of 4.
    EXPECT_EQ(page.Steps, page.Maximum);
    // dir is gone after the run, although no status line in the expected list names it.
    EXPECT_FALSE(windows.Exists(dir));
    EXPECT_FALSE(windows.Exists(w + "\\Start Menu\\Programs\\Viewer"));
    // Only the logged group goes; its parent Programs, which no entry names, stays.
    EXPECT_TRUE(windows.Exists(w + "\\Start Menu\\Programs"));
}

TEST_F(UninstallRunTest, WindowsFilesAreAskedAboutUntilAllIsAnswered) {
    // Windows files in order: a library, a shortcut (never asked), a font, an INI file.
    const Lines keys{w + "\\System\\VIEWLIB.DLL", w + "\\Start Menu\\Programs\\Viewer.lnk", w + "\\Fonts\\VIEWER.TTF",
                     w + "\\VIEWER.INI"};
    // Answers are fed to the page in turn; questions is how many boxes appear; deleted tells, key
    // by key, whether the file must be gone. Trace of "Yes, box closed, No": VIEWLIB.DLL is
    // answered Yes and goes, the shortcut goes without a question, VIEWER.TTF meets a closed box
    // and stays, and VIEWER.INI is answered No and stays. That makes three questions.
    struct Case {
        const char* label;
        std::deque<TConfirmAnswer> answers;
        size_t questions;
        std::vector<bool> deleted;  // for the keys above
    } cases[] = {
        {"All at the first", {TConfirmAnswer::caAll}, 1, {true, true, true, true}},
        {"No, then All", {TConfirmAnswer::caNo, TConfirmAnswer::caAll}, 2, {false, true, true, true}},
        {"Yes, box closed, No", {TConfirmAnswer::caYes, TConfirmAnswer::caClosed, TConfirmAnswer::caNo}, 3,
         {true, true, false, false}},
    };
    // Each case rebuilds every file, because the previous case's run deleted some of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        windows.CreateDirectories(w + "\\Start Menu\\Programs");
        for (const auto& key : keys) windows.WriteFileBytes(key, "x");
        windows.CreateDirectories(dir);
        Lines log;
        for (const auto& key : keys) log.push_back(key);
        // All keys go into the Files section in the order of keys, so the questions come in that
        // order.
        std::vector<std::pair<std::string, std::string>> lines;
        for (const auto& key : keys) lines.push_back({"Files", key});
        WriteLog(Log(), lines);

        RecordingPage page;
        // Each case gets its own queue; once it is empty the page answers Yes.
        page.Answers = c.answers;
        uninstall::removeClick(page, Target());
        // ASSERT ends the case on a wrong count before Questions[0] is read.
        ASSERT_EQ(page.Questions.size(), c.questions);
        // The question joins its three parts with carriage returns. The first question always
        // names the first key, the library.
        EXPECT_EQ(page.Questions[0], "File Possible used by Windows.\r" + keys[0] + "\rDelete Anyway?");
        // A file must exist exactly when it is not to be deleted; the streamed key names the file
        // that failed.
        for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(windows.Exists(keys[i]), !c.deleted[i]) << keys[i];
        const auto statuses = page.Statuses();
        // The first status follows the first answer: "Deleteing" when the library went, "Skipping"
        // after No.
        EXPECT_EQ(statuses[0], c.deleted[0] ? "Deleteing VIEWLIB.DLL" : "Skipping VIEWLIB.DLL");
    }
}

TEST_F(UninstallRunTest, LogWithoutFilesSectionStillRemovesRegistrationAndDirectory) {
    // Two rounds: a log that has sections but no Files section, then no log at all. Both must end
    // the same way, apart from the directory.
    for (const bool logPresent : {true, false}) {
        SCOPED_TRACE(logPresent ? "log without Files" : "no log at all");
        windows.CreateDirectories(dir);
        windows.CreateDirectories(w + "\\Start Menu\\Programs\\Viewer");
        windows.WriteFileBytes(dir + "viewer.exe", "x");
        Register();
        // This is the key the log's Registry section names. It must survive, since only the passes
        // would delete it.
        platform::Reg().OpenKey(platform::RootKey::CurrentUser, "Software\\Viewer\\Settings", true);
        if (logPresent)
            WriteLog(Log(), {{"Created Folders", dir},
                             {"Folder", w + "\\Start Menu\\Programs\\Viewer"},
                             {"Registry", "HKEY_CURRENT_USER\\Software\\Viewer\\Settings"}});

        RecordingPage page;
        const auto result = uninstall::removeClick(page, Target());
        EXPECT_FALSE(result.PassesRan);
        // The one status line the run shows in both rounds.
        EXPECT_EQ(page.Statuses(), Lines{"Unable to Find uninstall.cfg!!"});
        // -1 is RecordingPage's starting value, so the run never set a progress range.
        EXPECT_EQ(page.Maximum, -1);
        EXPECT_FALSE(Registered());
        // The directory goes when the log says the installation made it; without a log
        // nothing says so, and it stays.
        EXPECT_EQ(windows.Exists(dir + "viewer.exe"), !logPresent);
        EXPECT_TRUE(page.Closed);
        // The passes did not run: what only they would take stays.
        EXPECT_TRUE(windows.Exists(w + "\\Start Menu\\Programs\\Viewer"));
        EXPECT_TRUE(platform::Reg().KeyExists(platform::RootKey::CurrentUser, "Software\\Viewer\\Settings"));
        // Leaves nothing of this round's installation folder for the next round.
        RemoveTree(dir);
    }
}

TEST_F(UninstallRunTest, EveryKeyOfALongSectionIsRead) {
    // 400 folders of one file each: the key names fill far more than the 16384 bytes the
    // profile functions return at once.
    const std::string group = w + "\\Start Menu\\Programs\\A Rather Long Program Group Name For Viewer\\";
    // Every shortcut is in the Files section. Each name is over 80 characters, so 400 of them pass
    // 16384 bytes well before the loop ends.
    std::vector<std::pair<std::string, std::string>> lines;
    size_t bytes = 0;
    for (int i = 0; i < 400; ++i) {
        const auto link = group + "Shortcut number " + std::to_string(i) + ".lnk";
        lines.push_back({"Files", link});
        // Plus one for the null that ends each key name in the buffer the profile functions fill.
        bytes += link.size() + 1;
    }
    // Guards the premise: with shorter names the section would fit into one buffer and the test
    // would prove nothing.
    ASSERT_GT(bytes, 16384u);
    windows.CreateDirectories(group);
    for (const auto& line : lines) windows.WriteFileBytes(line.second, "x");
    // The Folder entry is the group without its final backslash.
    lines.push_back({"Folder", WithoutTrailingBackslash(group)});
    WriteLog(Log(), lines);

    RecordingPage page;
    const auto result = uninstall::removeClick(page, Target());
    // 800 is twice the 400 keys. A count cut off after the first 16384 bytes of names would be
    // lower.
    EXPECT_EQ(result.ProgressMaximum, 800);
    // The last key, the one furthest into the section, is gone as well.
    EXPECT_FALSE(windows.Exists(lines[399].second));
    // The group can only go once it is empty, as the kept non-empty folder in the next test shows.
    // So every one of the 400 links was deleted.
    EXPECT_FALSE(windows.Exists(group));
}

TEST_F(UninstallRunTest, GroupLoggedBeforeItsSubgroupGoesToo) {
    // Two shortcut entries: the first logged the group, the second its nested subgroup
    // (deepest first, the group itself already in the log).
    const std::string group = w + "\\Start Menu\\Programs\\Viewer";
    windows.CreateDirectories(group + "\\Docs\\Deeper");
    windows.WriteFileBytes(group + "\\Viewer.lnk", "lnk");
    windows.WriteFileBytes(group + "\\Docs\\Deeper\\Manual.lnk", "lnk");
    windows.CreateDirectories(w + "\\Start Menu\\Programs\\Kept\\Sub");
    // The Folder entries list the group before Docs\\Deeper and Docs, so when the group is first
    // met it still holds Docs. Kept is logged but holds Sub, which no entry names.
    WriteLog(Log(), {{"Files", group + "\\Viewer.lnk"},
                     {"Files", group + "\\Docs\\Deeper\\Manual.lnk"},
                     {"Folder", group},
                     {"Folder", group + "\\Docs\\Deeper"},
                     {"Folder", group + "\\Docs"},
                     {"Folder", w + "\\Start Menu\\Programs\\Kept"}});
    RecordingPage page;
    uninstall::removeClick(page, Target());
    EXPECT_FALSE(windows.Exists(group));
    EXPECT_TRUE(windows.Exists(w + "\\Start Menu\\Programs\\Kept\\Sub")) << "a folder that is not empty stays";
}

TEST_F(UninstallRunTest, FileKeyDeletesThatFileAndMaskKeyEveryFileOfItsFolder) {
    // A data folder outside dir, logged as created and emptied by a "*.*" mask.
    const std::string data = "C:\\Viewer Data\\";
    windows.CreateDirectories(data + "Sub");
    for (const auto* name : {"a.dat", "b.dat", "longname.data", "Sub\\c.dat"}) windows.WriteFileBytes(data + name, "x");
    // "LONGNA~1.DAT" is the short name of longname.data; "b.dat" alone is named.
    for (const auto* name : {"b.dat", "longname.data", "keep.dat"}) windows.WriteFileBytes(dir + name, "x");
    WriteLog(Log(), {{"Created Folders", data}, {"Files", data + "*.*"}, {"Files", dir + "b.dat"}, {"Files", dir + "*.dat"}});

    RecordingPage page;
    const auto result = uninstall::removeClick(page, Target());
    EXPECT_FALSE(windows.Exists(data + "a.dat"));
    EXPECT_FALSE(windows.Exists(data + "longname.data"));
    // The mask takes only the files directly in its folder; Sub and its file stay.
    EXPECT_TRUE(windows.Exists(data + "Sub\\c.dat"));
    // The single-file key deletes exactly b.dat from dir.
    EXPECT_FALSE(windows.Exists(dir + "b.dat"));
    // A key that is neither one file nor "*.*" deletes nothing: no install run writes it.
    EXPECT_TRUE(windows.Exists(dir + "keep.dat"));
    EXPECT_TRUE(windows.Exists(dir + "longname.data"));
    ASSERT_FALSE(result.Kept.empty());
    // The first kept entry is the "*.dat" key, with the reason "not a full file path".
    EXPECT_EQ(result.Kept[0], (uninstall::KeptItem{dir + "*.dat", "not a full file path", true}));
}

}  // namespace
}  // namespace tarnwick::test
