// Shortcut files, the system image list, starting programs and the system services.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Exceptions.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace tarnwick::platform {
namespace {

using test::VirtualWindowsTest;
using namespace std::chrono_literals;

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

TEST_F(VirtualWindowsTest, ShellLinkIsAShellLinkFile) {
    const std::string s = windows.Scratch();
    ASSERT_TRUE(Files().CreateDirectory(s + "App"));
    windows.WriteFileBytes(s + "App\\program.exe", "MZ");
    windows.WriteFileBytes(s + "App\\Program.lnk", "old contents to be replaced");

    ShellLink link;
    link.Target = s + "App\\program.exe";
    link.WorkingDirectory = s + "App\\";
    link.IconFile = s + "App\\program.exe";
    ASSERT_TRUE(ShellServices().SaveShellLink(s + "App\\Program.lnk", link));

    const auto bytes = windows.ReadFileBytes(s + "App\\Program.lnk");
    ASSERT_GE(bytes.size(), 80u);
    EXPECT_EQ(Le32(bytes, 0), 0x4Cu);
    const std::vector<uint8_t> clsid = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 20), clsid);
    const uint32_t flags = Le32(bytes, 20);
    EXPECT_TRUE(flags & 0x10) << "has a working directory";
    EXPECT_TRUE(flags & 0x40) << "has an icon location";
    EXPECT_TRUE(flags & 0x03) << "has a target (ID list or link info)";

    EXPECT_FALSE(ShellServices().SaveShellLink(s + "NoFolder\\x.lnk", link));
    EXPECT_FALSE(windows.Exists(s + "NoFolder"));
}

TEST_F(VirtualWindowsTest, SysIconIndexKnowsExistingPaths) {
    const std::string s = windows.Scratch();
    windows.WriteFileBytes(s + "readme.txt", "r");
    EXPECT_GE(ShellServices().SysIconIndex(s + "readme.txt"), 0);
    EXPECT_GE(ShellServices().SysIconIndex(s.substr(0, s.size() - 1)), 0);
    EXPECT_NE(ShellServices().SysIconIndex(s + "readme.txt"), ShellServices().SysIconIndex(s.substr(0, s.size() - 1)));
}

TEST_F(VirtualWindowsTest, StartingMissingProgramsFails) {
    EXPECT_FALSE(ShellServices().RunProcess(windows.Scratch() + "missing.exe", kSwHide, true));
    EXPECT_FALSE(ShellServices().RunProcess("", kSwHide, true));
    EXPECT_LE(ShellServices().ShellExecute("open", windows.Scratch() + "missing.bat", "", "", kSwHide), 32);
}

TEST_F(VirtualWindowsTest, StartingAProgram) {
    const std::string cmd = Files().GetWindowsDirectory() + "\\System32\\cmd.exe";
    // The host only checks that the program exists; it never runs anything.
    if (!windows.Exists(cmd)) windows.WriteFileBytes(cmd, "MZ");
    EXPECT_TRUE(ShellServices().RunProcess("\"" + cmd + "\" /c exit 3", kSwHide, true));

    const std::string batch = windows.Scratch() + "quiet.bat";
    windows.WriteFileBytes(batch, "@echo ran> ran.txt\r\n");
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
    const std::string huge(40000, 'h');
    EXPECT_EQ(Profiles().ReadString("", "", "", ""), "");
    EXPECT_EQ(Profiles().ReadString(windows.Scratch() + "x.ini", "", "", "d"), "d");
    EXPECT_TRUE(Profiles().ReadSectionKeys("", "").empty());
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
    EXPECT_LE(ShellServices().ShellExecute("", "", "", "", kSwHide), 32);

    windows.CreateDirectories(windows.Scratch() + "one\\two\\three");
    EXPECT_TRUE(windows.Exists(windows.Scratch() + "one\\two\\three"));
}

TEST(SystemServices, ClockAndPrivileges) {
    const LocalTime now = Sys().Now();
    EXPECT_GE(now.Year, 2020);
    EXPECT_TRUE(now.Month >= 1 && now.Month <= 12);
    EXPECT_TRUE(now.Day >= 1 && now.Day <= 31);
    EXPECT_TRUE(now.Hour >= 0 && now.Hour <= 23);
    Sys().YieldProcessor();
    EXPECT_TRUE(Sys().SetPrivilege("SeShutdownPrivilege", true));
    EXPECT_TRUE(Sys().SetPrivilege("SeShutdownPrivilege", false));
    EXPECT_FALSE(Sys().SetPrivilege("SeNoSuchPrivilege", true));
}

}  // namespace
}  // namespace tarnwick::platform
