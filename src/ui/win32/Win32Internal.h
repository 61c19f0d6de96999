// Inside the win32 toolkit backend: the Windows headers, the peers of the controls and the
// helpers they share. Included only by the backend's own files.
#pragma once

#include "platform/win32/WinApi.h"

#include <commctrl.h>

#include <exception>
#include <map>
#include <memory>
#include <string>

#undef LoadBitmap
#undef DrawText
#undef GetObject

#include "ui/Backend.h"
#include "ui/Control.h"

namespace tarnwick::ui::win32 {

// The class of the toolkit's own windows.
inline constexpr const char* kWindowClass = "TarnwickWindow";

// The model lays out in pixels of a 96-DPI screen. The program is DPI-aware (its manifest
// and SetProcessDPIAware), so on a screen of more dots per inch the backend scales what it
// gives Windows: window bounds, font heights, pictures, column widths and the spacing that
// peers paint, and scales back what Windows reports (sizes of windows and of the screen,
// measured text). At 96 DPI every conversion is the identity.
int ScreenDpi();
// A model length or coordinate in device pixels, rounded to the nearest.
inline int ToDevice(int value) { return MulDiv(value, ScreenDpi(), 96); }
// Device pixels in model pixels: to the nearest, or up (a measured text must fit).
inline int FromDevice(int value) { return MulDiv(value, 96, ScreenDpi()); }
inline int FromDeviceUp(int value) { return value <= 0 ? FromDevice(value) : (value * 96 + ScreenDpi() - 1) / ScreenDpi(); }
// A model rectangle in device pixels. Each edge is scaled on its own, so that controls that
// touch in the model touch on the screen and an edge maps back to the same model edge.
inline RECT ToDevice(const TRect& rect) {
    return RECT{ToDevice(rect.Left), ToDevice(rect.Top), ToDevice(rect.Right), ToDevice(rect.Bottom)};
}

// The few functions of the common controls library that the backend calls. The library is
// loaded when the backend is made, not with the program: under Wine loading it starts the
// desktop process, which a silent run (on the headless backend) never needs. A function
// the library lacks is null.
struct CommonControls {
    BOOL(WINAPI* InitCommonControlsEx)(const INITCOMMONCONTROLSEX*) = nullptr;
    HIMAGELIST(WINAPI* ImageList_Create)(int, int, UINT, int, int) = nullptr;
    int(WINAPI* ImageList_Add)(HIMAGELIST, HBITMAP, HBITMAP) = nullptr;
    BOOL(WINAPI* ImageList_Destroy)(HIMAGELIST) = nullptr;
};
const CommonControls& Comctl();

// A COLORREF for a model colour (system colours through GetSysColor).
COLORREF ToColorRef(TColor color);
// A font for the model font; the caller owns it. A missing face falls back to the
// system's message font face.
HFONT MakeFont(const TFont& font);

// GDI objects owned by one-line wrappers.
struct GdiDeleter {
    void operator()(HGDIOBJ object) const {
        if (object) DeleteObject(object);
    }
};
using UniqueBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiDeleter>;
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiDeleter>;
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiDeleter>;

// The body of one control: a window. Custom-class windows get their messages through
// OnMessage; standard controls are found by their parent through a window property and
// get their notifications through OnCommand and OnNotify.
class WindowPeer : public ControlPeer {
public:
    explicit WindowPeer(TControl& control) : control_(control) {}
    ~WindowPeer() override;
    WindowPeer(const WindowPeer&) = delete;
    WindowPeer& operator=(const WindowPeer&) = delete;

    void* NativeHandle() const override { return hwnd_; }
    void Changed(Change what) override;
    TControl& Control() const { return control_; }
    HWND Hwnd() const { return hwnd_; }

    // Messages of the toolkit's own windows.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Notifications a standard control sends to its parent.
    virtual void OnCommand(WORD code) {}
    virtual LRESULT OnNotify(NMHDR* header) { return 0; }
    // Paints the control's own face (no children) into dc, client coordinates. Shared by
    // WM_PAINT and WM_PRINTCLIENT.
    virtual void Paint(HDC dc) {}
    // The brush standard child controls take as their background.
    HBRUSH BackgroundBrush();

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static WindowPeer* FromHandle(HWND hwnd);

protected:
    // Creates the window at the control's bounds, under the parent control's window.
    void CreateCustom(DWORD style, DWORD exStyle = 0);
    void CreateStandard(const char* className, DWORD style, DWORD exStyle, const std::string& text);
    // A standard control that the toolkit paints itself (a label is a Static: its window
    // text and class tell assistive technology its name and role, and Alt + its accelerator
    // works as in dialogs); every other message goes to the control's own procedure.
    void PaintStandardControl();
    // What a message not handled here does: the standard control's procedure, or the default.
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The control's bounds in device pixels, relative to the parent window.
    RECT DeviceBounds() const { return ToDevice(control_.BoundsRect()); }
    HWND ParentHwnd() const;
    void ApplyFont();
    void ApplyBounds();
    // Paints what lies behind the control (its parent's face), so that it shows through.
    void PaintParentBackground(HDC dc);
    void FillBackground(HDC dc, const RECT& rect);
    int ControlId() const { return id_; }

    TControl& control_;
    HWND hwnd_ = nullptr;
    UniqueFont font_;
    UniqueBrush brush_;
    TColor brushColor_ = clNone;
    int id_ = 0;
    bool custom_ = false;
    WNDPROC standardProc_ = nullptr;

private:
    static LRESULT CALLBACK StandardPaintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// Where the keyboard focus is, told to the model: the control whose window holds it.
void ReportFocus();
// Enter, Escape, Tab and Alt + letter on one of the toolkit's forms, handled by the form
// (TForm::DialogKey, TForm::PressAccelerator). True when the message was used up.
bool HandleFormKey(HWND root, const MSG& message);

// Makes the peer of a control (the kind chosen by the control's class).
std::unique_ptr<ControlPeer> MakePeer(TControl& control);

// An exception caught in a window procedure, rethrown by the message loop.
void KeepPendingException(std::exception_ptr error);

}  // namespace tarnwick::ui::win32
