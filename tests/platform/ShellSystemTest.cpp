// Shortcut files, the system image list, starting programs and the system services.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/Exceptions.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace tarnwick::platform {
namespace {

using test::VirtualWindowsTest;
using namespace std::chrono_literals;

// Reads four bytes at offset at as a little-endian 32-bit number. The bytes are promoted to int,
// so the top byte is cast first: a byte of 0x80 or more shifted by 24 would not fit in int.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

TEST_F(VirtualWindowsTest, ShellLinkIsAShellLinkFile) {
    const std::string s = windows.Scratch();
    ASSERT_TRUE(Files().CreateDirectory(s + "App"));
    windows.WriteFileBytes(s + "App\\program.exe", "MZ");
    // An existing file at the shortcut's path must be replaced by the save.
    windows.WriteFileBytes(s + "App\\Program.lnk", "old contents to be replaced");

    ShellLink link;
    link.Target = s + "App\\program.exe";
    link.WorkingDirectory = s + "App\\";
    link.IconFile = s + "App\\program.exe";
    ASSERT_TRUE(ShellServices().SaveShellLink(s + "App\\Program.lnk", link));

    const auto bytes = windows.ReadFileBytes(s + "App\\Program.lnk");
    // A file shorter than this fails here, before any header field is read.
    ASSERT_GE(bytes.size(), 80u);
    // The first header word and the 16 bytes after it are compared with fixed values.
    EXPECT_EQ(Le32(bytes, 0), 0x4Cu);
    const std::vector<uint8_t> clsid = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 20), clsid);
    // These are the flag bits the save must set for the fields given: working directory, icon
    // location, and at least one of the two target forms.
    const uint32_t flags = Le32(bytes, 20);
    EXPECT_TRUE(flags & 0x10) << "has a working directory";
    EXPECT_TRUE(flags & 0x40) << "has an icon location";
    EXPECT_TRUE(flags & 0x03) << "has a target (ID list or link info)";

    // Saving into a folder that does not exist fails, and the folder is not created.
    EXPECT_FALSE(ShellServices().SaveShellLink(s + "NoFolder\\x.lnk", link));
    EXPECT_FALSE(windows.Exists(s + "NoFolder"));
}

// What a shortcut file records, read back from its bytes: the header's flags and icon
// index, and the local base path of its LinkInfo.
struct LinkView {
    // Flags and IconIndex stay 0 and BasePath stays empty when the bytes are too short to read.
    uint32_t Flags = 0;
    uint32_t IconIndex = 0;
    std::string BasePath;
};

// Returns an empty view for fewer than 76 bytes. After offset 76, an ID list, when flagged, is
// skipped by its two-byte length plus that many bytes. When LinkInfo follows, the 32-bit number at
// its offset 16 says where the base path starts, counted from the start of LinkInfo. The path is
// read up to a zero byte or the end of the data. For example, LinkInfo at 76 with 28 stored at 92
// puts the path at 104.
LinkView ReadLink(const std::vector<uint8_t>& bytes) {
    LinkView view;
    if (bytes.size() < 76) return view;
    view.Flags = Le32(bytes, 20);
    view.IconIndex = Le32(bytes, 56);
    size_t at = 76;
    if ((view.Flags & 0x01) && at + 2 <= bytes.size()) at += 2 + (bytes[at] | bytes[at + 1] << 8);  // ID list
    if ((view.Flags & 0x02) && at + 28 <= bytes.size()) {
        const size_t base = at + Le32(bytes, at + 16);
        for (size_t i = base; i < bytes.size() && bytes[i]; ++i) view.BasePath += static_cast<char>(bytes[i]);
    }
    return view;
}

// This is the same ASCII-only capitalisation as in the registry tests; it compares paths without
// regard to case.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

// A program that starts and ends at once: on Windows a copy of the command interpreter,
// run with "/c exit 0"; the host backend runs nothing and only looks for the file.
void PlaceProgram(test::VirtualWindows& windows, const std::string& path) {
#ifdef _WIN32
    windows.WriteFileBytes(path, windows.ReadFileBytes(Files().GetWindowsDirectory() + "\\System32\\cmd.exe"));
#else
    windows.WriteFileBytes(path, "MZ");
#endif
}

TEST_F(VirtualWindowsTest, ShellLinkKeepsTheTargetAsAFullPath) {
    const std::string s = windows.Scratch();
    ASSERT_TRUE(Files().CreateDirectory(s + "App"));
    windows.WriteFileBytes(s + "App\\prog.exe", "MZ");
    // The current directory is set so that the bare "prog.exe" below resolves to the file in App.
    ASSERT_TRUE(Files().SetCurrentDirectory(s + "App"));
    const std::string link = s + "Prog.lnk";
    // Forward slashes, dot segments and a bare name must all be stored as the same full path with
    // backslashes. The comparison ignores case.
    for (const std::string& target : {s + "App\\prog.exe", s + "App/prog.exe", s + "App\\..\\App\\.\\prog.exe", std::string("prog.exe")}) {
        ShellLink shortcut;
        shortcut.Target = target;
        ASSERT_TRUE(ShellServices().SaveShellLink(link, shortcut)) << target;
        EXPECT_EQ(Upper(ReadLink(windows.ReadFileBytes(link)).BasePath), Upper(s + "App\\prog.exe")) << target;
    }

    // An icon index without an icon file is not kept.
    ShellLink noIcon;
    noIcon.Target = s + "App\\prog.exe";
    noIcon.IconIndex = 5;
    ASSERT_TRUE(ShellServices().SaveShellLink(link, noIcon));
    const LinkView view = ReadLink(windows.ReadFileBytes(link));
    // Neither the icon flag nor the index is written.
    EXPECT_EQ(view.Flags & 0x40, 0u);
    EXPECT_EQ(view.IconIndex, 0u);

    // A read-only or hidden shortcut file is not overwritten.
    const auto before = windows.ReadFileBytes(link);
    ShellLink other;
    other.Target = s + "App";
    // For each attribute the save fails, and the file's bytes stay as they were before.
    for (const uint32_t kind : {faReadOnly, faHidden}) {
        ASSERT_TRUE(Files().SetAttributes(link, kind));
        EXPECT_FALSE(ShellServices().SaveShellLink(link, other)) << kind;
        EXPECT_EQ(windows.ReadFileBytes(link), before) << kind;
    }
    // Attributes are set back to normal at the end.
    Files().SetAttributes(link, faNormal);
}

TEST_F(VirtualWindowsTest, AProgramPathWithBlanksStartsWithoutQuotes) {
    const std::string s = windows.Scratch();
    ASSERT_TRUE(Files().CreateDirectory(s + "My App"));
    PlaceProgram(windows, s + "My App\\tool.exe");
    // The blank-separated beginnings are tried in turn: "...\My", then "...\My App\tool.exe".
    EXPECT_TRUE(ShellServices().RunProcess(s + "My App\\tool.exe /c exit 0", kSwHide, true));
    EXPECT_TRUE(ShellServices().RunProcess(s + "My App\\tool /c exit 0", kSwHide, true)) << "\".exe\" is implied";
    // A missing program fails once every beginning has been tried.
    EXPECT_FALSE(ShellServices().RunProcess(s + "My App\\none.exe /c exit 0", kSwHide, true));
}

TEST_F(VirtualWindowsTest, ShellExecuteAnswersAsTheShellDoes) {
    const std::string s = windows.Scratch();
    windows.WriteFileBytes(s + "data.twkunknown", "d");
    // Codes of 32 and below are errors: 31 when the file exists but no program is set for its
    // type, and 2 when the file is missing.
    EXPECT_EQ(ShellServices().ShellExecute("open", s + "data.twkunknown", "", "", kSwHide), 31)
        << "no program for the type (SE_ERR_NOASSOC)";
    EXPECT_EQ(ShellServices().ShellExecute("open", s + "missing.twkunknown", "", "", kSwHide), 2);
    PlaceProgram(windows, s + "tool.exe");
    // A result above 32 means the program was started.
    EXPECT_GT(ShellServices().ShellExecute("open", "tool", "/c exit 0", s, kSwHide), 32)
        << "a program named without extension in the folder given";
#ifdef _WIN32
    // ShellExecute does not wait: give the program time to end before the folder goes.
    std::this_thread::sleep_for(1s);
#endif
}

TEST_F(VirtualWindowsTest, SysIconIndexKnowsExistingPaths) {
    const std::string s = windows.Scratch();
    windows.WriteFileBytes(s + "readme.txt", "r");
    EXPECT_GE(ShellServices().SysIconIndex(s + "readme.txt"), 0);
    // s without its last character is the scratch folder without its trailing backslash. A folder
    // also gets an index, and it must differ from the text file's index.
    EXPECT_GE(ShellServices().SysIconIndex(s.substr(0, s.size() - 1)), 0);
    EXPECT_NE(ShellServices().SysIconIndex(s + "readme.txt"), ShellServices().SysIconIndex(s.substr(0, s.size() - 1)));
}

TEST_F(VirtualWindowsTest, StartingMissingProgramsFails) {
    EXPECT_FALSE(ShellServices().RunProcess(windows.Scratch() + "missing.exe", kSwHide, true));
    // An empty command line fails.
    EXPECT_FALSE(ShellServices().RunProcess("", kSwHide, true));
    EXPECT_LE(ShellServices().ShellExecute("open", windows.Scratch() + "missing.bat", "", "", kSwHide), 32);
}

TEST_F(VirtualWindowsTest, StartingAProgram) {
    const std::string cmd = Files().GetWindowsDirectory() + "\\System32\\cmd.exe";
    // The host only checks that the program exists; it never runs anything.
    if (!windows.Exists(cmd)) windows.WriteFileBytes(cmd, "MZ");
    // A quoted program path is taken as one path, and the exit code 3 does not make the call fail.
    EXPECT_TRUE(ShellServices().RunProcess("\"" + cmd + "\" /c exit 3", kSwHide, true));

    const std::string batch = windows.Scratch() + "quiet.bat";
    windows.WriteFileBytes(batch, "@echo ran> ran.txt\r\n");
    // The working directory passed is the scratch folder, which is where ran.txt is expected.
    EXPECT_GT(ShellServices().ShellExecute("open", batch, "", windows.Scratch(), kSwHide), 32);
#ifdef _WIN32
    // ShellExecute does not wait: the script shows it ran by its file (and ends before the
    // test removes the folder).
    for (int i = 0; i < 200 && !windows.Exists(windows.Scratch() + "ran.txt"); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(windows.Exists(windows.Scratch() + "ran.txt"));
    std::this_thread::sleep_for(500ms);
#endif
}

TEST_F(VirtualWindowsTest, EmptyAndOverlongArgumentsAreHandled) {
    // Every call below gets an argument built from this oversized text and must end in its usual
    // failure result or exception.
    const std::string huge(40000, 'h');
    EXPECT_EQ(Profiles().ReadString("", "", "", ""), "");
    EXPECT_EQ(Profiles().ReadString(windows.Scratch() + "x.ini", "", "", "d"), "d");
    EXPECT_TRUE(Profiles().ReadSectionKeys("", "").empty());
    // Writes differ from reads here: an empty or overlong file name throws EOSError instead of
    // returning a result.
    EXPECT_THROW(Profiles().WriteString("", "S", "K", "V"), EOSError);
    EXPECT_THROW(Profiles().WriteString(windows.Scratch() + huge + ".ini", "S", "K", "V"), EOSError);

    EXPECT_EQ(Reg().OpenKey(RootKey::CurrentUser, huge, false), nullptr);
    EXPECT_FALSE(Reg().KeyExists(RootKey::CurrentUser, huge));
    EXPECT_FALSE(Reg().DeleteKey(RootKey::CurrentUser, "")) << "a root key is never deleted";

    ShellLink link;
    EXPECT_FALSE(ShellServices().SaveShellLink("", link));
    EXPECT_FALSE(ShellServices().SaveShellLink(windows.Scratch() + huge + ".lnk", link));
    EXPECT_EQ(ShellServices().SysIconIndex(windows.Scratch() + huge), -1);
    EXPECT_FALSE(ShellServices().RunProcess(huge, kSwHide, true));
    // A result of 32 or below is ShellExecute's failure range.
    EXPECT_LE(ShellServices().ShellExecute("", "", "", "", kSwHide), 32);

    // CreateDirectories makes all three levels in one call.
    windows.CreateDirectories(windows.Scratch() + "one\\two\\three");
    EXPECT_TRUE(windows.Exists(windows.Scratch() + "one\\two\\three"));
}

// The command interpreter reads batch files in the OEM code page (437 on an English
// Windows): the text is converted, and a character it lacks is refused, never replaced.
TEST(SystemServices, AnsiTextInTheOemCodePage) {
    // Text made only of ASCII characters comes back unchanged.
    EXPECT_EQ(Sys().AnsiToOem("cd \"PROGRA~1\" & 100%%"), std::optional<std::string>("cd \"PROGRA~1\" & 100%%"));
    EXPECT_EQ(Sys().AnsiToOem("Caf\xE9 \xC4rger"), std::optional<std::string>("Caf\x82 \x8Erger"));
    EXPECT_EQ(Sys().AnsiToOem("5 \x80"), std::nullopt) << "the euro sign has no form in code page 437";
}

TEST(SystemServices, ClockAndPrivileges) {
    const LocalTime now = Sys().Now();
    EXPECT_GE(now.Year, 2020);
    EXPECT_TRUE(now.Month >= 1 && now.Month <= 12);
    EXPECT_TRUE(now.Day >= 1 && now.Day <= 31);
    EXPECT_TRUE(now.Hour >= 0 && now.Hour <= 23);
    // YieldProcessor is only called here; no result is checked.
    Sys().YieldProcessor();
    // Enabling and then disabling a known privilege both succeed, while an unknown privilege name
    // fails.
    EXPECT_TRUE(Sys().SetPrivilege("SeShutdownPrivilege", true));
    EXPECT_TRUE(Sys().SetPrivilege("SeShutdownPrivilege", false));
    EXPECT_FALSE(Sys().SetPrivilege("SeNoSuchPrivilege", true));
}

}  // namespace
}  // namespace tarnwick::platform
