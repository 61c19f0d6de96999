// The wizard's decisions as plain functions, so that tests reach them without windows:
// which page comes next, which page Back goes to, the caption of Next, where the licence
// text lies, what the folders page lists and what the summary says, which background
// effect a display style names, where the logo goes, and the font styles of the script.
//
// Pages of Notebook1:
//
//   0 page1           welcome                 (first page when RestartOption)
//   1 Page2           licence: Accept/Decline (first page otherwise; passed over in both
//                                             directions without a licence)
//   2 Page3           destination directory
//   3 Page4           program folders         (shown only when DisplayDesktopOptions)
//   4 ReadyToInstall  summary; Next reads "&Install"
//   5 install         the install run
//   6 Finished        finish actions
//   7 Uninstaller     the uninstall page
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/Gradient.h"
#include "ui/Graphics.h"

namespace tarnwick::wizard {

enum WizardPage {
    wpWelcome = 0,
    wpLicense = 1,
    wpDestination = 2,
    wpFolders = 3,
    wpReady = 4,
    wpInstall = 5,
    wpFinished = 6,
    wpUninstaller = 7,
};
inline constexpr int kPageCount = 8;

// Names of the pages, in index order.
inline constexpr const char* kPageNames[kPageCount] = {"page1", "Page2",   "Page3",    "Page4",
                                                       "ReadyToInstall", "install", "Finished", "Uninstaller"};

// The page the wizard opens on: the welcome page when the script asks for it, else the
// licence page.
int StartPage(bool restartOption);

// Where Next goes from page; nullopt when it does nothing (the last page).
std::optional<int> NextPage(int page, bool displayDesktopOptions);
// Where Back goes from page: the page before it, with the folders page passed over when it
// is not shown and the licence page when there is no licence (so the welcome page stays
// reachable). nullopt when that page lies below firstPage: Back leads nowhere and is hidden.
std::optional<int> BackPage(int page, int firstPage, bool displayDesktopOptions, bool noLicense);

inline constexpr const char* kNextCaption = "&Next >>";
inline constexpr const char* kInstallCaption = "&Install";
// The caption of Next on a page.
std::string NextCaptionFor(int page);

// The licence among the expanded files: the last entry whose file name (after the last "\"
// or ":"), upper-cased, is LICENSE.TXT; empty when there is none.
std::string FindLicensePath(const std::vector<std::string>& sourcePaths);

// One [Desktop] entry, its eight comma-separated fields (missing fields empty).
struct DesktopEntry {
    std::string Name;         // 1: caption of the shortcut and of its rows
    std::string Program;      // 2: installed path, with a path prefix
    bool StartMenu = false;   // 3: exactly "X"
    bool Desktop = false;     // 4: exactly "X"
    bool QuickLaunch = false; // 5: exactly "X"
    std::string PackedFile;   // 6: author's full path of the program file
    std::string Folder;       // 7: program-group folder
    std::string Icon;         // 8: icon file
};
DesktopEntry ParseDesktopEntry(const std::string& line);

// The rows of the folders page: three per entry (Start menu, desktop, Quick Launch), in
// that order, checked by the entry's flags.
struct FolderRow {
    std::string Caption;
    std::string WhereToAdd;  // "StartMenu", "Desktop" or "Quick Launch"
    bool Checked = false;
    std::string IconFile;    // the expanded program file whose icon the row shows
};
std::vector<FolderRow> FolderRows(const std::vector<std::string>& desktopEntries, const std::string& workDir);

// The text of the summary page, from the choices as they stand when the page is entered:
// the installation directory; for each entry with a group folder, the group line and the
// lines of the two folder checks ("Add Folder to Start Menu", "Add Folder to Desktop"); for
// each entry with a checked row, where its shortcuts go. rowChecks holds the checks of the
// folders page's rows (three per entry, as FolderRows lays them out); missing ones count as
// unchecked.
std::vector<std::string> SummaryLines(const std::string& mainDir, const std::vector<std::string>& desktopEntries,
                                      bool startMenuFolder, bool desktopFolder, const std::vector<bool>& rowChecks);

// The background effect a display style names; nullopt for a name of none (the banner
// keeps its effect). Exact, case-sensitive comparison.
std::optional<ui::TBackgroundEffect> EffectForDisplayStyle(const std::string& style);

// Where the logo frame goes for a logo position: banner W x H, frame w x h, the bottom of
// TextInfo3 and the top of TextInfo4; nullopt for a name of none (the logo stays).
struct BannerGeometry {
    int Width = 0;
    int Height = 0;
    int TextInfo3Bottom = 0;
    int TextInfo4Top = 0;
};
std::optional<ui::TPoint> LogoPlacement(const std::string& logoPos, const BannerGeometry& banner, int frameWidth,
                                        int frameHeight);

// The font styles of a script value such as "fsBold,fsItalic,": each name counts only when
// a comma follows it.
ui::TFontStyles ParseFontStyle(std::string text);

// The logo or background bitmap of the script in install mode: the author's full path
// without its drive ("C:\app\logo.bmp" -> "app\logo.bmp"), a path relative to WorkDir. A
// value without a drive keeps its whole name.
std::string PathBelowWorkDir(const std::string& authorPath);

}  // namespace tarnwick::wizard
