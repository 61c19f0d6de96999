// ReadInstallScript: install.cfg's settings, banner looks and lists, and finstall.cfg's plan.
#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>

#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/ProfileText.h"
#include "platform/Stream.h"
#include "startup/InstallPlan.h"
#include "startup/SetupLog.h"
#include "ui/Application.h"
#include "utilities/ShellUtils.h"
#include "wizard/InstallScript.h"
#include "wizard/WizardWindow.h"

namespace tarnwick::wizard {

namespace {

// Every value key of install.cfg is read from this one section; list sections are read through
// ReadListSection instead.
constexpr const char* kSetupScreen = "Setup Screen";
// The largest script or plan read line by line: some 40,000 plan lines of 100 characters.
constexpr std::size_t kMaxScriptBytes = std::size_t{4} << 20;

// Binds the script's path so that each read names only its key. ScriptFile keeps no values itself:
// each call goes back to the profile functions.
class ScriptFile {
public:
    explicit ScriptFile(std::string file) : file_(std::move(file)) {}
    std::string String(const std::string& key, const std::string& defaultValue) {
        return platform::Profiles().ReadString(file_, kSetupScreen, key, defaultValue);
    }
    int32_t Integer(const std::string& key, int32_t defaultValue) {
        return platform::ReadProfileInteger(platform::Profiles(), file_, kSetupScreen, key, defaultValue);
    }
    // A number the layout computes with, clamped to its range first (ScriptValueRange).
    int32_t Bounded(const std::string& key, int32_t defaultValue, ScriptValueRange range) {
        return std::clamp(Integer(key, defaultValue), range.Min, range.Max);
    }
    bool Bool(const std::string& key, bool defaultValue) {
        return platform::ReadProfileBool(platform::Profiles(), file_, kSetupScreen, key, defaultValue);
    }
    ui::TColor Color(const std::string& key, ui::TColor defaultValue) {
        // Colours are read as integers and cast, so the default travels through int32_t and back.
        return static_cast<ui::TColor>(Integer(key, static_cast<int32_t>(defaultValue)));
    }
    // Keys can list the lines of any section, not only Setup Screen.
    std::vector<std::string> Keys(const std::string& section) { return ReadListSection(file_, section); }
    const std::string& File() const { return file_; }

private:
    std::string file_;
};

// The eight keys of one banner line, applied to its label as they are read.
void ReadTextLine(ScriptFile& script, int number, ui::TShadowLabel& label, const char* defaultText) {
    std::string line = "Text Line ";
    line += std::to_string(number);
    label.SetCaption(script.String(line, defaultText));
    ui::TFont font = label.Font();
    font.SetName(script.String(line + " Font Name", font.Name()));
    font.SetSize(script.Bounded(line + " Font Size", font.Size(), kFontSizeRange));
    font.SetPixelsPerInch(script.Bounded(line + " Font Pitch", font.PixelsPerInch(), kFontPitchRange));
    font.SetColor(script.Color(line + " Font Color", font.Color()));
    font.SetHeight(script.Bounded(line + " Font Height", font.Height(), kFontHeightRange));
    // Unlike the other keys, the style defaults to an empty string rather than to the label's
    // current style.
    font.SetStyle(ParseFontStyle(script.String(line + " Font Style", "")));
    // The font is edited as a copy and set back once, after all of its keys are read.
    label.SetFont(font);
    label.SetShadowColor(script.Color(line + " Shadow Color", label.ShadowColor()));
}

// The lines of a plain text file; false when it cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    try {
        FileStream file(path, FileMode::OpenRead);
        std::string text;
        char buffer[8192];
        for (;;) {
            const auto got = file.Read(buffer, sizeof buffer);
            if (got <= 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
            // A script of this size is no script an author wrote: it counts as unreadable,
            // so that it cannot take setup's memory.
            if (text.size() > kMaxScriptBytes) return false;
        }
        // Read as the profile functions read the same file: a byte order mark gives the
        // encoding and is no part of the first line.
        lines = platform::TextLinesOf(platform::ProfileTextOf(text));
        return true;
    } catch (const std::exception&) {
        // Any exception while opening or reading counts as an unreadable file; lines is then left
        // unchanged.
        return false;
    }
}

// Trims spaces and tabs at both ends: " a b\t" gives "a b", and an all-blank line gives an empty
// string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Lengths must match first, then each byte is compared with letter case ignored.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

std::vector<std::string> ReadListSection(const std::string& file, const std::string& section) {
    std::vector<std::string> lines, entries;
    if (!ReadLines(file, lines)) return entries;
    bool inside = false;
    // used starts at 1 for the zero byte that ends the list; each entry adds its length plus its
    // own zero byte.
    std::size_t used = 1;  // the zero that ends the list
    for (const auto& raw : lines) {
        const std::string line = Trimmed(raw);
        if (!line.empty() && line.front() == '[') {
            const auto close = line.find(']');
            // "[ desktop ]" matches the section Desktop, because the name is trimmed and compared
            // without case. A header with no "]" turns inside off, and a section that appears
            // twice contributes both of its parts.
            inside = close != std::string::npos && SameName(Trimmed(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inside || line.empty() || line.front() == ';') continue;
        // The first entry that would overflow kProfileKeysBuffer ends the list; shorter lines
        // after it are not tried.
        if (used + line.size() + 1 > platform::kProfileKeysBuffer) break;
        used += line.size() + 1;
        entries.push_back(line);
    }
    return entries;
}

bool ReadInstallPlan(const std::string& path, std::vector<std::string>& lines) {
    std::vector<std::string> plan;
    if (!ReadLines(path, plan)) return false;
    // A line of blanks names no file: it counts as the empty line it looks like, and the
    // log says which line it was.
    for (std::size_t i = 0; i < plan.size(); ++i) {
        // Empty lines and lines with any non-blank character pass unchanged; only lines made
        // entirely of spaces and tabs are cleared.
        if (plan[i].empty() || plan[i].find_first_not_of(" \t") != std::string::npos) continue;
        // Line numbers in the log count from 1.
        startup::LogAction("skipped", "finstall.cfg line " + std::to_string(i + 1), "the line holds only blanks");
        plan[i].clear();
    }
    // lines is replaced only after a successful read.
    lines = std::move(plan);
    return true;
}

std::vector<std::string> ReadIniRegEntries(const std::string& file) {
    constexpr const char* kSection = "INI\\Registry";
    // A missing Count reads as -1 and, like 0, gives no entries.
    const int32_t count = platform::ReadProfileInteger(platform::Profiles(), file, kSection, "Count", -1);
    if (count <= 0) return {};
    // The section is read once; each "INIREG n" key takes its slot (the first of a key that
    // stands twice, as the profile functions find it). No slot lies beyond the number of
    // keys the section holds, nor beyond its last "INIREG n" key.
    const auto values = platform::Profiles().ReadSectionValues(file, kSection);
    // values includes the Count key itself, so Count=4 with only "INIREG 1" gives room 2, and the
    // result is an empty entry followed by that key's value.
    const auto room = static_cast<std::size_t>(std::min<int64_t>(count, static_cast<int64_t>(values.size())));
    std::vector<std::string> entries(room);
    std::vector<char> taken(room, 0);
    std::size_t used = 0;
    for (const auto& [name, value] : values) {
        const auto index = IniRegIndex(name);
        // Names that are not INIREG keys, indexes at or beyond room, and repeats of an index
        // already taken are all skipped, so the first value for an index wins.
        if (!index || static_cast<std::size_t>(*index) >= room || taken[static_cast<std::size_t>(*index)]) continue;
        const auto slot = static_cast<std::size_t>(*index);
        taken[slot] = 1;
        entries[slot] = value;
        used = std::max(used, slot + 1);
    }
    // Slots after the highest one filled are cut off.
    entries.resize(used);
    return entries;
}

std::optional<int32_t> IniRegIndex(const std::string& key) {
    constexpr std::string_view kPrefix = "INIREG ";
    // A bare prefix is rejected, and so are more than 10 digits, which keeps the int64_t sum from
    // overflowing: 10 digits are at most 9999999999.
    if (key.size() <= kPrefix.size() || key.size() > kPrefix.size() + 10) return std::nullopt;
    // The prefix is compared upper-cased, so "inireg 3" matches, but it must be followed by
    // exactly one space.
    for (std::size_t i = 0; i < kPrefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(key[i])) != kPrefix[i]) return std::nullopt;
    // The decimal index without leading zeros: "INIREG 05" names no entry.
    if (key[kPrefix.size()] == '0' && key.size() > kPrefix.size() + 1) return std::nullopt;
    int64_t index = 0;
    for (std::size_t i = kPrefix.size(); i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') return std::nullopt;
        index = index * 10 + (key[i] - '0');
    }
    // Ten digits can exceed INT32_MAX: "INIREG 3000000000" gives nothing.
    if (index > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(index);
}

std::string LookUpMainDirectory(std::string mainDirectory, bool underProgramFiles) {
    const std::string rootName = utilities::SplitFirst(mainDirectory, ',');
    std::string key = utilities::SplitFirst(mainDirectory, ',');
    const std::string name = utilities::SplitFirst(mainDirectory, ',');
    // After the three SplitFirst calls, what remains of mainDirectory is used as the fallback
    // folder name.
    const std::string fallback =
        startup::WindowsDrive() + (underProgramFiles ? "Program Files\\" : "") + mainDirectory;
    // Any root name other than exactly HKEY_LOCAL_MACHINE, including a different letter case,
    // opens under HKEY_CURRENT_USER.
    const auto root = rootName == "HKEY_LOCAL_MACHINE" ? platform::RootKey::LocalMachine : platform::RootKey::CurrentUser;
    // The key path gets a leading backslash when it has none: "Software\X" becomes "\Software\X".
    if (key.empty() || key[0] != '\\') key = "\\" + key;
    auto opened = platform::Reg().OpenKey(root, key, false);
    // A key that cannot be opened gives the fallback without any error.
    if (!opened) return fallback;
    const std::string found = opened->ReadString(name);
    return found.empty() ? fallback : found;
}

// Reads install.cfg from folder and applies it in order: the labels and options, then the lists
// and the plan, then the logo, the background and the layout. The layout routines read positions
// and options set earlier in this method.
void TDisplayScreen::ReadInstallScript(const std::string& folder) {
    using namespace startup;
    ScriptFile script(folder + "install.cfg");

    ReadTextLine(script, 1, *TextInfo1, kDefaultTextLine1);
    ReadTextLine(script, 2, *TextInfo2, kDefaultTextLine2);
    ReadTextLine(script, 3, *TextInfo3, kDefaultTextLine3);
    ReadTextLine(script, 4, *TextInfo4, kDefaultTextLine4);

    // CenterTop and the other fields set here are startup globals, which the layout routines read
    // later.
    CenterTop = script.Bool("Center Top", false);
    CenterTopStart = script.Bounded("Center Top Start", 8, kPositionRange);
    SetupScreen->SetStartColor(script.Color("From Color", 0xFF0000));
    SetupScreen->SetEndColor(script.Color("To Color", 0));
    DisplayStyle = script.String("Display Style", "Horiz In");
    LogoPos = script.String("Logo Pos", "Upper Right");
    LogoFile = script.String("Logo File", "");
    ImageHolder1->SetColor(script.Color("Image Border Color", ui::clBtnFace));
    BackgroundBitmap = script.String("BitMap", "");
    RebootOption = script.Bool("ReBoot Option", false);
    RestartOption = script.Bool("ReStart Option", false);
    LaunchApplication = script.String("Launch Application", "");
    MainDirectory = script.String("Main Directory", "TWK");
    // These two keys are read and their values dropped.
    script.Bool("16Bit App", false);
    script.Bool("32Bit App", true);
    UnderProgramFiles = script.Bool("Under Program Files", true);
    DesktopFolder = script.String("Desktop Folder", "Applications");
    DisplayDesktopOptions = script.Bool("Display Desktop Options", true);
    Publisher = script.String("Publisher", "");
    DisplayVersion = script.String("Display Version", "");

    reboot->SetVisible(RebootOption);

    // In uninstall mode only the name after the last backslash or colon is kept: "C:\app\logo.bmp"
    // gives "logo.bmp".
    for (std::string* picture : {&LogoFile, &BackgroundBitmap}) {
        if (UninstallMode) {
            const auto cut = picture->find_last_of("\\:");
            if (cut != std::string::npos) *picture = picture->substr(cut + 1);
        } else if (!picture->empty()) {
            *picture = PathBelowWorkDir(*picture);
        }
    }

    LaunchItOption->Hide();
    LaunchIt->Hide();
    CreateFolder->SetCaption(DesktopFolder);
    // The main folder is first set from the plain value; when the value starts with "HKEY_" (case
    // counts), the registry lookup then replaces it.
    SetMainDir(WindowsDrive() + (UnderProgramFiles ? "Program Files\\" : "") + MainDirectory);
    if (MainDirectory.compare(0, 5, "HKEY_") == 0) {
        MainDirectory = LookUpMainDirectory(MainDirectory, UnderProgramFiles);
        SetMainDir(MainDirectory);
    }
    ReturnToWIndows->Show();
    if (!LaunchApplication.empty()) {
        LaunchItOption->Show();
        LaunchItOption->SetChecked(true);
        LaunchIt->Show();
        LaunchIt->SetCaption(LaunchApplication);
    } else {
        ReturnToWIndows->SetChecked(true);
    }

    AutoexecLines = script.Keys("Autoexec.bat");
    // Entries are appended, so IniRegEntries keeps what it held before this call, whereas
    // ExternalApps is cleared first.
    for (auto& entry : ReadIniRegEntries(script.File())) IniRegEntries.push_back(std::move(entry));
    ExternalApps.clear();
    for (const auto& entry : script.Keys("Launch Applications"))
        ExternalApps.push_back(WorkDir + (entry.size() > 2 ? entry.substr(2) : std::string()));
    DesktopEntries = script.Keys("Desktop");

    std::vector<std::string> plan;
    // An unreadable plan leaves InstallFiles as it was.
    if (ReadInstallPlan(folder + "finstall.cfg", plan)) InstallFiles = std::move(plan);

    // The edit's text goes to startup::Main_Dir for BuildInstallPlan, and the global is written
    // back to the edit afterwards.
    startup::Main_Dir = Main_Dir->Text();
    BuildInstallPlan();
    Main_Dir->SetText(startup::Main_Dir);

    ImageHolder1->Hide();
    // LoadLogo1Click places the logo before the lines are laid out, so placement runs again after
    // AdjustFonts1Click below.
    LoadLogo1Click();
    if (!BackgroundBitmap.empty()) {
        try {
            SetupScreen->LoadBitmap(WorkDir + BackgroundBitmap);
        } catch (const std::exception& error) {
            LogAction("skipped", WorkDir + BackgroundBitmap, error.what());
        }
    }

    AdjustFonts1Click();
    LogoPosChanges1Click();
    DisplayStyleChanges1Click();
    ui::Application().ProcessMessages();
    Repaint();
}

}  // namespace tarnwick::wizard
