// setup.exe walked through by real mouse clicks, under Wine and Xvfb: started in a media
// folder that the media tool built from the example application (with this build's
// setup.exe on it), it expands the media in its bootstrap window, opens on the licence
// page, and is clicked through Accept and Next to the summary page, then cancelled. A
// screenshot of the whole screen (the banner with the page) is saved for each page into
// the working folder: wizard-0-expanding.png, wizard-1-licence.png, wizard-2-destination.png,
// wizard-3-folders.png, wizard-4-summary.png.
//
// The media folder comes from TARNWICK_WALK_MEDIA (walk.sh builds it and runs this test).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include "stb_image_write.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

using Clock = std::chrono::steady_clock;
// A bound on waiting for the program, so that a broken run ends instead of hanging; never a
// measure of speed.
constexpr auto kPatience = std::chrono::seconds(60);

std::string WindowsPath(std::string path) {
    if (!path.empty() && path[0] == '/') {
        for (auto& c : path)
            if (c == '/') c = '\\';
        path = "Z:" + path;
    }
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path;
}

// The window's text as the window itself answers (GetWindowText would give only the
// caption it was created with, for a window of another process).
std::string TextOf(HWND window) {
    char text[8192] = {};
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &result);
    return text;
}

std::string ClassOf(HWND window) {
    char name[128] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The visible top-level window of the process with this caption.
HWND TopWindow(DWORD processId, const std::string& caption) {
    struct Search {
        DWORD Id;
        const std::string* Caption;
        HWND Found;
    } search{processId, &caption, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->Id && IsWindowVisible(window) && TextOf(window) == *s->Caption) {
                s->Found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// The visible child windows of a window (at any depth) that pass the test.
std::vector<HWND> Children(HWND top, const std::function<bool(HWND)>& test) {
    struct Search {
        const std::function<bool(HWND)>* Test;
        std::vector<HWND> Found;
    } search{&test, {}};
    EnumChildWindows(
        top,
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (IsWindowVisible(window) && (*s->Test)(window)) s->Found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

HWND Button(HWND top, const std::string& caption) {
    const auto found = Children(top, [&](HWND w) { return ClassOf(w) == "Button" && TextOf(w) == caption; });
    return found.empty() ? nullptr : found.front();
}

// Texts of the visible edit controls (the memos and the directory field).
std::vector<std::string> EditTexts(HWND top) {
    std::vector<std::string> texts;
    for (HWND edit : Children(top, [](HWND w) { return ClassOf(w) == "Edit"; })) texts.push_back(TextOf(edit));
    return texts;
}

bool AnyContains(const std::vector<std::string>& texts, const std::string& part) {
    for (const auto& text : texts)
        if (text.find(part) != std::string::npos) return true;
    return false;
}

bool WaitFor(const std::function<bool()>& ready) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
        if (ready()) return true;
        Sleep(50);
    }
    return ready();
}

// A real left click at the centre of a window: the cursor moves there and the mouse button
// goes down and up through SendInput.
void ClickAt(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    const int x = (rect.left + rect.right) / 2;
    const int y = (rect.top + rect.bottom) / 2;
    SetCursorPos(x, y);
    INPUT inputs[2] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    SendInput(2, inputs, sizeof(INPUT));
}

// The whole screen as a PNG in the working folder; false when it could not be written.
bool SaveScreen(const std::string& name) {
    Sleep(300);  // let the last paint reach the screen
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    const auto* bgra = static_cast<const uint8_t*>(bits);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        rgb[i * 3] = bgra[i * 4 + 2];
        rgb[i * 3 + 1] = bgra[i * 4 + 1];
        rgb[i * 3 + 2] = bgra[i * 4];
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return stbi_write_png(name.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

std::vector<std::string> Workspaces() {
    char windowsDir[MAX_PATH];
    GetWindowsDirectoryA(windowsDir, MAX_PATH);
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(windowsDir) + "\\Temp\\twk2000_*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

constexpr const char* kWizardCaption = "Tarnwick 2000 (http://www.tarnwick.example/)";

TEST(WizardWalk, ClickedFromTheLicenceToTheSummary) {
    const char* fromEnvironment = std::getenv("TARNWICK_WALK_MEDIA");
    if (!fromEnvironment || !*fromEnvironment) GTEST_SKIP() << "TARNWICK_WALK_MEDIA names no media folder";
    const std::string media = WindowsPath(fromEnvironment);
    const std::string program = media + "setup.exe";
    ASSERT_NE(GetFileAttributesA(program.c_str()), INVALID_FILE_ATTRIBUTES) << program;
    ASSERT_NE(GetFileAttributesA((media + "disk.002").c_str()), INVALID_FILE_ATTRIBUTES);
    const auto workspacesBefore = Workspaces();

    std::string line = "\"" + program + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, media.c_str(),
                               &startup, &process))
        << GetLastError();
    struct Ender {
        PROCESS_INFORMATION& p;
        ~Ender() {
            if (WaitForSingleObject(p.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(p.hProcess, 99);
            CloseHandle(p.hThread);
            CloseHandle(p.hProcess);
        }
    } ender{process};
    const DWORD id = process.dwProcessId;

    // The bootstrap window over the banner's design texts.
    HWND unzip = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (unzip = TopWindow(id, "TWK2000 - Setup")) != nullptr; }))
        << "no bootstrap window";
    RECT client;
    GetClientRect(unzip, &client);
    EXPECT_EQ(client.right, 339);
    EXPECT_EQ(client.bottom, 71);
    EXPECT_TRUE(SaveScreen("wizard-0-expanding.png"));

    // The licence page: Accept and Decline, the licence text.
    HWND wizard = nullptr;
    HWND accept = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        wizard = TopWindow(id, kWizardCaption);
        return wizard && (accept = Button(wizard, "&Accept")) != nullptr;
    })) << "the licence page did not show";
    EXPECT_EQ(TopWindow(id, "TWK2000 - Setup"), nullptr);
    EXPECT_NE(Button(wizard, "&Decline"), nullptr);
    EXPECT_EQ(Button(wizard, "&Next >>"), nullptr);
    EXPECT_EQ(Button(wizard, "<< &Back"), nullptr);
    EXPECT_TRUE(AnyContains(EditTexts(wizard), "TARNWICK SAMPLE APPLICATION - LICENCE AGREEMENT"));
    RECT screen;
    GetWindowRect(wizard, &screen);
    EXPECT_EQ(screen.right - screen.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(screen.bottom - screen.top, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_TRUE(SaveScreen("wizard-1-licence.png"));

    // Accept: the destination page with the script's directory.
    ClickAt(accept);
    HWND next = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (next = Button(wizard, "&Next >>")) != nullptr && !Button(wizard, "&Accept"); }))
        << "Accept did not lead on";
    EXPECT_NE(Button(wizard, "<< &Back"), nullptr);
    EXPECT_TRUE(AnyContains(EditTexts(wizard), "Tarnwick Sample\\"));
    EXPECT_TRUE(SaveScreen("wizard-2-destination.png"));

    // Next: the program folders with three rows per shortcut entry.
    ClickAt(next);
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        const auto lists = Children(wizard, [](HWND w) { return ClassOf(w) == "SysListView32"; });
        list = lists.empty() ? nullptr : lists.front();
        // The list exists from the start; the page is there once it shows its rows.
        return list != nullptr && IsWindowVisible(list) && SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) > 0;
    })) << "the folders page did not show";
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 9);
    EXPECT_TRUE(SaveScreen("wizard-3-folders.png"));

    // Next: the summary, with "Install" on the default button.
    ClickAt(Button(wizard, "&Next >>"));
    ASSERT_TRUE(WaitFor([&] { return Button(wizard, "&Install") != nullptr; })) << "the summary page did not show";
    EXPECT_TRUE(AnyContains(EditTexts(wizard), "Install To: "));
    EXPECT_TRUE(AnyContains(EditTexts(wizard), "Tarnwick Sample\\Tools\\Editors: Level Helper"));
    EXPECT_TRUE(SaveScreen("wizard-4-summary.png"));

    // Cancel: the program ends and takes its workspace folder with it.
    ClickAt(Button(wizard, "&Cancel"));
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0) << "Cancel did not end setup";
    DWORD status = 99;
    GetExitCodeProcess(process.hProcess, &status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(Workspaces(), workspacesBefore);
}

}  // namespace
