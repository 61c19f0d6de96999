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
};

// Makes the peer of a control (the kind chosen by the control's class).
std::unique_ptr<ControlPeer> MakePeer(TControl& control);

// An exception caught in a window procedure, rethrown by the message loop.
void KeepPendingException(std::exception_ptr error);

}  // namespace tarnwick::ui::win32
