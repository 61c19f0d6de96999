// ReadInstallScript: install.cfg's settings, banner looks and lists, and finstall.cfg's plan.
#include <cctype>

#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/Stream.h"
#include "startup/InstallPlan.h"
#include "ui/Application.h"
#include "utilities/ShellUtils.h"
#include "wizard/InstallScript.h"
#include "wizard/Ins2.h"

namespace tarnwick::wizard {

namespace {

constexpr const char* kSetupScreen = "Setup Screen";

class ScriptFile {
public:
    explicit ScriptFile(std::string file) : file_(std::move(file)) {}
    std::string String(const std::string& key, const std::string& defaultValue) {
        return platform::Profiles().ReadString(file_, kSetupScreen, key, defaultValue);
    }
    int32_t Integer(const std::string& key, int32_t defaultValue) {
        return platform::ReadProfileInteger(platform::Profiles(), file_, kSetupScreen, key, defaultValue);
    }
    bool Bool(const std::string& key, bool defaultValue) {
        return platform::ReadProfileBool(platform::Profiles(), file_, kSetupScreen, key, defaultValue);
    }
    ui::TColor Color(const std::string& key, ui::TColor defaultValue) {
        return static_cast<ui::TColor>(Integer(key, static_cast<int32_t>(defaultValue)));
    }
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
    font.SetSize(script.Integer(line + " Font Size", font.Size()));
    font.SetPixelsPerInch(script.Integer(line + " Font Pitch", font.PixelsPerInch()));
    font.SetColor(script.Color(line + " Font Color", font.Color()));
    font.SetHeight(script.Integer(line + " Font Height", font.Height()));
    font.SetStyle(ParseFontStyle(script.String(line + " Font Style", "")));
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
        }
        lines.clear();
        std::string current;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\r' || c == '\n') {
                lines.push_back(current);
                current.clear();
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            } else {
                current += c;
            }
        }
        if (!current.empty()) lines.push_back(current);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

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
    std::size_t used = 1;  // the zero that ends the list
    for (const auto& raw : lines) {
        const std::string line = Trimmed(raw);
        if (!line.empty() && line.front() == '[') {
            const auto close = line.find(']');
            inside = close != std::string::npos && SameName(Trimmed(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inside || line.empty() || line.front() == ';') continue;
        if (used + line.size() + 1 > platform::kProfileKeysBuffer) break;
        used += line.size() + 1;
        entries.push_back(line);
    }
    return entries;
}

std::string LookUpMainDirectory(std::string mainDirectory, bool underProgramFiles) {
    const std::string rootName = utilities::SplitFirst(mainDirectory, ',');
    std::string key = utilities::SplitFirst(mainDirectory, ',');
    const std::string name = utilities::SplitFirst(mainDirectory, ',');
    const std::string fallback =
        startup::WindowsDrive() + (underProgramFiles ? "Program Files\\" : "") + mainDirectory;
    const auto root = rootName == "HKEY_LOCAL_MACHINE" ? platform::RootKey::LocalMachine : platform::RootKey::CurrentUser;
    if (key.empty() || key[0] != '\\') key = "\\" + key;
    auto opened = platform::Reg().OpenKey(root, key, false);
    if (!opened) return fallback;
    const std::string found = opened->ReadString(name);
    return found.empty() ? fallback : found;
}

void TDisplayScreen::ReadInstallScript(const std::string& folder) {
    using namespace startup;
    ScriptFile script(folder + "install.cfg");

    ReadTextLine(script, 1, *TextInfo1, kDefaultTextLine1);
    ReadTextLine(script, 2, *TextInfo2, kDefaultTextLine2);
    ReadTextLine(script, 3, *TextInfo3, kDefaultTextLine3);
    ReadTextLine(script, 4, *TextInfo4, kDefaultTextLine4);

    CenterTop = script.Bool("Center Top", false);
    CenterTopStart = script.Integer("Center Top Start", 8);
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
    script.Bool("16Bit App", false);
    script.Bool("32Bit App", true);
    UnderProgramFiles = script.Bool("Under Program Files", true);
    DesktopFolder = script.String("Desktop Folder", "Applications");
    DisplayDesktopOptions = script.Bool("Display Desktop Options", true);
    Publisher = script.String("Publisher", "");
    DisplayVersion = script.String("Display Version", "");

    reboot->SetVisible(RebootOption);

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
    const int32_t count = platform::ReadProfileInteger(platform::Profiles(), script.File(), "INI\\Registry", "Count", -1);
    for (int32_t i = 0; i < count; ++i)
        IniRegEntries.push_back(
            platform::Profiles().ReadString(script.File(), "INI\\Registry", "INIREG " + std::to_string(i), ""));
    ExternalApps.clear();
    for (const auto& entry : script.Keys("Launch Applications"))
        ExternalApps.push_back(WorkDir + (entry.size() > 2 ? entry.substr(2) : std::string()));
    DesktopEntries = script.Keys("Desktop");

    std::vector<std::string> plan;
    if (ReadLines(folder + "finstall.cfg", plan)) InstallFiles = std::move(plan);

    startup::Main_Dir = Main_Dir->Text();
    BuildInstallPlan();
    Main_Dir->SetText(startup::Main_Dir);

    ImageHolder1->Hide();
    LoadLogo1Click();
    if (!BackgroundBitmap.empty()) {
        try {
            SetupScreen->LoadBitmap(WorkDir + BackgroundBitmap);
        } catch (const std::exception&) {
        }
    }

    AdjustFonts1Click();
    LogoPosChanges1Click();
    DisplayStyleChanges1Click();
    ui::Application().ProcessMessages();
    Repaint();
}

}  // namespace tarnwick::wizard
