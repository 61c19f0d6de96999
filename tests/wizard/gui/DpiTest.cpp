// setup.exe on screens of 96, 144 and 192 dots per inch, under Wine and Xvfb, on the walk
// media: the resolution is set in the test prefix (HKCU\Control Panel\Desktop, LogPixels)
// before setup.exe starts, and put back afterwards. On the licence page the wizard's panel,
// its buttons, its texts and the banner's title must have the sizes of 96 DPI times the
// scale, and sit where they sit at 96 DPI times the scale. A screenshot of each resolution
// goes beside the gallery's (TARNWICK_GALLERY_DIR, else the working folder):
// wizard-dpi-96.png, wizard-dpi-144.png, wizard-dpi-192.png.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "GuiDriver.h"

namespace {

using namespace gui;

constexpr const char* kDesktopKey = "Control Panel\\Desktop";

// Sets LogPixels for the programs started from now on, and puts the value back (or removes
// it) when it goes.
class ScreenResolution {
public:
    ScreenResolution() {
        RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
        DWORD size = sizeof previous_;
        had_ = RegQueryValueExA(key_, "LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&previous_), &size) == ERROR_SUCCESS;
    }
    ~ScreenResolution() {
        if (had_) Write(previous_);
        else RegDeleteValueA(key_, "LogPixels");
        RegCloseKey(key_);
    }
    bool Write(DWORD dpi) {
        return RegSetValueExA(key_, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) == ERROR_SUCCESS;
    }

private:
    HKEY key_ = nullptr;
    DWORD previous_ = 96;
    bool had_ = false;
};

// A part of the licence page, found by its window text; a text's size is its font's.
struct Part {
    const char* Text;
    bool IsText;
};
constexpr Part kParts[] = {
    {"&Cancel", false},
    {"&Decline", false},
    {"&Accept", false},
    {"Tarnwick Sample Application 1.0", true},
    {"Click on Accept to continue with install process. pgdn/pgup to view License information.", true},
};

// Screen rectangles of the parts, and of the wizard panel (the parent of the button bar).
std::map<std::string, RECT> MeasureLicencePage(HWND wizard) {
    std::map<std::string, RECT> found;
    for (const Part& part : kParts) {
        const auto windows = Children(wizard, [&](HWND w) { return TextOf(w) == part.Text; });
        if (windows.empty()) continue;
        GetWindowRect(windows.front(), &found[part.Text]);
        if (std::string(part.Text) == "&Cancel") GetWindowRect(GetParent(GetParent(windows.front())), &found["panel"]);
    }
    return found;
}

bool IsText(const std::string& name) {
    for (const Part& part : kParts)
        if (name == part.Text) return part.IsText;
    return false;
}

std::string GalleryFile(const std::string& name) {
    const char* folder = std::getenv("TARNWICK_GALLERY_DIR");
    return folder && *folder ? WindowsPath(folder) + name : name;
}

TEST(WizardDpi, TheLicencePageIsLaidOutAsAt96DpiTimesTheScale) {
    const char* fromEnvironment = std::getenv("TARNWICK_WALK_MEDIA");
    if (!fromEnvironment || !*fromEnvironment) GTEST_SKIP() << "TARNWICK_WALK_MEDIA names no media folder";
    const std::string media = WindowsPath(fromEnvironment);
    ScreenResolution resolution;
    std::map<std::string, RECT> at96;
    for (const int dpi : {96, 144, 192}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        ASSERT_TRUE(resolution.Write(static_cast<DWORD>(dpi)));
        std::string line = "\"" + media + "setup.exe\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(CreateProcessA((media + "setup.exe").c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   media.c_str(), &startup, &process));
        HWND wizard = nullptr, accept = nullptr;
        const bool shown = WaitForButton(process.dwProcessId, kWizardCaption, "&Accept", wizard, accept);
        if (shown) {
            EXPECT_TRUE(SaveScreen(GalleryFile("wizard-dpi-" + std::to_string(dpi) + ".png"), 600));
            const auto parts = MeasureLicencePage(wizard);
            EXPECT_EQ(parts.size(), 6u);
            if (dpi == 96) at96 = parts;
            const double scale = dpi / 96.0;
            for (const auto& [name, rect] : parts) {
                if (!at96.count(name)) continue;
                const RECT& base = at96.at(name);
                // Windows and buttons: the scaled model edges (within a pixel of rounding);
                // texts: the size that a font of the scaled height gives, within 8 per cent.
                const double width = scale * (base.right - base.left), height = scale * (base.bottom - base.top);
                const bool text = IsText(name);
                EXPECT_NEAR(rect.right - rect.left, width, text ? 0.08 * width + 2 : 1.5) << name;
                EXPECT_NEAR(rect.bottom - rect.top, height, text ? 0.08 * height + 2 : 1.5) << name;
            }
            // The buttons keep their places on the panel.
            if (parts.count("&Accept") && parts.count("panel") && at96.count("&Accept")) {
                EXPECT_NEAR(parts.at("&Accept").left - parts.at("panel").left,
                            scale * (at96.at("&Accept").left - at96.at("panel").left), 1.5);
                EXPECT_NEAR(parts.at("&Accept").top - parts.at("panel").top, scale * (at96.at("&Accept").top - at96.at("panel").top),
                            1.5);
            }
            ClickAt(Button(wizard, "&Cancel"));
        }
        EXPECT_TRUE(shown) << "the licence page did not show";
        if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        if (dpi == 96) ASSERT_FALSE(at96.empty());
    }
}

}  // namespace
