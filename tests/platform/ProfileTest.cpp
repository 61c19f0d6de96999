// INI files: what the system relies on from the profile functions.
#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace tarnwick::platform {
namespace {

using test::VirtualWindowsTest;

// The non-blank lines of a file, without their line ends.
std::vector<std::string> ContentLines(const std::string& text) {
    auto lines = test::TextLines(text);
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
    return lines;
}

TEST_F(VirtualWindowsTest, ProfileReadRules) {
    // Each case below reads one key of this file. The last section ends its lines in a bare LF
    // rather than CR LF, so reading Other/Name also checks that both line ends close a line.
    const std::string file = windows.Scratch() + "read.ini";
    // The Long case uses this value to check that an overlong value comes back cut, not replaced
    // by the default.
    const std::string longValue(3000, 'v');
    windows.WriteFileBytes(file,
                           "[Settings]\r\n"
                           "  Name  =  Value with blanks  \r\n"
                           "Double=\"quoted value\"\r\n"
                           "Single='single'\r\n"
                           "Inner=a \"b\" c\r\n"
                           "Twice=\"\"x\"\"\r\n"
                           "Cmd=\"C:\\a b\\x.exe\" /s\r\n"
                           "Open='unclosed\r\n"
                           "Mixed=\"both'\r\n"
                           "Empty=\r\n"
                           "NoEquals\r\n"
                           "; Comment=1\r\n"
                           "Long=" + longValue + "\r\n"
                           "[Other]\n"
                           "Name=other\n");
    struct Case {
        std::string section, key, expected;
    };
    // Blanks around names and values are dropped, and section and key names match in any case. A
    // value loses one pair of quotes only when it both begins and ends with the same quote, so
    // Twice keeps its inner pair and Open, Mixed and Cmd keep theirs. Long comes back cut to
    // kProfileValueBuffer - 1 characters. A line without "=" is no key, yet the comment line is
    // still found when its text before "=" is asked for by name.
    const Case cases[] = {
        {"Settings", "Name", "Value with blanks"},
        {"SETTINGS", "name", "Value with blanks"},
        {"settings", "DOUBLE", "quoted value"},
        {"Settings", "Single", "single"},
        {"Settings", "Inner", "a \"b\" c"},
        {"Settings", "Twice", "\"x\""},
        // A quote is taken off only together with the same quote at the end.
        {"Settings", "Cmd", "\"C:\\a b\\x.exe\" /s"},
        {"Settings", "Open", "'unclosed"},
        {"Settings", "Mixed", "\"both'"},
        {"Settings", "Empty", ""},
        {"Settings", "Long", longValue.substr(0, kProfileValueBuffer - 1)},
        {"Other", "Name", "other"},
        {"Settings", "Missing", "default"},
        {"Settings", "NoEquals", "default"},
        {"Settings", "; Comment", "1"},
        {"Missing", "Name", "default"},
    };
    // Each case passes "default", so a key that is not found shows up as that string, apart from
    // the real empty value of Empty.
    for (const auto& c : cases)
        EXPECT_EQ(Profiles().ReadString(file, c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;
    // A file that does not exist is no error: the default comes back.
    EXPECT_EQ(Profiles().ReadString(windows.Scratch() + "none.ini", "Settings", "Name", "dflt"), "dflt");
    // With every argument empty, the empty default is returned.
    EXPECT_EQ(Profiles().ReadString(windows.Scratch() + "none.ini", "", "", ""), "");
}

TEST_F(VirtualWindowsTest, ProfileIntegersAndBooleans) {
    const std::string file = windows.Scratch() + "numbers.ini";
    // Hex takes 0x or 0X with digits in either case, and $ also marks hex. Padded shows that
    // blanks around a number are ignored.
    windows.WriteFileBytes(file,
                           "[N]\r\nDec=42\r\nNeg=-17\r\nHex=0x1F\r\nHexUpper=0X1f\r\nDollar=$ff\r\n"
                           "Bad=12abc\r\nBlank=\r\nZero=0\r\nPadded=  7  \r\n");
    struct Case {
        std::string key;
        int32_t expected;
    };
    // Bad gives the default -5, not 12: a number followed by other characters is rejected whole.
    // Blank and Missing also give the default.
    const Case cases[] = {{"Dec", 42},  {"Neg", -17}, {"Hex", 31},      {"HexUpper", 31}, {"Dollar", 255},
                          {"Bad", -5},  {"Blank", -5}, {"Zero", 0},     {"Padded", 7},    {"Missing", -5}};
    // The section is asked for as "n" against "[N]" in the file, so the section match ignores case
    // here as well.
    for (const auto& c : cases) EXPECT_EQ(ReadProfileInteger(Profiles(), file, "n", c.key, -5), c.expected) << c.key;
    // ReadProfileBool reads a nonzero integer as true and zero as false. Where no integer can be
    // read, as for Missing and Bad, the default is returned.
    EXPECT_TRUE(ReadProfileBool(Profiles(), file, "N", "Dec", false));
    EXPECT_FALSE(ReadProfileBool(Profiles(), file, "N", "Zero", true));
    EXPECT_TRUE(ReadProfileBool(Profiles(), file, "N", "Missing", true));
    EXPECT_FALSE(ReadProfileBool(Profiles(), file, "N", "Bad", false));
}

TEST(ProfileIntegers, ParseRules) {
    struct Case {
        std::string text;
        int32_t expected;
    };
    // Each text is parsed with default -1, and the range is that of int32_t. So 2147483648 falls
    // back to the default, while -2147483648 is kept. Hex text is read as 32 bits: 0xFFFFFFFF
    // gives the bit pattern -1, while 0x100000000 needs 33 bits and falls back. A sign may stand
    // before a hex prefix, so -0x10 gives -16. A prefix with no digits, a lone sign, an inner
    // blank, a bad hex digit and a non-ASCII digit all give the default.
    const Case cases[] = {
        {"0", 0},          {"+12", 12},        {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX},
        {"2147483648", -1}, {"0x", -1},        {"$", -1},                  {"0xFFFFFFFF", -1 /* all bits */},
        {"0x100000000", -1}, {"$7fffffff", INT32_MAX}, {"", -1},           {"-", -1},
        {"1 2", -1},       {"0x1g", -1},       {"-0x10", -16},             {"٣", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseProfileInteger(c.text, -1), c.expected) << "'" << c.text << "'";
    // With default 5 the two hex cases part. 0xFFFFFFFF still gives -1 because that is its value.
    // 0x100000000 gives 5, which shows that the -1 above was the default.
    EXPECT_EQ(ParseProfileInteger("0xFFFFFFFF", 5), -1);
    EXPECT_EQ(ParseProfileInteger("0x100000000", 5), 5);
}

TEST_F(VirtualWindowsTest, ProfileSectionKeysInFileOrderWithinTheBuffer) {
    const std::string file = windows.Scratch() + "keys.ini";
    // Only lines with "=" before the next header count. Names come back trimmed and in file order,
    // not sorted. The comment line and the plain line are left out, and the section is asked for
    // as "s".
    windows.WriteFileBytes(file, "[S]\r\nZulu=1\r\n; note=0\r\n alpha = 2\r\nplain line\r\nMike=3\r\n[T]\r\nOther=4\r\n");
    EXPECT_EQ(Profiles().ReadSectionKeys(file, "s"), (std::vector<std::string>{"Zulu", "alpha", "Mike"}));
    // A missing section and a missing file both give an empty list, not an error.
    EXPECT_TRUE(Profiles().ReadSectionKeys(file, "Missing").empty());
    EXPECT_TRUE(Profiles().ReadSectionKeys(windows.Scratch() + "none.ini", "S").empty());

    // 2000 names of 15 characters: each takes 16 bytes with its zero, one more zero ends
    // the list, so 1023 whole names fit in 16384 bytes and the rest are lost.
    std::string text = "[Many]\r\n";
    std::vector<std::string> expected;
    for (int i = 0; i < 2000; ++i) {
        char name[16];
        // "Key%012d" gives 3 letters plus 12 zero-padded digits, 15 characters in all. With the
        // terminating zero they fill the 16-byte buffer exactly.
        std::snprintf(name, sizeof name, "Key%012d", i);
        text += std::string(name) + "=x\r\n";
        // Exactly the first 1023 names are expected: a name that does not fit is dropped whole,
        // never returned cut short.
        if (i < 1023) expected.push_back(name);
    }
    windows.WriteFileBytes(file, text);
    EXPECT_EQ(Profiles().ReadSectionKeys(file, "Many"), expected);
}

// A whole section in one reading gives what ReadString gives key by key: names and values
// without their blanks, one pair of quotes gone, comments and lines without "=" left out,
// a key that stands twice listed twice.
TEST_F(VirtualWindowsTest, ProfileSectionValuesAgreeWithReadString) {
    const std::string file = windows.Scratch() + "values.ini";
    windows.WriteFileBytes(file, "[S]\r\n  Name  =  a value  \r\nQuoted=\"q\"\r\nNoEquals\r\n; Comment=1\r\n"
                                 "Empty=\r\nname=second\r\n[T]\r\nOther=x\r\n");
    using Pair = std::pair<std::string, std::string>;
    // Name and name are both listed, each with its own value, in file order. The section is asked
    // for as "s".
    EXPECT_EQ(Profiles().ReadSectionValues(file, "s"),
              (std::vector<Pair>{{"Name", "a value"}, {"Quoted", "q"}, {"Empty", ""}, {"name", "second"}}));
    // ReadString for NAME returns the first of the two lines, "a value", not "second".
    EXPECT_EQ(Profiles().ReadString(file, "S", "NAME", ""), "a value");
    // A missing section and a missing file both give an empty list.
    EXPECT_TRUE(Profiles().ReadSectionValues(file, "Missing").empty());
    EXPECT_TRUE(Profiles().ReadSectionValues(windows.Scratch() + "none.ini", "S").empty());
}

// A file that begins with a byte order mark is read in its encoding; the mark is no part
// of the first section's header.
TEST_F(VirtualWindowsTest, ProfileByteOrderMarks) {
    const std::string marked = windows.Scratch() + "utf8.ini";
    // The first three bytes are the UTF-8 mark. If the reader kept them as text, the header would
    // not read as First, and the read would give "missing".
    windows.WriteFileBytes(marked, "\xEF\xBB\xBF[First]\r\nKey=one\r\n[Second]\r\nKey=two\r\n");
    EXPECT_EQ(Profiles().ReadString(marked, "First", "Key", "missing"), "one");
    // Listing the section's keys must skip the mark too.
    EXPECT_EQ(Profiles().ReadSectionKeys(marked, "First"), std::vector<std::string>{"Key"});
    // The mark is the little-endian UTF-16 one. Each ASCII character followed by a zero byte is
    // that character's little-endian UTF-16 form.
    std::string wide = "\xFF\xFE";
    for (char c : std::string("[First]\r\nKey=wide\r\n")) wide += std::string{c, '\0'};
    const std::string utf16 = windows.Scratch() + "utf16.ini";
    windows.WriteFileBytes(utf16, wide);
    EXPECT_EQ(Profiles().ReadString(utf16, "First", "Key", "missing"), "wide");
}

TEST_F(VirtualWindowsTest, ProfileKeyNamesLoseTheirBlanks) {
    const std::string file = windows.Scratch() + "blanks.ini";
    windows.WriteFileBytes(file, "[S]\r\nName=v\r\nOther=o\r\n");
    // Leading and trailing blanks and tabs on both the section and the key are dropped before
    // matching, and case is ignored. So every spelling here finds Name in S.
    for (const std::string key : {" Name ", "Name  ", "\tName", "  name\t"})
        EXPECT_EQ(Profiles().ReadString(file, " S ", key, "default"), "v") << "'" << key << "'";
    // The written key is trimmed as well: "  Other " replaces the existing Other line instead of
    // adding a second one.
    Profiles().WriteString(file, "S", "  Other ", "w");
    Profiles().WriteString(file, "S", " New ", "n");
    const auto lines = ContentLines(windows.ReadFileText(file));
    // There are four content lines: the header, Name, Other with its new value, and the added key.
    // The added line's text is not compared directly; the reads below show it is stored as New.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), (std::vector<std::string>{"[S]", "Name=v", "Other=w"}));
    EXPECT_EQ(Profiles().ReadString(file, "S", "new", ""), "n");
    EXPECT_EQ(Profiles().ReadSectionKeys(file, "S"), (std::vector<std::string>{"Name", "Other", "New"}));
}

TEST_F(VirtualWindowsTest, ProfileKeyListGoesOnAfterAnEmptyName) {
    const std::string file = windows.Scratch() + "empty.ini";
    windows.WriteFileBytes(file, "[S]\r\nfirst=1\r\n=x\r\n  = y\r\nsecond=2\r\n[T]\r\nthird=3\r\n");
    // Lines whose name is empty, even after trimming blanks, are not listed. In a list of
    // zero-ended names, an empty name would look like the list's end. This checks that "second",
    // which follows them, is still listed.
    EXPECT_EQ(Profiles().ReadSectionKeys(file, "S"), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Profiles().ReadString(file, "S", "second", ""), "2");
}

TEST_F(VirtualWindowsTest, ProfileWriteKeepsPlaceAndSpelling) {
    const std::string file = windows.Scratch() + "write.ini";
    windows.WriteFileBytes(file, "[First]\r\nalpha=1\r\nbeta=2\r\n\r\n[Second]\r\nGamma=3\r\n");

    // The write matches the existing key in any case and changes only its value. The line keeps
    // the spelling alpha as it was written.
    Profiles().WriteString(file, "FIRST", "ALPHA", "one");
    EXPECT_EQ(windows.ReadFileText(file).find("ALPHA"), std::string::npos) << "the stored spelling stays";
    // A new key in an existing section goes after that section's last key, before the blank line
    // and the next header, as the line order checked below shows.
    Profiles().WriteString(file, "first", "delta", "4");
    // A missing section is added at the end of the file, together with its key.
    Profiles().WriteString(file, "Third", "Epsilon", "5");
    Profiles().WriteString(file, "second", "Gamma", "three");

    const std::string text = windows.ReadFileText(file);
    EXPECT_EQ(ContentLines(text), (std::vector<std::string>{"[First]", "alpha=one", "beta=2", "delta=4", "[Second]",
                                                            "Gamma=three", "[Third]", "Epsilon=5"}));
    // Every LF, including those of the lines the writes added, must follow a CR. The at > 0 test
    // guards the read of the byte before.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "every line ends in CR LF";
    EXPECT_EQ(Profiles().ReadString(file, "First", "Alpha", ""), "one");
}

TEST_F(VirtualWindowsTest, ProfileWriteCreatesFileAndSection) {
    const std::string file = windows.Scratch() + "new.ini";
    // The file does not exist beforehand; the write creates it with the section header and the
    // key.
    Profiles().WriteString(file, "Section", "Key", "Value");
    EXPECT_EQ(ContentLines(windows.ReadFileText(file)), (std::vector<std::string>{"[Section]", "Key=Value"}));
    EXPECT_EQ(Profiles().ReadString(file, "section", "key", ""), "Value");
}

TEST_F(VirtualWindowsTest, ProfileWriteToAHiddenFileKeepsItHidden) {
    const std::string file = windows.Scratch() + "hidden.ini";
    windows.WriteFileBytes(file, "[S]\r\nK=1\r\n");
    ASSERT_TRUE(Files().SetAttributes(file, faHidden));
    // The file is hidden before the write. Afterwards the value has changed and the hidden
    // attribute is still set.
    Profiles().WriteString(file, "S", "K", "2");
    EXPECT_EQ(Profiles().ReadString(file, "S", "K", ""), "2");
    EXPECT_EQ(Files().GetAttributes(file) & faHidden, faHidden);
}

TEST_F(VirtualWindowsTest, ProfileBareFileNameMeansTheWindowsDirectory) {
    // The name carries part of the fixture's address so that separate runs do not share one file.
    // It has no folder part, so the profile functions place it in the Windows directory.
    const std::string name = "twkplat" + std::to_string(reinterpret_cast<uintptr_t>(this) % 100000) + ".ini";
    const std::string inWindows = Files().GetWindowsDirectory() + "\\" + name;
    Profiles().WriteString(name, "S", "K", "V");
    EXPECT_TRUE(windows.Exists(inWindows));
    // Reading through the full path and reading through the bare name reach the same file.
    EXPECT_EQ(Profiles().ReadString(inWindows, "S", "K", ""), "V");
    EXPECT_EQ(Profiles().ReadString(name, "S", "K", ""), "V");
    // The file lies outside the scratch folder, so the test deletes it itself.
    EXPECT_TRUE(Files().DeleteFile(inWindows));
}

TEST_F(VirtualWindowsTest, ProfileRefusedWriteNamesTheFile) {
    const std::string readOnly = windows.Scratch() + "locked.ini";
    windows.WriteFileBytes(readOnly, "[S]\r\nK=1\r\n");
    ASSERT_TRUE(Files().SetAttributes(readOnly, faReadOnly));
    const std::string noFolder = windows.Scratch() + "missing\\x.ini";
    // Two writes must fail: one to a read-only file and one into a folder that does not exist.
    // Each must throw an EOSError whose message contains the full file name.
    for (const auto& file : {readOnly, noFolder}) {
        try {
            Profiles().WriteString(file, "S", "K", "2");
            ADD_FAILURE() << "no error for " << file;
        } catch (const EOSError& error) {
            EXPECT_NE(error.Message().find(file), std::string::npos) << error.Message();
        }
    }
    // The refused write leaves the read-only file's value as it was.
    EXPECT_EQ(Profiles().ReadString(readOnly, "S", "K", ""), "1");
    // Read-only is cleared again at the end.
    Files().SetAttributes(readOnly, faNormal);
}

}  // namespace
}  // namespace tarnwick::platform
