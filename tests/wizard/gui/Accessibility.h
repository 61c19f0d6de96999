// What assistive technology reads from setup.exe's windows, asked from another process as a
// screen reader asks: each visible window's text, and the name and role that the accessible
// object of its client area (AccessibleObjectFromWindow, oleacc) gives. Also typed keys
// through SendInput and the window that has the keyboard focus. Header only, Windows only;
// the caller initialises COM (ComScope).
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "GuiDriver.h"

namespace gui {

// COM for the scope of a read-back.
struct ComScope {
    ComScope() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComScope() { CoUninitialize(); }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
};

struct ReadBack {
    HWND Window = nullptr;
    std::string Class;
    std::string Text;  // the window text (WM_GETTEXT)
    std::string Name;  // accName of the client object
    long Role = 0;     // accRole of the client object
    std::string Error;  // the calls that failed, with their results
};

inline std::string Narrow(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    narrow.resize(narrow.find('\0'));
    return narrow;
}

// IAccessible's interface id. Written out: with mingw-w64 the import library of oleacc
// resolves the symbol IID_IAccessible to a thunk of the DLL instead of the id.
inline constexpr GUID kIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

inline ReadBack ReadAccessible(HWND window) {
    ReadBack read{window, ClassOf(window), TextOf(window), "", 0, ""};
    IAccessible* accessible = nullptr;
    HRESULT result = AccessibleObjectFromWindow(window, OBJID_CLIENT, kIidAccessible, reinterpret_cast<void**>(&accessible));
    if (FAILED(result) || !accessible) {
        read.Error = "AccessibleObjectFromWindow " + std::to_string(static_cast<unsigned long>(result));
        return read;
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    result = accessible->get_accName(self, &name);
    if (result == S_OK && name) read.Name = Narrow(name);
    else read.Error += "get_accName " + std::to_string(static_cast<unsigned long>(result)) + " ";
    SysFreeString(name);
    VARIANT role;
    VariantInit(&role);
    result = accessible->get_accRole(self, &role);
    if (result == S_OK && role.vt == VT_I4) read.Role = role.lVal;
    else read.Error += "get_accRole " + std::to_string(static_cast<unsigned long>(result));
    VariantClear(&role);
    accessible->Release();
    return read;
}

// The top window and every visible window inside it, in the order of the window tree.
inline std::vector<ReadBack> ReadAccessibleTree(HWND top) {
    std::vector<ReadBack> found{ReadAccessible(top)};
    for (HWND window : Children(top, [](HWND) { return true; })) found.push_back(ReadAccessible(window));
    return found;
}

inline std::string RoleText(long role) {
    char text[64] = {};
    GetRoleTextA(static_cast<DWORD>(role), text, sizeof text);
    return text;
}

// One line per window that has a name or a text: class, role, name, text.
inline std::string Describe(const std::vector<ReadBack>& tree) {
    std::string lines;
    for (const ReadBack& read : tree) {
        if (read.Name.empty() && read.Text.empty()) continue;
        std::string text = read.Text.substr(0, 60);
        for (char& c : text)
            if (c == '\r' || c == '\n') c = ' ';
        lines += "  " + read.Class + " | " + RoleText(read.Role) + " | name \"" + read.Name + "\" | text \"" + text + "\"" +
                 (read.Error.empty() ? "" : " | " + read.Error) + "\n";
    }
    return lines;
}

// The visible window whose accessible name is exactly this, or nullptr.
inline const ReadBack* FindByName(const std::vector<ReadBack>& tree, const std::string& name) {
    for (const ReadBack& read : tree)
        if (read.Name == name) return &read;
    return nullptr;
}

// The kinds of window a caption is read from. The role expected of each is the one that the
// system's standard accessible object gives a window of that standard class and style in
// this process: "static text" and "push button" on Windows; Wine 8 gives "client" to every
// class but Edit.
enum class Kind { Window, StaticText, PushButton, CheckBox, RadioButton };

inline long StandardRole(Kind kind) {
    if (kind == Kind::Window) return ROLE_SYSTEM_CLIENT;
    const char* className = kind == Kind::StaticText ? "STATIC" : "BUTTON";
    const DWORD style = kind == Kind::StaticText    ? SS_LEFT
                        : kind == Kind::PushButton ? BS_PUSHBUTTON
                        : kind == Kind::CheckBox   ? BS_CHECKBOX
                                                   : BS_RADIOBUTTON;
    HWND window = CreateWindowExA(0, className, "x", WS_POPUP | style, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    long role = 0;
    IAccessible* accessible = nullptr;
    if (SUCCEEDED(CreateStdAccessibleObject(window, OBJID_CLIENT, kIidAccessible, reinterpret_cast<void**>(&accessible))) &&
        accessible) {
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        VARIANT value;
        VariantInit(&value);
        if (accessible->get_accRole(self, &value) == S_OK && value.vt == VT_I4) role = value.lVal;
        accessible->Release();
    }
    DestroyWindow(window);
    return role;
}

struct Expected {
    std::string Name;
    Kind Is;
};

// Reads a page back and lists it under its title; each expected name must be there with its
// role, and be the window's own text without accelerator marks.
inline void ExpectReadsBack(HWND top, const std::string& page, const std::vector<Expected>& expected, std::ostream& listing) {
    const auto tree = ReadAccessibleTree(top);
    listing << page << "\n" << Describe(tree);
    for (const Expected& e : expected) {
        const ReadBack* found = FindByName(tree, e.Name);
        EXPECT_NE(found, nullptr) << page << ": nothing reads \"" << e.Name << "\"\n" << Describe(tree);
        if (!found) continue;
        EXPECT_EQ(RoleText(found->Role), RoleText(StandardRole(e.Is))) << page << ": " << e.Name;
        std::string text = found->Text;
        text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
        EXPECT_EQ(text, e.Name) << page;
    }
}

// A key typed: down and up, with Alt held when alt is set.
inline void TypeKey(WORD key, bool alt = false) {
    std::vector<INPUT> inputs;
    auto add = [&](WORD code, bool up) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = code;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    if (alt) add(VK_MENU, false);
    add(key, false);
    add(key, true);
    if (alt) add(VK_MENU, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The window with the keyboard focus in the thread that owns window.
inline HWND FocusOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

}  // namespace gui
