/*
 * Implements the wizard's decisions without any window: page order for Next and Back, the caption
 * of Next, the licence file, the folders page's rows and summary text, and the mapping of script
 * names to effects, logo places and font styles. FolderRows and SummaryLines both parse each
 * [Desktop] line with ParseDesktopEntry and lay out three rows per entry in the same order, so a
 * row index in one is the index of the same check in the other. Every name lookup compares exactly
 * and gives nullopt, or no bit, for an unknown name.
 */
#include "wizard/WizardRules.h"

#include <cctype>

#include "utilities/ShellUtils.h"

namespace tarnwick::wizard {

int StartPage(bool restartOption) { return restartOption ? wpWelcome : wpLicense; }

// Only the uninstall page ends the walk; other pages step to the next index, e.g. wpReady (4) to
// wpInstall (5).
std::optional<int> NextPage(int page, bool displayDesktopOptions) {
    switch (page) {
        case wpUninstaller: return std::nullopt;
        // Without the folders page Next goes from 2 straight to 4.
        case wpDestination: return displayDesktopOptions ? wpFolders : wpReady;
        default: return page + 1;
    }
}

// Example: no licence, licence page first (1): from the destination page back is 1, becomes 0,
// lies below 1, so Back is hidden; with the welcome page first (0) it leads there.
std::optional<int> BackPage(int page, int firstPage, bool displayDesktopOptions, bool noLicense) {
    if (page <= firstPage) return std::nullopt;
    int back = page - 1;
    if (page == wpReady && !displayDesktopOptions) back = wpDestination;
    // Entering the licence page without a licence moves on again at once.
    if (back == wpLicense && noLicense) back = wpWelcome;
    if (back < firstPage) return std::nullopt;
    return back;
}

std::string NextCaptionFor(int page) { return page == wpReady ? kInstallCaption : kNextCaption; }

std::string FindLicensePath(const std::vector<std::string>& sourcePaths) {
    std::string found;
    for (const auto& path : sourcePaths) {
        // Both separators count, so "A:license.txt" and "dir\License.Txt" both match; the loop
        // never stops early, so the last match wins.
        const auto cut = path.find_last_of("\\:");
        std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
        for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name == "LICENSE.TXT") found = path;
    }
    return found;
}

DesktopEntry ParseDesktopEntry(const std::string& line) {
    std::string rest = line;
    DesktopEntry entry;
    // Fields are cut from the same rest in order; a flag is set only by exactly "X", so "x" or "
    // X" leave it off.
    entry.Name = utilities::SplitFirst(rest, ',');
    entry.Program = utilities::SplitFirst(rest, ',');
    entry.StartMenu = utilities::SplitFirst(rest, ',') == "X";
    entry.Desktop = utilities::SplitFirst(rest, ',') == "X";
    entry.QuickLaunch = utilities::SplitFirst(rest, ',') == "X";
    entry.PackedFile = utilities::SplitFirst(rest, ',');
    entry.Folder = utilities::SplitFirst(rest, ',');
    entry.Icon = utilities::SplitFirst(rest, ',');
    return entry;
}

std::vector<FolderRow> FolderRows(const std::vector<std::string>& desktopEntries, const std::string& workDir) {
    std::vector<FolderRow> rows;
    for (const auto& line : desktopEntries) {
        const auto entry = ParseDesktopEntry(line);
        // Drops the first three characters of the packed path, e.g. "C:\app\prog.exe" adds
        // "app\prog.exe" to workDir; a path of three characters or fewer adds nothing.
        const std::string icon = workDir + (entry.PackedFile.size() > 3 ? entry.PackedFile.substr(3) : std::string());
        // This order must match kWhere in SummaryLines and the check order read in
        // EnterInstallPage.
        rows.push_back({entry.Name, "StartMenu", entry.StartMenu, icon});
        rows.push_back({entry.Name, "Desktop", entry.Desktop, icon});
        rows.push_back({entry.Name, "Quick Launch", entry.QuickLaunch, icon});
    }
    return rows;
}

std::vector<std::string> SummaryLines(const std::string& mainDir, const std::vector<std::string>& desktopEntries,
                                      bool startMenuFolder, bool desktopFolder, const std::vector<bool>& rowChecks) {
    static constexpr const char* kWhere[] = {"StartMenu", "Desktop", "Quick Launch"};
    std::vector<std::string> lines{"Install To: " + mainDir, "", "Folders:"};
    // row advances three places per entry whether or not any is checked; e.g. checks {0,1,0,1,1,0}
    // give the second entry "StartMenu, Desktop".
    std::size_t row = 0;
    for (const auto& line : desktopEntries) {
        const auto entry = ParseDesktopEntry(line);
        // An entry without a group folder gets its shortcuts only.
        if (!entry.Folder.empty()) {
            lines.push_back(entry.Folder + ": " + entry.Name);
            if (desktopFolder) lines.push_back(entry.Folder + " Desktop : " + entry.Name);
            if (startMenuFolder) lines.push_back(entry.Folder + " StartMenu : " + entry.Name);
        }
        std::string where;
        for (const char* place : kWhere) {
            if (row < rowChecks.size() && rowChecks[row]) where += (where.empty() ? "" : ", ") + std::string(place);
            ++row;
        }
        if (!where.empty()) lines.push_back("Shortcuts to " + entry.Name + ": " + where);
    }
    return lines;
}

std::optional<ui::TBackgroundEffect> EffectForDisplayStyle(const std::string& style) {
    struct Named {
        const char* Name;
        ui::TBackgroundEffect Effect;
    };
    static constexpr Named kStyles[] = {
        {"Solid Color", ui::bdFlat},          {"Horizontal In", ui::bdHorzIn},
        {"Horizontal Out", ui::bdHorzOut},    {"Vertical In", ui::bdVertIn},
        {"Vertical Out", ui::bdVertOut},      {"Left", ui::bdLeft},
        {"Right", ui::bdRight},               {"Up", ui::bdUp},
        {"Down", ui::bdDown},                 {"Stretch Bitmap Image", ui::bdStretchImage},
        {"Tile Bitmap Image", ui::bdTileImage},
    };
    for (const auto& named : kStyles)
        if (style == named.Name) return named.Effect;
    return std::nullopt;
}

std::optional<ui::TPoint> LogoPlacement(const std::string& logoPos, const BannerGeometry& banner, int frameWidth,
                                        int frameHeight) {
    // Places keep a 5-pixel margin; e.g. banner 800 x 600, frame 105 x 105: "Upper Right" gives
    // (690, 5), "Center" (348, 248), halves rounding down.
    const int W = banner.Width, H = banner.Height, w = frameWidth, h = frameHeight;
    if (logoPos == "Upper Right") return ui::TPoint{W - w - 5, 5};
    if (logoPos == "Bottom Right") return ui::TPoint{W - w - 5, H - h - 5};
    if (logoPos == "Upper Left (Under Text)") return ui::TPoint{5, banner.TextInfo3Bottom + 10};
    if (logoPos == "Bottom Left") return ui::TPoint{5, H - h - 5};
    if (logoPos == "Upper Center") return ui::TPoint{W / 2 - w / 2, banner.TextInfo3Bottom + 10};
    if (logoPos == "Lower Center") return ui::TPoint{W / 2 - w / 2, banner.TextInfo4Top - h - 5};
    if (logoPos == "Center") return ui::TPoint{W / 2 - w / 2, H / 2 - h / 2};
    return std::nullopt;
}

ui::TFontStyles ParseFontStyle(std::string text) {
    ui::TFontStyles result = 0;
    // Names are taken only while a comma remains, so "fsBold,fsItalic" yields bold alone; unknown
    // names are passed over.
    while (text.find(',') != std::string::npos) {
        const std::string name = utilities::SplitFirst(text, ',');
        if (name == "fsBold") result |= ui::fsBold;
        else if (name == "fsItalic") result |= ui::fsItalic;
        else if (name == "fsUnderline") result |= ui::fsUnderline;
        else if (name == "fsStrikeOut") result |= ui::fsStrikeOut;
    }
    return result;
}

std::string PathBelowWorkDir(const std::string& authorPath) {
    // A drive letter and one backslash after it go ("C:\app\x.bmp" to "app\x.bmp", "C:x.bmp" to
    // "x.bmp"); otherwise all leading backslashes go.
    if (authorPath.size() >= 2 && std::isalpha(static_cast<unsigned char>(authorPath[0])) && authorPath[1] == ':') {
        std::size_t from = 2;
        if (from < authorPath.size() && authorPath[from] == '\\') ++from;
        return authorPath.substr(from);
    }
    std::size_t from = 0;
    while (from < authorPath.size() && authorPath[from] == '\\') ++from;
    return authorPath.substr(from);
}

}  // namespace tarnwick::wizard
