// Driving setup.exe's real windows from another process under Wine and Xvfb: finding its
// windows and controls, reading their texts, real mouse clicks through SendInput, waiting
// with a bound, and screenshots of the whole screen as PNG files. Included by one source
// file or several of each GUI test program.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/MouseClick.h"
#include "support/StbImageWrite.h"

namespace gui {

using Clock = std::chrono::steady_clock;
// A bound on waiting for the program, so that a broken run ends instead of hanging; never a
// measure of speed.
constexpr auto kPatience = std::chrono::seconds(60);
// The caption of setup.exe's full-screen wizard (and of the uninstaller's) for the example.
constexpr const char* kWizardCaption = "Tarnwick 2000 (http://www.tarnwick.example/)";

inline std::string WindowsPath(std::string path) {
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
inline std::string TextOf(HWND window) {
    char text[8192] = {};
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &result);
    return text;
}

inline std::string ClassOf(HWND window) {
    char name[128] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The visible top-level window of the process with this caption.
inline HWND TopWindow(DWORD processId, const std::string& caption) {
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
inline std::vector<HWND> Children(HWND top, const std::function<bool(HWND)>& test) {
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

inline HWND Button(HWND top, const std::string& caption) {
    const auto found = Children(top, [&](HWND w) { return ClassOf(w) == "Button" && TextOf(w) == caption; });
    return found.empty() ? nullptr : found.front();
}

// The visible message box (#32770) of the process, if one is shown.
inline HWND DialogOf(DWORD processId) {
    struct Search {
        DWORD Id;
        HWND Found;
    } search{processId, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->Id && IsWindowVisible(window) && ClassOf(window) == "#32770") {
                s->Found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// The text of a message box: its static controls, joined.
inline std::string DialogText(HWND dialog) {
    std::string text;
    for (HWND label : Children(dialog, [](HWND w) { return ClassOf(w) == "Static"; })) text += TextOf(label);
    return text;
}

// Texts of the visible edit controls (the memos and the directory field).
inline std::vector<std::string> EditTexts(HWND top) {
    std::vector<std::string> texts;
    for (HWND edit : Children(top, [](HWND w) { return ClassOf(w) == "Edit"; })) texts.push_back(TextOf(edit));
    return texts;
}

inline bool AnyContains(const std::vector<std::string>& texts, const std::string& part) {
    for (const auto& text : texts)
        if (text.find(part) != std::string::npos) return true;
    return false;
}

// Polls until ready, every poll interval, for at most the patience.
inline bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds poll = std::chrono::milliseconds(50)) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
        if (ready()) return true;
        Sleep(static_cast<DWORD>(poll.count()));
    }
    return ready();
}

// Waits until the process shows a top window of that caption holding a button of that
// caption: true, with both, when it does.
inline bool WaitForButton(DWORD processId, const std::string& caption, const std::string& buttonCaption, HWND& top,
                          HWND& button) {
    return WaitFor([&] {
        top = TopWindow(processId, caption);
        return top && (button = Button(top, buttonCaption)) != nullptr;
    });
}

// A real left click at the centre of a window: the cursor moves there and the mouse button
// goes down and up.
inline void ClickAt(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    const int x = (rect.left + rect.right) / 2;
    const int y = (rect.top + rect.bottom) / 2;
    tarnwick::test::ClickScreenPoint(x, y);
}

// The whole screen as a PNG in the working folder; false when it could not be written.
// settleMs lets the last paint reach the screen first.
inline bool SaveScreen(const std::string& name, DWORD settleMs = 300) {
    Sleep(settleMs);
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

inline std::vector<std::string> Workspaces() {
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

}  // namespace gui
