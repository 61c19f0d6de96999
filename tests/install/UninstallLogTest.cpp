/*
 * Checks UninstallLog on the virtual Windows. Folder, file, registry and title entries become keys
 * in their own sections of uninstaller.cfg. Repeats that differ only in case collapse to the first
 * spelling, and lines already in a found log are kept. Reads return entries in write order, and a
 * missing log reads as empty. A refused write names the log file, and sections larger than the
 * limited key buffer are still read whole. The file also checks SplitRootedKey and RootKeyName,
 * and that each registry root keeps its own keys.
 */
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

#include "install/RegistryRoot.h"
#include "install/UninstallLog.h"
#include "platform/Exceptions.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace tarnwick::install {
namespace {

using platform::RootKey;
using test::VirtualWindowsTest;

TEST_F(VirtualWindowsTest, LogLinesStandInFirstWriteOrderOnceEach) {
    // InDirectory only names the file; it creates nothing, so the folder is made on the next line
    // before any write.
    const auto log = UninstallLog::InDirectory(windows.Scratch() + "Viewer");
    EXPECT_EQ(log.File(), windows.Scratch() + "Viewer\\uninstaller.cfg") << "the folder gets its backslash";
    windows.CreateDirectories(windows.Scratch() + "Viewer\\");

    log.WriteFolder("C:\\Program Files\\Viewer\\Data\\");
    log.WriteFile("C:\\Program Files\\Viewer\\*.*");
    log.WriteFile("C:\\Program Files\\Viewer\\Data\\*.*");
    // This matches the first line case-insensitively, so the log keeps "C:\\Program
    // Files\\Viewer\\*.*" as first written.
    log.WriteFile("c:\\program files\\viewer\\*.*");  // again, other case: stays one line
    log.WriteRegistry("HKEY_LOCAL_MACHINE\\Software\\Viewer\\Settings");
    log.WriteTitle("Viewer 1.0");

    // Windows writes no blank line between sections, the host backend one: both read alike.
    std::string text = windows.ReadFileText(log.File());
    // Each erase turns a doubled CRLF into one, and the search restarts from the beginning, so
    // longer runs of blank lines also collapse.
    for (size_t blank; (blank = text.find("\r\n\r\n")) != std::string::npos;) text.erase(blank, 2);
    // Sections appear in the order they were first written, and every entry is a key with an empty
    // value.
    EXPECT_EQ(text,
              "[Folder]\r\n"
              "C:\\Program Files\\Viewer\\Data\\=\r\n"
              "[Files]\r\n"
              "C:\\Program Files\\Viewer\\*.*=\r\n"
              "C:\\Program Files\\Viewer\\Data\\*.*=\r\n"
              "[Registry]\r\n"
              "HKEY_LOCAL_MACHINE\\Software\\Viewer\\Settings=\r\n"
              "[Name]\r\n"
              "Title=Viewer 1.0\r\n");
    EXPECT_EQ(log.Files(), (std::vector<std::string>{"C:\\Program Files\\Viewer\\*.*",
                                                     "C:\\Program Files\\Viewer\\Data\\*.*"}));
    EXPECT_EQ(log.Folders(), (std::vector<std::string>{"C:\\Program Files\\Viewer\\Data\\"}));
    EXPECT_EQ(log.RegistryKeys(), (std::vector<std::string>{"HKEY_LOCAL_MACHINE\\Software\\Viewer\\Settings"}));
    EXPECT_EQ(log.ReadTitle(), "Viewer 1.0");

    // Remove deletes the file; the second call shows that a missing log still counts as success.
    EXPECT_TRUE(log.Remove());
    EXPECT_FALSE(windows.Exists(log.File()));
    EXPECT_TRUE(log.Remove()) << "no log is no failure";
}

// A log that was there before this run wrote to it keeps what else it holds; once removed,
// the log and its copies write their own lines alone.
TEST_F(VirtualWindowsTest, LogFoundKeepsItsOtherLinesAndARemovedLogStartsAfresh) {
    // Constructed from the full file name rather than a directory.
    const UninstallLog log(windows.Scratch() + "uninstaller.cfg");
    windows.WriteFileBytes(log.File(), "; kept by hand\r\n[Files]\r\nC:\\a.txt=\r\n[Name]\r\nTitle=Old\r\n");
    log.WriteFile("C:\\b.txt");
    // Matches the found "C:\\a.txt" regardless of case, so Files still lists two names.
    log.WriteFile("c:\\A.TXT");
    EXPECT_EQ(log.Files(), (std::vector<std::string>{"C:\\a.txt", "C:\\b.txt"}));
    EXPECT_NE(windows.ReadFileText(log.File()).find("; kept by hand"), std::string::npos);
    // The found title is read back because nothing in this run rewrote it.
    EXPECT_EQ(log.ReadTitle(), "Old");

    ASSERT_TRUE(log.Remove());
    // The copy names the same file, so the writes of both objects land in one log. The last title
    // written, "Newer", wins, and the removed content, "C:\\a.txt", is gone.
    const UninstallLog copy = log;
    log.WriteFile("C:\\c.txt");
    copy.WriteFolder("C:\\d\\");
    log.WriteFile("C:\\e.txt");
    copy.WriteTitle("New");
    log.WriteTitle("Newer");
    EXPECT_EQ(log.Files(), (std::vector<std::string>{"C:\\c.txt", "C:\\e.txt"}));
    EXPECT_EQ(copy.Folders(), (std::vector<std::string>{"C:\\d\\"}));
    EXPECT_EQ(log.ReadTitle(), "Newer");
    EXPECT_EQ(windows.ReadFileText(log.File()).find("C:\\a.txt"), std::string::npos);
}

TEST_F(VirtualWindowsTest, MissingLogReadsEmpty) {
    // The folder does not exist, yet reads give empty results instead of throwing.
    const UninstallLog missing(windows.Scratch() + "none\\uninstaller.cfg");
    EXPECT_EQ(missing.ReadTitle(), "");
    EXPECT_TRUE(missing.Files().empty());

    const UninstallLog untitled(windows.Scratch() + "uninstaller.cfg");
    untitled.WriteFile("C:\\x.txt");
    EXPECT_EQ(untitled.ReadTitle(), "") << "a log without its Name section has no title";
    EXPECT_TRUE(untitled.Folders().empty());
}

TEST_F(VirtualWindowsTest, RefusedLogWriteNamesTheLogFile) {
    // The installation directory does not exist yet.
    const auto log = UninstallLog::InDirectory(windows.Scratch() + "Missing\\");
    // FAIL is a fatal assertion and returns at once; reaching the catch means the write was
    // refused with an EOSError.
    try {
        log.WriteFile("C:\\WINDOWS\\System\\A.DLL");
        FAIL() << "the write into a missing folder must be refused";
    } catch (const EOSError& error) {
        EXPECT_NE(error.Message().find(log.File()), std::string::npos) << error.Message();
    }
}

// A large installation logs far more names than the profile functions' 16384-byte key
// buffer holds; the uninstaller must still see every one of them.
TEST_F(VirtualWindowsTest, EveryKeyOfALargeSectionIsRead) {
    // Each key is 63 characters, for example "C:\\Program Files\\A Rather Long Vendor
    // Name\\Product\\file0000.dat". With its terminating NUL that is 64 bytes, so 600 keys need
    // 38400 bytes, more than twice the limited buffer.
    const UninstallLog log(windows.Scratch() + "uninstaller.cfg");
    std::string text = "[Files]\r\n";
    std::vector<std::string> expected;
    for (int i = 0; i < 600; ++i) {
        char name[80];
        std::snprintf(name, sizeof name, "C:\\Program Files\\A Rather Long Vendor Name\\Product\\file%04d.dat", i);
        text += std::string(name) + "=\r\n";
        expected.emplace_back(name);
    }
    text += "[Name]\r\nTitle=Big\r\n";
    windows.WriteFileBytes(log.File(), text);
    const auto limited = platform::Profiles().ReadSectionKeys(log.File(), "Files");
    // This guards the fixture itself: if the limited read returned everything, the test would
    // prove nothing about Files.
    ASSERT_LT(limited.size(), expected.size()) << "the fixture must outgrow the limited buffer";
    EXPECT_EQ(log.Files(), expected);
    EXPECT_EQ(platform::Profiles().ReadAllSectionKeys(log.File(), "Files"), expected);
    EXPECT_EQ(log.ReadTitle(), "Big");
}

TEST(RegistryRoot, RootNamesMapToTheirOwnRoots) {
    struct Case {
        const char* name;
        std::optional<RootKey> root;
        const char* path;
    };
    const Case cases[] = {
        {"HKEY_LOCAL_MACHINE\\Software\\Vendor", RootKey::LocalMachine, "Software\\Vendor"},
        {"HKEY_CURRENT_USER\\Software\\Vendor\\Sub", RootKey::CurrentUser, "Software\\Vendor\\Sub"},
        {"HKEY_CLASSES_ROOT\\.txt", RootKey::ClassesRoot, ".txt"},
        {"HKEY_USERS\\.DEFAULT\\Software", RootKey::Users, ".DEFAULT\\Software"},
        {"HKEY_CURRENT_CONFIG\\Software\\Fonts", RootKey::CurrentConfig, "Software\\Fonts"},
        {"hkey_local_machine\\Software", RootKey::LocalMachine, "Software"},
        {"HKEY_LOCAL_MACHINE", RootKey::LocalMachine, ""},
        {"HKEY_LOCAL_MACHINE\\\\Software\\", RootKey::LocalMachine, "Software"},
        {"HKEY_LOCAL_MACHINEX\\Software", std::nullopt, ""},
        {"HKLM\\Software", std::nullopt, ""},
        {"Software\\Vendor", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"\\Software", std::nullopt, ""},
    };
    // Shown by the cases: the root name matches in any case; a bare root gives an empty path;
    // doubled and trailing separators are dropped; prefixes, abbreviations, missing roots and a
    // leading backslash give no result.
    for (const auto& c : cases) {
        const auto got = SplitRootedKey(c.name);
        // The presence check is fatal, so got is never dereferenced when empty.
        ASSERT_EQ(got.has_value(), c.root.has_value()) << c.name;
        if (!got) continue;
        EXPECT_EQ(got->Root, *c.root) << c.name;
        EXPECT_EQ(got->Path, c.path) << c.name;
    }
    EXPECT_EQ(RootKeyName(RootKey::ClassesRoot), "HKEY_CLASSES_ROOT");
    EXPECT_EQ(RootKeyName(RootKey::CurrentConfig), "HKEY_CURRENT_CONFIG");
}

TEST_F(VirtualWindowsTest, EveryRootKeyHoldsItsOwnKeys) {
    struct Place {
        RootKey root;
        const char* path;
    };
    const Place places[] = {{RootKey::LocalMachine, "Software\\TarnwickRootTest"},
                            {RootKey::CurrentUser, "Software\\TarnwickRootTest"},
                            {RootKey::ClassesRoot, ".tarnwickroottest"},
                            {RootKey::Users, ".DEFAULT\\Software\\TarnwickRootTest"},
                            {RootKey::CurrentConfig, "Software\\TarnwickRootTest"}};
    // Deleting first keeps values from an earlier run from passing the read-back.
    for (const auto& p : places) platform::Reg().DeleteKey(p.root, p.path);
    int n = 0;
    for (const auto& p : places) {
        auto key = platform::Reg().OpenKey(p.root, p.path, true);
        ASSERT_NE(key, nullptr) << RootKeyName(p.root);
        // Each root gets a different number, so if two roots shared storage one of them would read
        // back the other's value.
        key->WriteString("Which", std::to_string(n++));
    }
#ifndef _WIN32
    // The virtual registry stores each root under its own name.
    std::ifstream file(windows.Root() / "registry.reg", std::ios::binary);
    // The extra parentheses around the first argument make this a variable holding the whole file,
    // not a function declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const auto& p : places)
        EXPECT_NE(text.find("[" + RootKeyName(p.root) + "\\" + p.path + "]"), std::string::npos) << text;
#endif
    n = 0;
    for (const auto& p : places) {
        // Opened without creating, so a key missing from its root gives null and stops the loop.
        auto key = platform::Reg().OpenKey(p.root, p.path, false);
        ASSERT_NE(key, nullptr) << RootKeyName(p.root);
        EXPECT_EQ(key->ReadString("Which"), std::to_string(n++)) << RootKeyName(p.root);
    }
    // HKEY_CLASSES_ROOT keys do not land below HKEY_CURRENT_USER.
    EXPECT_FALSE(platform::Reg().KeyExists(RootKey::CurrentUser, ".tarnwickroottest"));
    // DeleteKey returning true confirms that every key existed under its own root at cleanup.
    for (const auto& p : places) EXPECT_TRUE(platform::Reg().DeleteKey(p.root, p.path));
}

}  // namespace
}  // namespace tarnwick::install
