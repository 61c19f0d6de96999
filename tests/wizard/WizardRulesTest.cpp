// The wizard's plain rules: page moves, captions, licence search, rows and summary,
// display styles, logo placement and font styles.
#include <gtest/gtest.h>

#include <optional>

#include "wizard/WizardRules.h"

namespace tarnwick::wizard {
namespace {

TEST(WizardRules, NextAndBackMoves) {
    struct Case {
        int Page;
        bool Folders;  // DisplayDesktopOptions
        int FirstPage;
        bool NoLicense;
        std::optional<int> Next;
        std::optional<int> Back;
    };
    const Case cases[] = {
        {wpWelcome, true, 0, false, wpLicense, std::nullopt},
        {wpLicense, true, 1, false, wpDestination, std::nullopt},   // Back stops at the first page
        {wpLicense, true, 0, false, wpDestination, wpWelcome},
        {wpDestination, true, 1, false, wpFolders, wpLicense},
        {wpDestination, true, 1, true, wpFolders, std::nullopt},    // the passed-over licence page was first
        {wpDestination, true, 0, true, wpFolders, wpWelcome},       // the welcome page stays reachable
        {wpDestination, true, 0, false, wpFolders, wpLicense},
        {wpDestination, false, 1, false, wpReady, wpLicense},       // folders page hidden
        {wpFolders, true, 1, true, wpReady, wpDestination},
        {wpReady, true, 1, false, wpInstall, wpFolders},
        {wpReady, false, 1, false, wpInstall, wpDestination},
        {wpReady, false, 1, true, wpInstall, wpDestination},
        {wpInstall, true, 1, false, wpFinished, wpReady},
        {wpFinished, true, 1, false, wpUninstaller, wpInstall},
        {wpUninstaller, true, 0, false, std::nullopt, wpFinished},  // Next does nothing on the last page
        {wpWelcome, true, 1, false, wpLicense, std::nullopt},       // below the first page: nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextPage(c.Page, c.Folders), c.Next) << "page " << c.Page << " folders " << c.Folders;
        EXPECT_EQ(BackPage(c.Page, c.FirstPage, c.Folders, c.NoLicense), c.Back)
            << "page " << c.Page << " first " << c.FirstPage << " no licence " << c.NoLicense;
    }
    EXPECT_EQ(StartPage(true), wpWelcome);
    EXPECT_EQ(StartPage(false), wpLicense);
    for (int page = 0; page < kPageCount; ++page)
        EXPECT_EQ(NextCaptionFor(page), page == wpReady ? "&Install" : "&Next >>") << page;
}

// FindLicensePath keeps only entries whose last name equals LICENSE.TXT in any letter case. A
// folder of that name or a longer name such as LICENSE.TXT.bak does not count. Among matches the
// last one in the list wins, and an empty list gives "".
TEST(WizardRules, LicenseIsTheLastLicenseTxtInAnyLetterCase) {
    EXPECT_EQ(FindLicensePath({}), "");
    EXPECT_EQ(FindLicensePath({"C:\\w\\app\\readme.txt", "C:\\w\\app\\LICENSE.TXT.bak", "C:\\w\\LICENSE.TXT\\x"}), "");
    EXPECT_EQ(FindLicensePath({"C:\\w\\a\\License.Txt", "C:\\w\\b.txt", "C:\\w\\docs\\license.txt", "C:\\w\\c.txt"}),
              "C:\\w\\docs\\license.txt");
    // A name after a drive colon with no backslash still counts, so the whole entry comes back
    // unchanged.
    EXPECT_EQ(FindLicensePath({"D:LICENSE.TXT"}), "D:LICENSE.TXT");
}

// Each entry holds a caption, a target, three check fields (Start menu, desktop, Quick Launch),
// the packed source path, the group and the file name; "Bare" leaves every field after the caption
// empty.
const std::vector<std::string> kDesktop = {
    "Sample,<InstallDir>\\s.exe,X,X,X,C:\\app\\s.exe,Group,s.exe",
    "Manual,<InstallDir>\\m.txt,X,x,,C:\\app\\m.txt,Group\\Docs,m.txt",
    "Bare",  // fields missing: empty
};

TEST(WizardRules, FolderRowsThreePerEntryCheckedOnlyByCapitalX) {
    // FolderRows builds three rows per entry in the order StartMenu, Desktop, Quick Launch, so
    // kDesktop gives 9. A row is checked only by a capital X: Manual's "X,x," checks just its
    // first row.
    const auto rows = FolderRows(kDesktop, "C:\\WINDOWS\\Temp\\twk2000_010203\\");
    ASSERT_EQ(rows.size(), 9u);
    const char* where[] = {"StartMenu", "Desktop", "Quick Launch"};
    const bool checked[] = {true, true, true, true, false, false, false, false, false};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].WhereToAdd, where[i % 3]) << i;
        EXPECT_EQ(rows[i].Checked, checked[i]) << i;
    }
    EXPECT_EQ(rows[0].Caption, "Sample");
    EXPECT_EQ(rows[4].Caption, "Manual");
    // The icon path is the work folder joined with the source path minus its drive, so
    // C:\app\s.exe becomes ...\twk2000_010203\app\s.exe.
    EXPECT_EQ(rows[0].IconFile, "C:\\WINDOWS\\Temp\\twk2000_010203\\app\\s.exe");
    EXPECT_EQ(rows[8].Caption, "Bare");
}

TEST(WizardRules, SummaryLinesFollowTheChoicesAsTheyStand) {
    const std::string dir = "C:\\Program Files\\App\\";
    const std::vector<std::string> head = {"Install To: " + dir, "", "Folders:"};
    const std::vector<std::string> ungrouped = {"Tool,<InstallDir>\\t.exe,X,,,C:\\app\\t.exe,,t.exe"};
    struct Case {
        const char* label;
        std::vector<std::string> entries;
        bool startMenuFolder, desktopFolder;
        // The user's checks are in row order and may be shorter than the rows; a missing check
        // counts as unchecked, so Manual's Quick Launch row (index 5) is left out of the third
        // case.
        std::vector<bool> rows;
        std::vector<std::string> lines;  // after the head
    };
    const Case cases[] = {
        {"no checks", kDesktop, false, false, {}, {"Group: Sample", "Group\\Docs: Manual"}},
        {"both folder checks", kDesktop, true, true, {},
         {"Group: Sample", "Group Desktop : Sample", "Group StartMenu : Sample", "Group\\Docs: Manual",
          "Group\\Docs Desktop : Manual", "Group\\Docs StartMenu : Manual"}},
        {"rows as the user set them", kDesktop, false, true, {true, false, true, false, true},
         {"Group: Sample", "Group Desktop : Sample", "Shortcuts to Sample: StartMenu, Quick Launch",
          "Group\\Docs: Manual", "Group\\Docs Desktop : Manual", "Shortcuts to Manual: Desktop"}},
        {"no group folder: shortcuts only", ungrouped, true, true, {true, true, false},
         {"Shortcuts to Tool: StartMenu, Desktop"}},
        {"no entries", {}, true, false, {true}, {}},
    };
    for (const auto& c : cases) {
        auto expect = head;
        expect.insert(expect.end(), c.lines.begin(), c.lines.end());
        // The head comes first even with no entries. An entry without a group gets no group line,
        // and the two folder checks add nothing for it.
        EXPECT_EQ(SummaryLines(dir, c.entries, c.startMenuFolder, c.desktopFolder, c.rows), expect) << c.label;
    }
}

// Only the exact, case-sensitive style names map to an effect. The script's default "Horiz In", a
// lower-case name and "" all give nullopt, leaving the caller's effect as it is.
TEST(WizardRules, DisplayStylesNameEffectsExactly) {
    struct Case {
        const char* Style;
        std::optional<ui::TBackgroundEffect> Effect;
    };
    const Case cases[] = {
        {"Solid Color", ui::bdFlat},        {"Horizontal In", ui::bdHorzIn},
        {"Horizontal Out", ui::bdHorzOut},  {"Vertical In", ui::bdVertIn},
        {"Vertical Out", ui::bdVertOut},    {"Left", ui::bdLeft},
        {"Right", ui::bdRight},             {"Up", ui::bdUp},
        {"Down", ui::bdDown},               {"Stretch Bitmap Image", ui::bdStretchImage},
        {"Tile Bitmap Image", ui::bdTileImage},
        {"Horiz In", std::nullopt},  // the script's default names no effect
        {"solid color", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(EffectForDisplayStyle(c.Style), c.Effect) << c.Style;
}

TEST(WizardRules, LogoPlacementTable) {
    // The banner values are width 800, height 600, then 90 and 580. The logo's y of 100 is 90 plus
    // 10, and Lower Center's 517 is 580 less the 58-pixel frame less 5.
    BannerGeometry banner{800, 600, 90, 580};
    struct Case {
        const char* Pos;
        std::optional<ui::TPoint> At;
    };
    // A frame of 108 x 58 (a 100 x 50 GIF with its border).
    const Case cases[] = {
        {"Upper Right", ui::TPoint{687, 5}},
        {"Bottom Right", ui::TPoint{687, 537}},
        {"Upper Left (Under Text)", ui::TPoint{5, 100}},
        {"Bottom Left", ui::TPoint{5, 537}},
        {"Upper Center", ui::TPoint{346, 100}},
        {"Lower Center", ui::TPoint{346, 517}},
        {"Center", ui::TPoint{346, 271}},
        {"upper right", std::nullopt},
        {"Top", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto at = LogoPlacement(c.Pos, banner, 108, 58);
        ASSERT_EQ(at.has_value(), c.At.has_value()) << c.Pos;
        if (at) {
            EXPECT_EQ(*at, *c.At) << c.Pos;
        }
    }
    // Halves are rounded toward zero: W 801, w 107 gives 400 - 53.
    EXPECT_EQ(LogoPlacement("Center", {801, 601, 0, 0}, 107, 57), (ui::TPoint{347, 272}));
}

// ParseFontStyle counts a name only when a comma ends it. Names are case-sensitive and must match
// with no spaces, and empty pieces between commas are skipped.
TEST(WizardRules, FontStylesCountOnlyNamesFollowedByAComma) {
    struct Case {
        const char* Text;
        ui::TFontStyles Styles;
    };
    const Case cases[] = {
        {"", 0},
        {"fsBold", 0},
        {"fsBold,", ui::fsBold},
        {"fsBold,fsItalic", ui::fsBold},
        {"fsBold,fsItalic,", ui::fsBold | ui::fsItalic},
        {"fsStrikeOut,fsUnderline,fsItalic,fsBold,", ui::fsBold | ui::fsItalic | ui::fsUnderline | ui::fsStrikeOut},
        {"fsbold,FSITALIC,", 0},
        {"fsBold, fsItalic,", ui::fsBold},  // " fsItalic" is no name
        {",,fsUnderline,", ui::fsUnderline},
    };
    // The order of names does not matter: the result is the union of the flags whose names were
    // followed by a comma.
    for (const auto& c : cases) EXPECT_EQ(ParseFontStyle(c.Text), c.Styles) << c.Text;
}

// PathBelowWorkDir strips a drive of either letter case and any leading backslash, so the picture
// name can be joined under the work folder.
TEST(WizardRules, PicturePathsBelowTheWorkspace) {
    EXPECT_EQ(PathBelowWorkDir("C:\\app\\logo.gif"), "app\\logo.gif");
    EXPECT_EQ(PathBelowWorkDir("d:\\logo.bmp"), "logo.bmp");
    EXPECT_EQ(PathBelowWorkDir("app\\logo.gif"), "app\\logo.gif");  // no drive: the whole name
    EXPECT_EQ(PathBelowWorkDir("\\app\\logo.gif"), "app\\logo.gif");
}

}  // namespace
}  // namespace tarnwick::wizard
