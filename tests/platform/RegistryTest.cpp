// The registry: what the system relies on from keys and string values.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace tarnwick::platform {
namespace {

// Each test works below its own key of HKEY_CURRENT_USER\Software and removes it.
class RegistryTest : public test::VirtualWindowsTest {
protected:
    // The key's name adds part of the fixture's address. The constructor deletes any key of that
    // name first, so a leftover from an earlier run cannot affect the test, and the destructor
    // removes it again.
    RegistryTest() : base_("Software\\TarnwickPlatformTest" + std::to_string(reinterpret_cast<uintptr_t>(this) % 100000)) {
        Reg().DeleteKey(RootKey::CurrentUser, base_);
    }
    ~RegistryTest() override { Reg().DeleteKey(RootKey::CurrentUser, base_); }
    const std::string base_;
};

TEST_F(RegistryTest, OpenCreatesParentsOnlyWhenAsked) {
    // Without create, a missing path gives nullptr and nothing is made, not even the first level.
    EXPECT_EQ(Reg().OpenKey(RootKey::CurrentUser, base_ + "\\A\\B", false), nullptr);
    EXPECT_FALSE(Reg().KeyExists(RootKey::CurrentUser, base_));

    // With create, every missing level is made, and a leading backslash is accepted. The checks
    // that follow show that names match in any case and that the key exists only under the current
    // user root.
    EXPECT_NE(Reg().OpenKey(RootKey::CurrentUser, "\\" + base_ + "\\A\\B", true), nullptr);
    EXPECT_TRUE(Reg().KeyExists(RootKey::CurrentUser, base_));
    EXPECT_TRUE(Reg().KeyExists(RootKey::CurrentUser, base_ + "\\a"));
    EXPECT_TRUE(Reg().KeyExists(RootKey::CurrentUser, "\\" + base_ + "\\A\\b"));
    EXPECT_FALSE(Reg().KeyExists(RootKey::LocalMachine, base_ + "\\A"));
    EXPECT_NE(Reg().OpenKey(RootKey::CurrentUser, base_ + "\\a\\b", false), nullptr);
    EXPECT_NE(Reg().OpenKey(RootKey::CurrentUser, base_ + "\\A\\", false), nullptr) << "a trailing backslash";
    EXPECT_TRUE(Reg().KeyExists(RootKey::LocalMachine, "Software"));
    // A name over the limit gives nullptr even with create, rather than an exception.
    EXPECT_EQ(Reg().OpenKey(RootKey::CurrentUser, base_ + "\\" + std::string(300, 'k'), true), nullptr)
        << "key names are at most 255 characters";
}

TEST_F(RegistryTest, StringValues) {
    auto key = Reg().OpenKey(RootKey::CurrentUser, base_ + "\\Values", true);
    ASSERT_NE(key, nullptr);
    // The value holds backslashes, quotes, "=" and brackets, and all of them must come back
    // unchanged.
    const std::string awkward = "C:\\Program Files\\\"quoted\"\\=[x]";
    key->WriteString("Path", awkward);
    // The empty name stands for the key's default value.
    key->WriteString("", "default value");
    key->WriteString("Empty", "");
    // All 5000 characters are stored and read back whole, with no length cap.
    key->WriteString("Long", std::string(5000, 'L'));

    // A second handle, opened without create and spelled in another case, reads what the first one
    // wrote.
    auto again = Reg().OpenKey(RootKey::CurrentUser, base_ + "\\VALUES", false);
    ASSERT_NE(again, nullptr);
    // Value names also match in any case.
    EXPECT_EQ(again->ReadString("path"), awkward);
    EXPECT_EQ(again->ReadString(""), "default value");
    // An empty value exists, but a missing value also reads as "". Only ValueExists tells the two
    // apart.
    EXPECT_EQ(again->ReadString("Empty"), "");
    EXPECT_TRUE(again->ValueExists("EMPTY"));
    EXPECT_EQ(again->ReadString("Long"), std::string(5000, 'L'));
    EXPECT_EQ(again->ReadString("Missing"), "");
    EXPECT_FALSE(again->ValueExists("Missing"));

    // A write through one handle is seen at once through the other, and PATH replaces Path instead
    // of adding a second value.
    again->WriteString("PATH", "replaced");
    EXPECT_EQ(key->ReadString("Path"), "replaced");
}

// The uninstall takes back one value it wrote into a key others use, and tells an empty key.
TEST_F(RegistryTest, ValuesAreListedAndDeletedOneByOne) {
    auto key = Reg().OpenKey(RootKey::CurrentUser, base_ + "\\Shared", true);
    ASSERT_NE(key, nullptr);
    // A fresh key has no value names.
    EXPECT_EQ(key->ValueNames(), std::vector<std::string>{});
    key->WriteString("Mine", "1");
    key->WriteString("Theirs", "2");
    key->WriteString("", "default");
    auto names = key->ValueNames();
    // The listing order is not checked, so the names are sorted first; the empty name of the
    // default value sorts first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"", "Mine", "Theirs"}));
    // Deleting ignores case and removes only the named value.
    EXPECT_TRUE(key->DeleteValue("MINE"));
    EXPECT_FALSE(key->ValueExists("Mine"));
    EXPECT_EQ(key->ReadString("Theirs"), "2");
    EXPECT_TRUE(key->DeleteValue("Missing")) << "a value that is not there is gone already";
    // The default value is deleted by its empty name, which leaves only Theirs.
    EXPECT_TRUE(key->DeleteValue(""));
    EXPECT_EQ(key->ValueNames(), std::vector<std::string>{"Theirs"});
}

// Numbers survive the round trip, including values above 2^31; a string, a missing value and
// a number read as a string are told apart.
TEST_F(RegistryTest, DwordValues) {
    auto key = Reg().OpenKey(RootKey::CurrentUser, base_ + "\\Numbers", true);
    ASSERT_NE(key, nullptr);
    key->WriteInteger("Size", 0);
    // 0xFEDCBA98 is above 2^31, so this checks that all 32 bits are kept unsigned.
    key->WriteInteger("Big", 0xFEDCBA98u);
    key->WriteString("Text", "12");
    auto again = Reg().OpenKey(RootKey::CurrentUser, base_ + "\\NUMBERS", false);
    ASSERT_NE(again, nullptr);
    // ReadInteger returns an optional: a stored 0 is a present value, while a missing value gives
    // nullopt.
    EXPECT_EQ(again->ReadInteger("size"), std::optional<uint32_t>(0));
    EXPECT_EQ(again->ReadInteger("Big"), std::optional<uint32_t>(0xFEDCBA98u));
    // A string that looks like a number is not converted.
    EXPECT_EQ(again->ReadInteger("Text"), std::nullopt);
    EXPECT_EQ(again->ReadInteger("Missing"), std::nullopt);
    // The value is written through the first handle and read through the second.
    key->WriteInteger("Size", 7);
    EXPECT_EQ(again->ReadInteger("Size"), std::optional<uint32_t>(7));
}

TEST_F(RegistryTest, ReadingAnotherTypeAsStringIsAnError) {
    auto key = Reg().OpenKey(RootKey::CurrentUser, base_, true);
    ASSERT_NE(key, nullptr);
    key->WriteInteger("Count", 16);
    try {
        // Count holds a number. Reading it as a string throws ERegistryException with this exact
        // message instead of returning text.
        key->ReadString("Count");
        ADD_FAILURE() << "no error";
    } catch (const ERegistryException& error) {
        EXPECT_EQ(error.Message(), "Invalid data type for 'Count'");
    }
}

TEST_F(RegistryTest, DeleteRemovesTheWholeTree) {
    // This builds a tree three levels deep and a sibling, Kept, with a value in every key. The
    // delete must therefore remove keys that hold both values and subkeys.
    for (const char* path : {"\\Tree\\One\\Deep", "\\Tree\\Two", "\\Kept"}) {
        auto key = Reg().OpenKey(RootKey::CurrentUser, base_ + path, true);
        ASSERT_NE(key, nullptr) << path;
        key->WriteString("v", path);
    }
    // The path is given as TREE: the delete ignores case and takes every level below.
    EXPECT_TRUE(Reg().DeleteKey(RootKey::CurrentUser, base_ + "\\TREE"));
    EXPECT_FALSE(Reg().KeyExists(RootKey::CurrentUser, base_ + "\\Tree"));
    EXPECT_FALSE(Reg().KeyExists(RootKey::CurrentUser, base_ + "\\Tree\\One\\Deep"));
    auto kept = Reg().OpenKey(RootKey::CurrentUser, base_ + "\\Kept", false);
    ASSERT_NE(kept, nullptr);
    // The sibling and its value are left as they were.
    EXPECT_EQ(kept->ReadString("v"), "\\Kept");
    EXPECT_TRUE(Reg().DeleteKey(RootKey::CurrentUser, base_ + "\\Tree")) << "a missing key is no error";
}

TEST_F(RegistryTest, SubKeyNamesListsDirectSubkeysOnce) {
    // The base key does not exist yet, so the result is an empty list, not an error.
    EXPECT_TRUE(Reg().SubKeyNames(RootKey::CurrentUser, base_).empty()) << "a missing key";
    Reg().OpenKey(RootKey::CurrentUser, base_ + "\\Alpha\\Deep\\Deeper", true);
    Reg().OpenKey(RootKey::CurrentUser, base_ + "\\Alpha\\Other", true);
    Reg().OpenKey(RootKey::CurrentUser, base_ + "\\Beta", true)->WriteString("v", "1");
    Reg().OpenKey(RootKey::CurrentUser, base_ + "Suffix", true);  // a sibling that begins alike
    // Only the direct children Alpha and Beta are listed. Deeper keys are not, and neither is the
    // sibling whose name merely starts with the base name. The order is not checked, hence the
    // sort.
    auto names = Reg().SubKeyNames(RootKey::CurrentUser, "\\" + base_);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(Reg().SubKeyNames(RootKey::CurrentUser, base_ + "\\alpha\\deep"), std::vector<std::string>{"Deeper"});
    EXPECT_TRUE(Reg().SubKeyNames(RootKey::CurrentUser, base_ + "\\Beta").empty());
    // The sibling lies outside base_, which the destructor removes, so the test deletes it here.
    Reg().DeleteKey(RootKey::CurrentUser, base_ + "Suffix");
}

TEST_F(RegistryTest, WritingToADeletedKeyIsRefused) {
    auto key = Reg().OpenKey(RootKey::CurrentUser, base_ + "\\Gone", true);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(Reg().DeleteKey(RootKey::CurrentUser, base_ + "\\Gone"));
    try {
        // The handle outlives its key. The write throws an ERegistryException whose message names
        // the value, and the deleted key is not made again.
        key->WriteString("Name", "x");
        ADD_FAILURE() << "no error";
    } catch (const ERegistryException& error) {
        EXPECT_NE(error.Message().find("Name"), std::string::npos) << error.Message();
    }
    EXPECT_FALSE(Reg().KeyExists(RootKey::CurrentUser, base_ + "\\Gone"));
}

// Capitalises only the ASCII letters a to z, which is enough to compare the paths below without
// regard to case.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

// A path counts as a folder when its attributes can be read and the directory bit is set.
// kInvalidAttributes marks a path whose attributes cannot be read.
bool IsFolder(const std::string& path) {
    const uint32_t attributes = Files().GetAttributes(path);
    return attributes != kInvalidAttributes && (attributes & faDirectory);
}

TEST_F(RegistryTest, WhatEveryWindowsHasAndProgramsRead) {
    auto version = Reg().OpenKey(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion", false);
    ASSERT_NE(version, nullptr);
    const std::string programFiles = version->ReadString("ProgramFilesDir");
    const std::string commonFiles = version->ReadString("CommonFilesDir");
    EXPECT_TRUE(IsFolder(programFiles)) << programFiles;
    EXPECT_TRUE(IsFolder(commonFiles)) << commonFiles;
    // rfind at position 0 returns 0 only when the text starts with the pattern. This checks that
    // CommonFilesDir lies inside ProgramFilesDir.
    EXPECT_EQ(Upper(commonFiles).rfind(Upper(programFiles) + "\\", 0), 0u) << commonFiles;
    EXPECT_TRUE(Reg().KeyExists(RootKey::LocalMachine, "\\Software\\Microsoft\\Windows\\currentversion\\uninstall"));

    auto shell = Reg().OpenKey(RootKey::CurrentUser, "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                               false);
    ASSERT_NE(shell, nullptr);
    std::map<std::string, std::string> folders;
    for (const char* name : {"Desktop", "Programs", "Start Menu", "Startup", "Fonts", "AppData"}) {
        folders[name] = shell->ReadString(name);
        // Characters 1 and 2 being ":\" checks for a path that starts with a drive letter.
        EXPECT_EQ(folders[name].substr(1, 2), ":\\") << name << ": " << folders[name];
        EXPECT_TRUE(IsFolder(folders[name])) << name << ": " << folders[name];
    }
    // The shell folders must nest as checked here, compared without regard to case.
    EXPECT_EQ(Upper(folders["Programs"]), Upper(folders["Start Menu"] + "\\Programs"));
    EXPECT_EQ(Upper(folders["Startup"]), Upper(folders["Programs"] + "\\Startup"));
    EXPECT_EQ(Upper(folders["Fonts"]), Upper(Files().GetWindowsDirectory() + "\\Fonts"));
}

}  // namespace
}  // namespace tarnwick::platform
