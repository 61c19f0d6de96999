// The finish actions, the choice of installation directory, the clearing pass and the safe
// copy.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "InstallTestSupport.h"
#include "install/InstallDirectory.h"
#include "install/ProtectedFolders.h"
#include "install/SafeCopy.h"
#include "install/ScriptEntries.h"
#include "install/UninstallLog.h"
#include "platform/Forwarding.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/InstallPlan.h"
#include "startup/Workspace.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::install::test {
namespace {

#ifndef _WIN32
// Reads a log that the host backend writes below its root. A missing file leaves the stream failed
// and gives an empty string, which is why the tests compare with "" when nothing was logged.
std::string HostLog(const char* name) {
    std::ifstream in(platform::HostRoot() / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(InstallTest, LaunchListRunsFirstThenTheProgramAndTheWorkspaceGoes) {
    Stage("C:\\tools\\first.exe", "MZ");
    Stage("C:\\tools\\second.exe", "MZ");
    // The second entry carries an argument; its log line must show the command with "/quiet"
    // intact.
    startup::ExternalApps = {startup::WorkDir + "tools\\first.exe", startup::WorkDir + "tools\\second.exe /quiet"};
    windows.WriteFileBytes(windows.Scratch() + "viewer.exe", "MZ");
    FinishChoices finish;
    finish.LaunchItOption = true;
    finish.Reboot = true;  // the launch option takes precedence
    finish.LaunchIt = windows.Scratch() + "viewer.exe";
    Finished1Click(finish, page);

    const auto shell = HostLog("shell.log");
    // Each search takes the whole tab-separated log line including the final newline, so one entry
    // cannot match as a prefix of another. The offsets then prove the order: first, then second,
    // then the launch.
    const auto first = shell.find("CreateProcess\tstarted\t5\twait\t" + startup::WorkDir + "tools\\first.exe\n");
    const auto second = shell.find("CreateProcess\tstarted\t5\twait\t" + startup::WorkDir + "tools\\second.exe /quiet\n");
    // The launch line is matched by its middle part: the program's file name with the scratch
    // folder after it, not its full path.
    const auto launch = shell.find("\t\tviewer.exe\t\t" + windows.Scratch() + "\t5\n");
    ASSERT_NE(first, std::string::npos) << shell;
    ASSERT_NE(second, std::string::npos) << shell;
    ASSERT_NE(launch, std::string::npos) << shell;
    EXPECT_LT(first, second);
    EXPECT_LT(second, launch);
    EXPECT_EQ(HostLog("restart.log"), "");
    // The workspace is gone only after the launch list ran, because the listed programs lie inside
    // it.
    EXPECT_FALSE(windows.Exists(startup::WorkDir)) << "removed after the launch list ran";
    EXPECT_EQ(page.EventsStarting("label 4"),
              (std::vector<std::string>{"label 4 Launching External Applications", "label 4 Removing Up Tempoary Files",
                                        "label 4 Install Completed"}));
    EXPECT_EQ(page.Events.back(), "close");
}

TEST_F(InstallTest, FinishChoicesRestartOrReturn) {
    FinishChoices restart;
    restart.Reboot = true;
    Finished1Click(restart, page);
    EXPECT_NE(HostLog("restart.log").find("ExitWindowsEx 0x00000002"), std::string::npos) << HostLog("restart.log");
    EXPECT_EQ(HostLog("shell.log"), "");
    EXPECT_TRUE(page.EventsStarting("label 4 Launching").empty()) << "no launch list, no caption for it";

    RecordingPage other;
    // The restart log is kept from the first run: with default choices the second run must add
    // nothing to it, start nothing, and still close the page.
    const auto restarts = HostLog("restart.log");
    Finished1Click(FinishChoices{}, other);
    EXPECT_EQ(HostLog("restart.log"), restarts);
    EXPECT_EQ(HostLog("shell.log"), "");
    EXPECT_EQ(other.Events.back(), "close");
}

// A copy that breaks off half-way: reading the source fails after its first block.
class BrokenSourceFiles : public platform::FileSystem {
public:
    // Only files opened under the broken name are wrapped; every other path gets the inner file
    // unchanged, and a failed open comes back as null.
    BrokenSourceFiles(platform::FileSystem& inner, std::string broken) : inner_(inner), broken_(std::move(broken)) {}
    std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode) override {
        auto file = inner_.Open(path, mode);
        if (!file || !SameFileName(path, broken_)) return file;
        return std::make_unique<BrokenFile>(std::move(file));
    }
    // Every other file-system call goes straight to the inner file system.
    uint32_t GetAttributes(const std::string& p) override { return inner_.GetAttributes(p); }
    bool SetAttributes(const std::string& p, uint32_t a) override { return inner_.SetAttributes(p, a); }
    bool DeleteFile(const std::string& p) override { return inner_.DeleteFile(p); }
    bool RenameFile(const std::string& a, const std::string& b) override { return inner_.RenameFile(a, b); }
    bool CreateDirectory(const std::string& p) override { return inner_.CreateDirectory(p); }
    bool RemoveDirectory(const std::string& p) override { return inner_.RemoveDirectory(p); }
    std::string GetCurrentDirectory() override { return inner_.GetCurrentDirectory(); }
    bool SetCurrentDirectory(const std::string& p) override { return inner_.SetCurrentDirectory(p); }
    std::vector<platform::SearchRec> Find(const std::string& p, uint32_t f) override { return inner_.Find(p, f); }
    bool GetDiskFreeSpace(const std::string& p, int64_t& b) override { return inner_.GetDiskFreeSpace(p, b); }
    std::string GetShortPathName(const std::string& p) override { return inner_.GetShortPathName(p); }
    std::string GetFullPathName(const std::string& p) override { return inner_.GetFullPathName(p); }
    std::string GetWindowsDirectory() override { return inner_.GetWindowsDirectory(); }

private:
    class BrokenFile : public platform::File {
    public:
        explicit BrokenFile(std::unique_ptr<platform::File> inner) : inner_(std::move(inner)) {}
        // The first read passes through; every later read returns -1, so a copy gets exactly one
        // block and then sees a read error.
        int32_t Read(void* buffer, int32_t count) override { return reads_++ == 0 ? inner_->Read(buffer, count) : -1; }
        int32_t Write(const void* buffer, int32_t count) override { return inner_->Write(buffer, count); }
        int64_t Seek(int64_t offset, platform::SeekOrigin origin) override { return inner_->Seek(offset, origin); }
        int64_t Size() override { return inner_->Size(); }
        bool SetDosTime(int32_t t) override { return inner_->SetDosTime(t); }
        int32_t GetDosTime() override { return inner_->GetDosTime(); }
        bool Close() override { return inner_->Close(); }

    private:
        std::unique_ptr<platform::File> inner_;
        int reads_ = 0;
    };
    // Not owned: the wrapped file system must outlive this object.
    platform::FileSystem& inner_;
    std::string broken_;
};

class WrappedBackend : public platform::Backend {
public:
    // inner_ is declared before files_, so it is built first and files_ can take a reference to
    // its file system; reversing the declarations would read an empty pointer.
    WrappedBackend(std::unique_ptr<platform::Backend> inner, const std::string& broken)
        : inner_(std::move(inner)), files_(inner_->Files(), broken) {}
    platform::FileSystem& Files() override { return files_; }
    platform::Profile& Profiles() override { return inner_->Profiles(); }
    platform::Registry& Reg() override { return inner_->Reg(); }
    platform::Shell& ShellServices() override { return inner_->ShellServices(); }
    platform::System& Sys() override { return inner_->Sys(); }

private:
    std::unique_ptr<platform::Backend> inner_;
    BrokenSourceFiles files_;
};

// A file system on which no file leaves the media folder by a rename, as a workspace on
// another volume would refuse it.
class NoRenameOut : public platform::ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    bool RenameFile(const std::string& from, const std::string& to) override {
        // Compares only the first nine characters, "C:\media\", so every rename out of that folder
        // fails, and paths elsewhere rename normally.
        if (SameFileName(from.substr(0, 9), "C:\\media\\")) return false;
        return ForwardingFileSystem::RenameFile(from, to);
    }
};

class NoRenameBackend : public platform::ForwardingBackend {
public:
    explicit NoRenameBackend(std::unique_ptr<platform::Backend> inner)
        : ForwardingBackend(std::move(inner)), files_(ForwardingBackend::Files()) {}
    platform::FileSystem& Files() override { return files_; }

private:
    NoRenameOut files_;
};

TEST(SafeCopy, AMoveThatCannotRenameCopiesAndKeepsTheSource) {
    tarnwick::test::VirtualWindows windows;
    // A separate host root with a suffix, emptied before and after, so leftovers from another run
    // or test cannot satisfy the checks.
    const auto root = std::filesystem::path(platform::HostRoot()).string() + "-norename";
    std::filesystem::remove_all(root);
    {
        // For this block platform::Files() answers through NoRenameOut, so MoveIntoPlace meets the
        // refused rename.
        platform::ScopedBackend scope(std::make_unique<NoRenameBackend>(platform::MakeHostBackend(root)));
        auto& files = platform::Files();
        files.CreateDirectory("C:\\media");
        files.CreateDirectory("C:\\app");
        {
            auto out = files.Open("C:\\media\\a.dat", platform::OpenMode::Create);
            out->Write("data", 4);
            out->Close();
        }
        EXPECT_TRUE(MoveIntoPlace("C:\\media\\a.dat", "C:\\app\\a.dat"));
        // The source still existing proves the fallback copied the file instead of moving it.
        EXPECT_NE(files.GetAttributes("C:\\media\\a.dat"), platform::kInvalidAttributes) << "copied, not moved";
        auto in = files.Open("C:\\app\\a.dat", platform::OpenMode::Read);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->Size(), 4);
    }
    std::filesystem::remove_all(root);
}

TEST(SafeCopy, ACopyBrokenOffHalfWayLeavesTheOldFileInPlace) {
    tarnwick::test::VirtualWindows windows;
    const auto root = std::filesystem::path(platform::HostRoot()).string() + "-broken";
    std::filesystem::remove_all(root);
    const std::string source = "C:\\media\\big.dat", target = "C:\\app\\big.dat";
    {
        platform::ScopedBackend scope(std::make_unique<WrappedBackend>(platform::MakeHostBackend(root), source));
        auto& files = platform::Files();
        files.CreateDirectory("C:\\media");
        files.CreateDirectory("C:\\app");
        auto write = [&](const std::string& path, const std::string& text) {
            auto out = files.Open(path, platform::OpenMode::Create);
            out->Write(text.data(), static_cast<int32_t>(text.size()));
            out->Close();
        };
        // Three buffers of data with the read failing after the first, so the copy cannot finish
        // in one read and breaks off part of the way.
        write(source, std::string(3 * utilities::kCopyBufferSize, 'n'));
        write(target, "working older version");

        // The plain copy throws, which proves the injected fault reaches copies; it may leave
        // plain.dat behind, and the name count below ignores that file.
        EXPECT_THROW(utilities::CopyFileTo(source, "C:\\app\\plain.dat"), EReadError) << "the fault is real";
        // The safe copy reports failure, and the target must still hold its complete old text.
        EXPECT_FALSE(CopyIntoPlace(source, target));
        auto in = files.Open(target, platform::OpenMode::Read);
        std::string text(64, '\0');
        // Up to 64 bytes are read; the returned count trims the string, so a longer or shorter
        // file fails the comparison.
        text.resize(static_cast<size_t>(in->Read(text.data(), 64)));
        EXPECT_EQ(text, "working older version");
        in.reset();
        size_t names = 0;
        // Apart from plain.dat only big.dat may remain; a temporary file left by the broken copy
        // would raise the count above one.
        for (const auto& entry : files.Find("C:\\app\\*.*", 0)) names += entry.Name != "plain.dat";
        EXPECT_EQ(names, 1u) << "no temporary file stays behind";
    }
    std::filesystem::remove_all(root);
}
#endif

TEST_F(InstallTest, SafeCopyReplacesAWorkingFileOnlyWhenComplete) {
    const auto target = windows.Scratch() + "app\\prog.dat";
    windows.CreateDirectories(windows.Scratch() + "app\\");
    Stage("C:\\new.dat", "new contents");
    // First case: the target does not exist yet, and the copy still succeeds.
    EXPECT_TRUE(CopyIntoPlace(startup::WorkDir + "new.dat", target)) << "a new file";
    windows.WriteFileBytes(target, "old");
    EXPECT_TRUE(CopyIntoPlace(startup::WorkDir + "new.dat", target));
    EXPECT_EQ(Read(target), "new contents");
    windows.WriteFileBytes(target, "old");
    // A missing source gives false and leaves the existing target as it was.
    EXPECT_FALSE(CopyIntoPlace(startup::WorkDir + "missing.dat", target));
    EXPECT_EQ(Read(target), "old");
    size_t names = 0;
    // Only prog.dat may be listed; a leftover temporary name would make the count two.
    for (const auto& entry : platform::Files().Find(windows.Scratch() + "app\\*.*", 0)) names += !entry.Name.empty();
    EXPECT_EQ(names, 1u) << "no temporary file stays behind";
}

// The clearing pass runs before anything is installed and deletes nothing: an INI file
// that exists before the run keeps everything the entries do not set.
TEST_F(InstallTest, ClearingDeletesNoSharedIniFileAndNoKey) {
    const auto ini = windowsDir + "\\TWKSHARED.INI";
    Remember(ini);
    // The file exists before the run, with a section the entries never name; that section must
    // survive both passes.
    windows.WriteFileBytes(ini, "[Other]\r\nKeep=1\r\n");
    auto key = platform::Reg().OpenKey(platform::RootKey::CurrentUser, "Software\\TwkShared\\Settings", true);
    ASSERT_NE(key, nullptr);
    key->WriteString("Theirs", "kept");
    // The key is closed before the clearing pass runs over the same registry path.
    key.reset();
    startup::IniRegEntries = {"TWKSHARED.INI,Options,Path,C:\\Viewer",
                              "HKEY_CURRENT_USER\\Software\\TwkShared,Settings,Path,C:\\Viewer"};
    // The entries are cleared before anything is installed; the INI file must still exist
    // afterwards.
    ClearScriptEntries(page);
    EXPECT_EQ(page.Drains, 2);
    EXPECT_TRUE(windows.Exists(ini));
    // An empty plan, so the run carries out only the INI and registry entries set above.
    Plan({});
    ASSERT_TRUE(Run().Completed);
    EXPECT_EQ(platform::Profiles().ReadString(ini, "Other", "Keep", ""), "1");
    EXPECT_EQ(platform::Profiles().ReadString(ini, "Options", "Path", ""), "C:\\Viewer");
    key = platform::Reg().OpenKey(platform::RootKey::CurrentUser, "Software\\TwkShared\\Settings", false);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->ReadString("Theirs"), "kept");
    EXPECT_EQ(key->ReadString("Path"), "C:\\Viewer");
    key.reset();
    // Removes the test's key tree from the user's registry so later tests start without it.
    platform::Reg().DeleteKey(platform::RootKey::CurrentUser, "Software\\TwkShared");
}

TEST_F(InstallTest, ScriptEntryFieldsComeFromTheLeft) {
    const struct {
        const char* line;
        ScriptEntry expected;
    } cases[] = {
        {"VIEWER.INI,Options,Path,C:\\Viewer", {"VIEWER.INI", "Options", "Path", "C:\\Viewer", true}},
        {"viewer.ini,a,b,c,d,e", {"viewer.ini", "a", "b", "c", true}},
        {"HKEY_CURRENT_USER\\Software,Sub", {"HKEY_CURRENT_USER\\Software", "Sub", "", "", false}},
        {"", {"", "", "", "", false}},
        {"HKEY_LOCAL_MACHINE\\Software\\My.Init,Sub,,x", {"HKEY_LOCAL_MACHINE\\Software\\My.Init", "Sub", "", "x", true}},
    };
    // Fields are taken from the left: text after the fourth comma is dropped, missing fields stay
    // empty, an empty field keeps its place (the fifth case's third field), and an empty line
    // gives four empty fields and not INI.
    for (const auto& c : cases) {
        const auto got = ParseScriptEntry(c.line);
        EXPECT_EQ(got.Field1, c.expected.Field1) << c.line;
        EXPECT_EQ(got.Field2, c.expected.Field2) << c.line;
        EXPECT_EQ(got.Field3, c.expected.Field3) << c.line;
        EXPECT_EQ(got.Field4, c.expected.Field4) << c.line;
        EXPECT_EQ(got.IsIni, c.expected.IsIni) << c.line;
    }
}

// Inside a memo a path has the forms it has without one: long and short spellings, a path
// whose end does not exist, a folder with its final backslash, a root, and a folder removed
// while the memo lives.
TEST_F(InstallTest, PathFormsInsideAMemoAreTheFormsWithoutOne) {
    const auto drive = startup::WindowsDrive();
    const auto product = drive + "Program Files\\Long Vendor Name\\Product Folder\\";
    windows.CreateDirectories(product + "Data Files");
    windows.WriteFileBytes(product + "Read Me First.txt", "r");
    const auto shortVendor = utilities::ShortPathName(drive + "Program Files\\Long Vendor Name");
    // The folder must have a short spelling with a tilde; where the volume gives none, the test
    // stops here, because it cannot check short forms.
    ASSERT_NE(shortVendor.find('~'), std::string::npos) << shortVendor;
    const std::vector<std::string> paths = {
        product + "Read Me First.txt",
        LowerCaseAscii(product) + "data files\\",
        shortVendor + "\\Product Folder\\Data Files",
        product + "Missing Folder\\missing file.txt",
        drive + "Program Files",
        drive,
    };
    std::vector<std::vector<std::string>> without;
    for (const auto& path : paths) without.push_back(PathForms(path));
    // Computed before any memo exists; these are the forms every call inside the memo must match.
    ASSERT_EQ(without[2].size(), 2u) << "the short spelling has a long form and a short one";
    ASSERT_TRUE(SameForms(without[1], without[2])) << "both spell the same folder";

    std::vector<std::string> removedForms;
    {
        const ShortFormMemo memo;
        // The first round fills the memo and the second answers from it; both must equal the forms
        // computed without a memo.
        for (int round = 0; round < 2; ++round)  // the second round answers from what it keeps
            for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(PathForms(paths[i]), without[i]) << paths[i];
        // The folder is removed while the memo lives. Forms computed now must equal those after
        // the memo is gone, so the memo must not answer from what it kept about the removed
        // folder.
        ASSERT_TRUE(platform::Files().RemoveDirectory(product + "Data Files"));
        removedForms = PathForms(product + "Data Files\\old.dat");
    }
    EXPECT_EQ(removedForms, PathForms(product + "Data Files\\old.dat"));
}

TEST_F(InstallTest, InstallationDirectoryMustBeAFolderOfItsOwn) {
    const auto drive = startup::WindowsDrive();
    const auto letter = drive.substr(0, 1);
    const std::string programFiles = drive + "Program Files";
    windows.CreateDirectories(programFiles + "\\Common Files");
    windows.CreateDirectories(windowsDir + "\\Temp");
    const auto shortProgramFiles = utilities::ShortPathName(programFiles);
    // Another installation's folder, with its log.
    const std::string other = drive + "Other App\\";
    windows.CreateDirectories(other);
    // A log with a title makes this folder another installation's: the refusal names that title,
    // but the same title may install here again.
    UninstallLog::InDirectory(other).WriteTitle("Other 2.0");
    // A user whose documents live below C:\Home.
    windows.CreateDirectories(drive + "Home\\Ann\\Documents");
    const char* shellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    // A documents folder below C:\Home registered in Shell Folders, so C:\Home counts as a folder
    // that holds a user folder.
    platform::Reg().OpenKey(platform::RootKey::CurrentUser, shellFolders, true)
        ->WriteString("Tarnwick Test Documents", drive + "Home\\Ann\\Documents");
    const struct {
        std::string dir;
        const char* reason;  // a part of the refusal; nullptr: accepted
    } cases[] = {
        {drive, "root of the drive"},
        {drive.substr(0, 2), "not a full folder path"},
        {windowsDir, "Windows directory"},
        {windowsDir + "\\", "Windows directory"},
        {LowerCaseAscii(windowsDir), "Windows directory"},
        {programFiles, "Program Files folder"},
        {drive + "PROGRAM FILES\\", "Program Files folder"},
        {drive + "Program Files\\Vendor\\..\\", "Program Files folder"},
        // Folders of Windows, of other programs and of the user, however they are spelt.
        {programFiles + "\\Common Files", "keep their own files there"},
        {shortProgramFiles + "\\Common Files\\", "keep their own files there"},
        {windowsDir + "\\System32", "keep their own files there"},
        {windowsDir + "\\Temp\\", "keep their own files there"},
        {windowsDir + "\\Favorites", "keep their own files there"},
        {windowsDir + "\\Start Menu\\Programs\\StartUp", "keep their own files there"},
        {"\\\\?\\" + programFiles + "\\Common Files", "keep their own files there"},
        {"\\\\localhost\\" + letter + "$\\" + programFiles.substr(3) + "\\Common Files", "keep their own files there"},
        {drive + "/" + programFiles.substr(3) + "/Common Files/", "keep their own files there"},
        {programFiles + ".\\Common Files. \\", "keep their own files there"},
        {drive + "Documents and Settings", "keep their own files there"},
        {drive + "Program Files\\..\\Program Files\\Common Files\\..", "Program Files folder"},
        {windowsDir + "\\Start Menu\\..", "Windows directory"},
        // A folder that holds one of them.
        {drive + "Home", "it holds"},
        {other, "holds the installation of \"Other 2.0\""},
        {drive + "foo:bar", "character that folder names cannot hold"},
        {drive + std::string(2044, 'x'), "longer than Windows allows"},
        {drive + "Program Files\\Viewer\\", nullptr},
        {drive + "Viewer", nullptr},
        {windowsDir + "\\Viewer\\", nullptr},
        {"Viewer\\", "not a full folder path"},
        {"", "not a full folder path"},
    };
    for (const auto& c : cases) {
        // The second argument is the installation's title; an empty refusal means the folder is
        // accepted.
        const auto refusal = InstallDirectoryRefusal(c.dir, "Viewer 1.0");
        if (!c.reason) {
            EXPECT_EQ(refusal, "") << c.dir;
            continue;
        }
        EXPECT_NE(refusal.find(c.reason), std::string::npos) << c.dir << ": " << refusal;
        // Every refusal also asks the user to choose another folder.
        EXPECT_NE(refusal.find("Please choose"), std::string::npos) << refusal;
    }
    // The same installation may go into its own folder again.
    EXPECT_EQ(InstallDirectoryRefusal(other, "Other 2.0"), "");
#ifndef _WIN32
    // A network folder is a folder like any other (Wine would look for the server).
    EXPECT_EQ(InstallDirectoryRefusal("\\\\server\\share\\app", "Viewer 1.0"), "");
#endif
    // Removes the test's value from the user's Shell Folders key.
    platform::Reg().OpenKey(platform::RootKey::CurrentUser, shellFolders, false)->DeleteValue("Tarnwick Test Documents");
}

}  // namespace
}  // namespace tarnwick::install::test
