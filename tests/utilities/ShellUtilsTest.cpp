// Shell folders, launching and the file helpers, against a virtual Windows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CountingFiles.h"
#include "platform/Exceptions.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::utilities {
namespace {

using test::VirtualWindowsTest;

// Fills size bytes from a formula of each byte's position, so the same size always gives the same
// bytes and a copy that drops, repeats or shifts a block compares unequal; for example byte 1 is
// 7, and byte 251 is (1757 + 1) & 0xFF = 222.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Runs the call and returns the what() text of an exception of type E. Any other exception type
// passes through to the test. A call that throws nothing yields a fixed text, so a failing
// EXPECT_EQ shows that case plainly.
template <typename E>
std::string MessageOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const E& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

class CopyFileToTest : public VirtualWindowsTest {
protected:
    // Each test starts with a 20000-byte source in src and an empty Dest folder below the scratch
    // folder. 20000 bytes spans several 8192-byte blocks, as the block counts below show.
    void SetUp() override {
        source = windows.Scratch() + "src\\data.bin";
        windows.CreateDirectories(windows.Scratch() + "src");
        windows.CreateDirectories(windows.Scratch() + "Dest");
        windows.WriteFileBytes(source, Pattern(20000));
    }
    std::string source;
};

TEST_F(CopyFileToTest, FolderDestinationReceivesTheFileUnderItsOwnName) {
    // An existing folder is taken as the destination folder whether or not it ends in a backslash.
    for (const char* dest : {"Dest", "Dest\\"}) {
        CopyFileTo(source, windows.Scratch() + dest);
        EXPECT_TRUE(windows.ReadFileText(windows.Scratch() + "Dest\\data.bin") == Pattern(20000)) << dest;
        // The copy is deleted after each pass, so the second spelling must write the file itself
        // rather than find the first pass's copy.
        ASSERT_TRUE(platform::Files().DeleteFile(windows.Scratch() + "Dest\\data.bin"));
    }
}

TEST_F(CopyFileToTest, FileDestinationIsReplacedOrCreated) {
    const auto existing = windows.Scratch() + "Dest\\old.bin";
    windows.WriteFileBytes(existing, Pattern(50000));
    // The 50000-byte target is longer than the source, so the equality check also proves that the
    // target is cut to 20000 bytes and not just overwritten in place.
    CopyFileTo(source, existing);
    EXPECT_TRUE(windows.ReadFileText(existing) == Pattern(20000));

    // A folder that does not exist, written without backslash, is a new file's name.
    CopyFileTo(source, windows.Scratch() + "Missing");
    EXPECT_TRUE(windows.ReadFileText(windows.Scratch() + "Missing") == Pattern(20000));
    // The name must become a plain file, not a folder made for it.
    EXPECT_FALSE(FileHasAttr(windows.Scratch() + "Missing", platform::faDirectory));
}

TEST_F(CopyFileToTest, FailuresNameTheFile) {
    // With a trailing backslash the missing folder is the target itself, so creating the file
    // fails, and the message names the destination exactly as it was passed.
    const auto missingFolder = windows.Scratch() + "NoSuch\\";
    EXPECT_EQ(MessageOf<EFCreateError>([&] { CopyFileTo(source, missingFolder); }),
              "Cannot create file " + missingFolder);
    const auto missingSource = windows.Scratch() + "src\\none.bin";
    EXPECT_EQ(MessageOf<EFOpenError>([&] { CopyFileTo(missingSource, windows.Scratch() + "Dest"); }),
              "Cannot open file " + missingSource);
    // A failed open of the source must leave no empty target file behind.
    EXPECT_FALSE(windows.Exists(windows.Scratch() + "Dest\\none.bin"));

    const auto readOnly = windows.Scratch() + "Dest\\ro.bin";
    windows.WriteFileBytes(readOnly, "keep");
    // A read-only target refuses the create, and its old contents stay.
    ASSERT_TRUE(platform::Files().SetAttributes(readOnly, platform::faReadOnly));
    EXPECT_THROW(CopyFileTo(source, readOnly), EFCreateError);
    EXPECT_TRUE(windows.ReadFileText(readOnly) == "keep");
    // Resets the attributes to none, so the file does not stay read-only.
    platform::Files().SetAttributes(readOnly, 0);
}

// Refused by the name check before the target is opened: a backend without the sharing
// rule that refuses a second open would otherwise empty the file.
TEST_F(CopyFileToTest, CopyOntoItselfIsRefusedAndKeepsTheFile) {
    test::FileCounts counts;
    {
        platform::ScopedBackend counting(test::MakeCountingBackend(counts));
        // The target differs from the source only in letter case, so the name check must compare
        // without regard to case.
        EXPECT_THROW(CopyFileTo(source, windows.Scratch() + "SRC\\Data.bin"), EFCreateError);
        // The folder src as destination resolves to src\data.bin, which is the source itself.
        EXPECT_THROW(CopyFileTo(source, windows.Scratch() + "src"), EFCreateError);
    }
    // CreateOpens counts opens for writing in the counting backend, so zero shows that the refusal
    // came before any such open.
    EXPECT_EQ(counts.CreateOpens, 0) << "the target was opened for writing";
    EXPECT_EQ(counts.OpenFiles, 0);
    EXPECT_TRUE(windows.ReadFileText(source) == Pattern(20000));
    // Deleting the source succeeds only when no handle to it is left open.
    EXPECT_TRUE(platform::Files().DeleteFile(source)) << "source left open";
}

TEST_F(CopyFileToTest, ReadsInBufferSizedBlocks) {
    struct Case {
        std::size_t Size;
        int Reads;
        int Writes;
    } const cases[] = {{0, 1, 0}, {1, 1, 1}, {8191, 1, 1}, {8192, 2, 1}, {8193, 2, 2}, {16384, 3, 2}};
    for (const auto& c : cases) {
        const auto from = windows.Scratch() + "src\\sized.bin";
        windows.WriteFileBytes(from, Pattern(c.Size));
        test::FileCounts counts;
        {
            // The counting backend is active only inside this block, so the counts cover just this
            // copy.
            platform::ScopedBackend counting(test::MakeCountingBackend(counts));
            CopyFileTo(from, windows.Scratch() + "Dest\\");
        }
        EXPECT_EQ(counts.Reads, c.Reads) << c.Size;
        EXPECT_EQ(counts.Writes, c.Writes) << c.Size;
        EXPECT_EQ(counts.OpenFiles, 0) << c.Size;
        EXPECT_TRUE(windows.ReadFileText(windows.Scratch() + "Dest\\sized.bin") == Pattern(c.Size)) << c.Size;
    }
}

TEST_F(CopyFileToTest, ShortWriteOfAFullDiskRaisesAndClosesBothFiles) {
    test::FileCounts counts;
    // Gives the counting backend room for 10000 bytes, less than the 20000-byte source, so one of
    // the block writes comes up short.
    counts.WriteRoom = 10000;
    {
        platform::ScopedBackend counting(test::MakeCountingBackend(counts));
        EXPECT_THROW(CopyFileTo(source, windows.Scratch() + "Dest\\"), EWriteError);
    }
    // Both handles must be closed even when the copy raises, and the two deletes below fail while
    // a handle is still open.
    EXPECT_EQ(counts.OpenFiles, 0);
    EXPECT_TRUE(platform::Files().DeleteFile(source)) << "source left open";
    EXPECT_TRUE(platform::Files().DeleteFile(windows.Scratch() + "Dest\\data.bin")) << "target left open";
}

TEST_F(VirtualWindowsTest, FileHasAttrNeedsEveryBit) {
    const auto file = windows.Scratch() + "f.txt";
    windows.WriteFileBytes(file, "x");
    ASSERT_TRUE(platform::Files().SetAttributes(file, platform::faReadOnly | platform::faHidden));
    EXPECT_TRUE(FileHasAttr(file, platform::faReadOnly));
    EXPECT_TRUE(FileHasAttr(file, platform::faReadOnly | platform::faHidden));
    // One bit the file lacks, faSysFile here, makes the whole check false.
    EXPECT_FALSE(FileHasAttr(file, platform::faReadOnly | platform::faSysFile));
    EXPECT_FALSE(FileHasAttr(file, platform::faDirectory));
    EXPECT_TRUE(FileHasAttr(windows.Scratch(), platform::faDirectory));
    // A path that does not exist gives false even for the empty mask 0.
    EXPECT_FALSE(FileHasAttr(windows.Scratch() + "none", 0));
    platform::Files().SetAttributes(file, 0);
}

TEST_F(VirtualWindowsTest, DeleteFilesByMaskDeletesMatchingFilesOnly) {
    const auto dir = windows.Scratch();
    // B.TMP checks that the mask matches regardless of letter case.
    for (const char* name : {"a.tmp", "B.TMP", "hidden.tmp", "sys.tmp", "keep.txt"}) windows.WriteFileBytes(dir + name, "x");
    windows.CreateDirectories(dir + "sub.tmp");
    windows.WriteFileBytes(dir + "sub.tmp\\inner.tmp", "x");
    // Hidden and system files must be deleted as well.
    ASSERT_TRUE(platform::Files().SetAttributes(dir + "hidden.tmp", platform::faHidden));
    ASSERT_TRUE(platform::Files().SetAttributes(dir + "sys.tmp", platform::faSysFile));

    // The folder sub.tmp matches the mask but is neither deleted nor entered, so its inner.tmp
    // survives.
    DeleteFilesByMask(dir, "*.tmp");
    for (const char* gone : {"a.tmp", "B.TMP", "hidden.tmp", "sys.tmp"}) EXPECT_FALSE(windows.Exists(dir + gone)) << gone;
    EXPECT_TRUE(windows.Exists(dir + "keep.txt"));
    EXPECT_TRUE(windows.Exists(dir + "sub.tmp\\inner.tmp"));

    DeleteFilesByMask(dir + "NoSuchFolder\\", "*.*");  // never fails
}

TEST_F(VirtualWindowsTest, ShortPathNameFallsBackToThePath) {
    const auto missing = windows.Scratch() + "No Such Long Name.text";
    // A missing file has no short name, so the path comes back unchanged.
    EXPECT_EQ(ShortPathName(missing), missing);
    const auto existing = windows.Scratch() + "A Long File Name.text";
    windows.WriteFileBytes(existing, "x");
    const auto shortName = ShortPathName(existing);
    EXPECT_NE(shortName, existing);
    // The short name is an 8.3 alias with a tilde, and it must open the same file.
    EXPECT_NE(shortName.find('~'), std::string::npos) << shortName;
    EXPECT_EQ(windows.ReadFileText(shortName), "x");
}

TEST_F(VirtualWindowsTest, ShellFolderPathReadsTheUserKey) {
    const std::string key = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
#ifndef _WIN32
    // A fresh virtual Windows has the key, naming the folders below the Windows directory.
    const auto w = WindowsDir();
    // Listed in the order of the kinds sfDesktop to sfStartup, so seeded[kind] relies on sfDesktop
    // being 0 and on the kinds being consecutive.
    const std::string seeded[] = {w + "\\Desktop\\", w + "\\Start Menu\\Programs\\", w + "\\Start Menu\\",
                                  w + "\\Start Menu\\Programs\\StartUp\\"};
    ASSERT_TRUE(platform::Reg().KeyExists(platform::RootKey::CurrentUser, key));
    for (int kind = sfDesktop; kind <= sfStartup; ++kind) EXPECT_EQ(ShellFolderPath(kind), seeded[kind]) << kind;
    // Without the key: the same folders, from the fallback.
    ASSERT_TRUE(platform::Reg().DeleteKey(platform::RootKey::CurrentUser, key));
    for (int kind = sfDesktop; kind <= sfStartup; ++kind) EXPECT_EQ(ShellFolderPath(kind), seeded[kind]) << kind;

    auto folders = platform::Reg().OpenKey(platform::RootKey::CurrentUser, key, true);
    ASSERT_TRUE(folders);
    // The values are stored without a trailing backslash, and ShellFolderPath appends one.
    folders->WriteString("Desktop", "C:\\Users\\Me\\Desktop");
    folders->WriteString("Programs", "D:\\Menu\\Programs");
    folders.reset();
    EXPECT_EQ(ShellFolderPath(sfDesktop), "C:\\Users\\Me\\Desktop\\");
    EXPECT_EQ(ShellFolderPath(sfPrograms), "D:\\Menu\\Programs\\");
    // An absent value in an existing key: the backslash alone.
    EXPECT_EQ(ShellFolderPath(sfStartup), "\\");
#else
    // Wine fills the key; its values are folders.
    for (int kind = sfDesktop; kind <= sfStartup; ++kind) {
        const auto path = ShellFolderPath(kind);
        // More than three characters means longer than a bare drive root such as C:\.
        EXPECT_GT(path.size(), 3u) << kind;
        EXPECT_EQ(path.back(), '\\') << kind;
    }
#endif
    // Kind 4 lies past sfStartup and raises Exception.
    EXPECT_THROW(ShellFolderPath(4), Exception);
}

TEST_F(VirtualWindowsTest, SysIconIndexOfAnUnknownPath) {
    // A path that does not exist gives -1, and an existing folder gets an index of 0 or more.
    EXPECT_EQ(SysIconIndex(windows.Scratch() + "none.xyz"), -1);
    EXPECT_GE(SysIconIndex(windows.Scratch()), 0);
}

#ifndef _WIN32
// What the virtual Windows' shell was asked to do, one line per request.
std::vector<std::string> ShellLog() {
    std::vector<std::string> lines;
    // Reads shell.log under the host root. If the file does not exist yet, the stream fails and
    // the result is empty.
    std::ifstream in(platform::HostRoot() / "shell.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(VirtualWindowsTest, ShellOpenModesAndUnknownMode) {
    const auto script = windows.Scratch() + "x.bat";
    windows.WriteFileBytes(script, "@echo off\r\n");
    // Modes 4 and -1 are outside the lm constants and are dropped before the shell is called, as
    // the empty log shows.
    ShellOpen(script, 4);
    ShellOpen(script, -1);
    EXPECT_TRUE(ShellLog().empty());
    ShellOpen(script, lmHidden);
    ShellOpen(script, lmNormal);
    ShellOpen(script, lmMaximized);
    ShellOpen(script, lmMinimized);
    const auto log = ShellLog();
    ASSERT_EQ(log.size(), 4u);
    // Fields are tab-separated: the call, a second field, the verb, the file, empty parameters and
    // folder, and last the show command; lmHidden sends 0.
    EXPECT_EQ(log[0], "ShellExecute\t42\topen\t" + script + "\t\t\t0");
    // lmNormal gives 1, lmMaximized gives 3 and lmMinimized gives 2, which are the Win32 SW_
    // values for normal, maximized and minimized.
    EXPECT_EQ(log[1].substr(log[1].rfind('\t')), "\t1");
    EXPECT_EQ(log[2].substr(log[2].rfind('\t')), "\t3");
    EXPECT_EQ(log[3].substr(log[3].rfind('\t')), "\t2");
}

TEST_F(VirtualWindowsTest, RunAndWaitRefusesWhatItCannotStart) {
    const auto program = windows.Scratch() + "tool.exe";
    windows.WriteFileBytes(program, "MZ");
    // A program that starts gives 0 here, and one that cannot be started gives -1.
    EXPECT_EQ(RunAndWait(program + " /q", platform::kSwShow), 0);
    EXPECT_EQ(RunAndWait(windows.Scratch() + "none.exe", platform::kSwShow), -1);

    // Pads with 'a' to exactly kCommandLineMax characters: the program path, one space, then
    // kCommandLineMax minus the path length minus 1 letters.
    auto longest = program + " " + std::string(kCommandLineMax - program.size() - 1, 'a');
    ASSERT_EQ(longest.size(), kCommandLineMax);
    EXPECT_EQ(RunAndWait(longest, platform::kSwShow), 0);
    // One character more no longer fits and gives -1 without starting anything.
    EXPECT_EQ(RunAndWait(longest + "a", platform::kSwShow), -1);

    const auto log = ShellLog();
    // Three lines: the /q run, the failed attempt on none.exe (which is still logged) and the
    // longest line. The over-long line does not appear.
    ASSERT_EQ(log.size(), 3u) << "a command line too long for the buffer is never started";
    EXPECT_EQ(log[0], "CreateProcess\tstarted\t5\twait\t" + program + " /q");
    EXPECT_EQ(log[2], "CreateProcess\tstarted\t5\twait\t" + longest);
}

// LaunchFile hands its strings over whole: a working folder deep below the drive and long
// parameters reach the shell unchanged. Only a file or folder name longer than the platform
// takes (MAX_PATH) is refused, with "file not found", and never reaches the shell.
TEST_F(VirtualWindowsTest, LaunchFilePassesWholeStringsUpToThePlatformLimit) {
    const auto program = windows.Scratch() + "app.exe";
    windows.WriteFileBytes(program, "MZ");
    // Success is a value above 32, as with ShellExecute, and the missing program gives 32 or less.
    EXPECT_GT(LaunchFile(program, "", "", platform::kSwShow), 32);
    EXPECT_LE(LaunchFile(windows.Scratch() + "none.exe", "", "", platform::kSwShow), 32);

    // Adds 12-character "Deep folder\" steps until the path has at least 200 characters.
    std::string deep = windows.Scratch();
    while (deep.size() < 200) deep += "Deep folder\\";
    windows.CreateDirectories(deep);
    // 9 + 300 = 309 characters of parameters.
    const std::string params = "/install " + std::string(300, 'p');
    EXPECT_GT(LaunchFile(program, params, deep, platform::kSwShow), 32);
    const auto log = ShellLog();
    ASSERT_EQ(log.size(), 3u);
    // Index 2 because the two launches above were also logged. The verb field is empty here, and
    // the parameters and folder arrive unchanged.
    EXPECT_EQ(log[2], "ShellExecute\t42\t\t" + program + "\t" + params + "\t" + deep + "\t5");

    // "C:\" is three characters, so the name is 3 + kLaunchPathMax - 2 = kLaunchPathMax + 1
    // characters long.
    const std::string tooLong = "C:\\" + std::string(kLaunchPathMax - 2, 'p');  // MAX_PATH characters
    // The name is refused with kLaunchRefused both as working folder and as file.
    EXPECT_EQ(LaunchFile(program, "", tooLong, platform::kSwShow), kLaunchRefused);
    EXPECT_EQ(LaunchFile(tooLong, "", "", platform::kSwShow), kLaunchRefused);
    EXPECT_EQ(ShellLog().size(), 3u) << "refused launches reach the shell";
}
#endif

}  // namespace
}  // namespace tarnwick::utilities
