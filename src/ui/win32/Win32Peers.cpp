// The windows of the controls: one peer class per kind of control.
#include "ui/win32/Win32Internal.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "ui/AnimatedImage.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/DirectoryEdit.h"
#include "ui/Form.h"
#include "ui/GradientPanel.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ListView.h"
#include "ui/Memo.h"
#include "ui/PageBook.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"
#include "ui/RadioButton.h"

namespace tarnwick::ui::win32 {

namespace {

// Name of the window property that links a window to its peer. FromHandle reads it, so windows
// without it count as foreign.
constexpr const char* kPeerProperty = "TarnwickPeer";
// Child ids start at 1000 and only grow; ids of destroyed windows are not reused.
int nextControlId = 1000;

// Runs a model event from a window message: exceptions go to the application's error box.
template <class F>
void Handle(F&& handler) {
    Application().Dispatch(std::forward<F>(handler));
}

// Draws a 1-pixel bevel around rect and moves rect inside it.
void DrawBevel(HDC dc, RECT& rect, TBevelCut cut) {
    // bvNone draws nothing and leaves rect unchanged. Otherwise BF_ADJUST shrinks rect by the
    // one-pixel edge.
    if (cut == bvNone) return;
    DrawEdge(dc, &rect, cut == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
}

// A 32-bit top-down DIB of one frame of a picture, alpha premultiplied, for AlphaBlend.
// With transparent set, pixels of the bottom-left pixel's colour get alpha 0.
UniqueBitmap MakeFrameBitmap(const TPicture& picture, std::size_t frame, bool transparent) {
    // An out-of-range frame gives null.
    if (frame >= picture.Frames().size()) return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.Width();
    // A negative height makes the DIB top-down, so row 0 of the RGBA data is the top row.
    info.bmiHeader.biHeight = -picture.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return nullptr;
    const TColor key = transparent ? picture.TransparentColor() : clNone;
    const auto& rgba = picture.Frames()[frame].Rgba;
    auto* out = static_cast<uint8_t*>(bits);
    const std::size_t pixels = static_cast<std::size_t>(picture.Width()) * picture.Height();
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint8_t r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2];
        uint8_t a = rgba[i * 4 + 3];
        // Pixels are written premultiplied, in BGRA order: r = 200 with a = 128 gives 200*128/255
        // = 100. Keyed pixels get alpha 0 and so become all zero, transparent black.
        if (ColorOf(r, g, b) == key) a = 0;
        out[i * 4] = static_cast<uint8_t>(b * a / 255);
        out[i * 4 + 1] = static_cast<uint8_t>(g * a / 255);
        out[i * 4 + 2] = static_cast<uint8_t>(r * a / 255);
        out[i * 4 + 3] = a;
    }
    return bitmap;
}

// A monochrome mask of a picture's first frame: set bits where the transparent rule hides
// the pixel (the bottom-left pixel's colour).
UniqueBitmap MakeMask(const TPicture& picture) {
    // CreateBitmap rows are WORD-aligned, so the stride rounds the width up to 16 bits: 20 pixels
    // take (35/16)*2 = 4 bytes. Bit 0x80 of each byte is the leftmost of its eight pixels.
    const int stride = ((picture.Width() + 15) / 16) * 2;
    std::vector<uint8_t> bits(static_cast<std::size_t>(stride) * picture.Height(), 0);
    const TColor key = picture.TransparentColor();
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.PixelColor(x, y) == key) bits[static_cast<std::size_t>(y) * stride + x / 8] |= uint8_t(0x80 >> (x % 8));
    return UniqueBitmap(CreateBitmap(picture.Width(), picture.Height(), 1, 1, bits.data()));
}

// The whole width × height source is stretched to the target. AC_SRC_ALPHA expects premultiplied
// pixels, which is how MakeFrameBitmap makes them.
void BlendBitmap(HDC dc, HBITMAP bitmap, int width, int height, const RECT& target) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, source, 0, 0, width,
               height, blend);
    SelectObject(source, old);
    DeleteDC(source);
}

// Where a picture goes inside a client rectangle.
RECT PictureTarget(const RECT& client, int width, int height, bool stretch, bool center) {
    // Without stretch, the picture keeps its size at the top left or is centred. A picture larger
    // than the client gets a negative offset and is cropped evenly: a client 100 wide and a
    // picture 140 wide give an offset of -20.
    if (stretch) return client;
    RECT target = {0, 0, width, height};
    if (center) OffsetRect(&target, (client.right - width) / 2, (client.bottom - height) / 2);
    return target;
}

// A tooltip that shows a text over one window.
void AddTooltip(HWND owner, HWND tool, const std::string& text) {
    if (text.empty()) return;
    HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!tip) return;
    TOOLINFOA info = {};
    info.cbSize = sizeof info;
    // TTF_IDISHWND makes uId the tool's window. TTF_SUBCLASS lets the tooltip watch that window's
    // mouse messages itself.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = owner;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = const_cast<char*>(text.c_str());
    SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

// The error of a failed window creation: the control and the system's error code.
std::string CreationError(const TControl& control) {
    // An unnamed control is named by its type's typeid name.
    const std::string name = control.Name().empty() ? typeid(control).name() : control.Name();
    return "Cannot create a window for " + name + " (error " + std::to_string(GetLastError()) + ")";
}

}  // namespace

// ---- WindowPeer ----

WindowPeer::~WindowPeer() {
    // Order matters: the standard procedure is put back, and the property and user data cleared,
    // before DestroyWindow. The destroy messages therefore no longer reach this peer while it is
    // being destroyed.
    if (hwnd_) {
        if (standardProc_) SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(standardProc_));
        RemovePropA(hwnd_, kPeerProperty);
        if (custom_) SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

WindowPeer* WindowPeer::FromHandle(HWND hwnd) {
    // Null for a null handle and for any window without the peer property.
    return hwnd ? static_cast<WindowPeer*>(GetPropA(hwnd, kPeerProperty)) : nullptr;
}

LRESULT CALLBACK WindowPeer::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowPeer* peer = nullptr;
    // The peer comes from the creation parameter CreateCustom passes and is stored at once.
    // Messages that come before WM_NCCREATE find no peer and go to DefWindowProc.
    if (message == WM_NCCREATE) {
        peer = static_cast<WindowPeer*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(peer));
        peer->hwnd_ = hwnd;
    } else {
        peer = reinterpret_cast<WindowPeer*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    }
    if (!peer) return DefWindowProcA(hwnd, message, wParam, lParam);
    try {
        // WM_NCDESTROY is the window's last message. The peer is detached so it knows its window
        // is gone.
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            peer->hwnd_ = nullptr;
            return DefWindowProcA(hwnd, message, wParam, lParam);
        }
        return peer->OnMessage(message, wParam, lParam);
    } catch (...) {
        // Exceptions must not unwind through Windows, so they are kept for the message loop to
        // rethrow.
        KeepPendingException(std::current_exception());
        return 0;
    }
}

// Null when the control has no parent, or when the parent has no window yet.
HWND WindowPeer::ParentHwnd() const {
    TControl* parent = control_.Parent();
    return parent ? static_cast<HWND>(parent->NativeHandle()) : nullptr;
}

void WindowPeer::CreateCustom(DWORD style, DWORD exStyle) {
    custom_ = true;
    HWND parent = ParentHwnd();
    // A control without a parent window becomes a top-level window: no WS_CHILD, not shown at
    // creation, and id 0, because the HMENU argument of a top-level window would be read as a
    // menu.
    if (parent) style |= WS_CHILD | WS_CLIPSIBLINGS;
    if (parent && control_.Visible()) style |= WS_VISIBLE;
    id_ = parent ? nextControlId++ : 0;
    const RECT bounds = DeviceBounds();
    // WS_EX_CONTROLPARENT lets the dialog manager tab into this window's children. WS_CLIPCHILDREN
    // keeps the window's painting off them.
    HWND made = CreateWindowExA(exStyle | WS_EX_CONTROLPARENT, kWindowClass, "", style | WS_CLIPCHILDREN, bounds.left,
                                bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                                parent ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)) : nullptr,
                                GetModuleHandleA(nullptr), this);
    if (!made) throw EOSError(CreationError(control_));
    hwnd_ = made;
    // The property is set only after creation, so FromHandle does not find the peer during
    // WM_CREATE.
    SetPropA(hwnd_, kPeerProperty, this);
    ApplyFont();
}

// Standard classes keep their own window procedure, so no creation parameter is passed. The
// disabled state and a tooltip on the parent are applied here.
void WindowPeer::CreateStandard(const char* className, DWORD style, DWORD exStyle, const std::string& text) {
    HWND parent = ParentHwnd();
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    if (control_.Visible()) style |= WS_VISIBLE;
    if (!control_.Enabled()) style |= WS_DISABLED;
    id_ = nextControlId++;
    const RECT bounds = DeviceBounds();
    hwnd_ = CreateWindowExA(exStyle, className, text.c_str(), style, bounds.left, bounds.top, bounds.right - bounds.left,
                            bounds.bottom - bounds.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                            GetModuleHandleA(nullptr), nullptr);
    if (!hwnd_) throw EOSError(CreationError(control_));
    SetPropA(hwnd_, kPeerProperty, this);
    ApplyFont();
    if (control_.ShowHint() && parent) AddTooltip(parent, hwnd_, control_.Hint());
}

// Subclasses the standard window and keeps the replaced procedure for DefaultProc and for
// restoring. It needs hwnd_ and the peer property, so it is called after CreateStandard.
void WindowPeer::PaintStandardControl() {
    standardProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowPeer::StandardPaintProc)));
}

LRESULT CALLBACK WindowPeer::StandardPaintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The peer is found through the property. On WM_NCDESTROY, the standard procedure is put back
    // and standardProc_ cleared before forwarding. Every other message goes to OnMessage, whose
    // unhandled cases reach the standard procedure through DefaultProc.
    WindowPeer* peer = FromHandle(hwnd);
    if (!peer || !peer->standardProc_) return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        const WNDPROC standard = peer->standardProc_;
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(standard));
        peer->standardProc_ = nullptr;
        return CallWindowProcA(standard, hwnd, message, wParam, lParam);
    }
    try {
        return peer->OnMessage(message, wParam, lParam);
    } catch (...) {
        KeepPendingException(std::current_exception());
        return 0;
    }
}

LRESULT WindowPeer::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (standardProc_) return CallWindowProcA(standardProc_, hwnd_, message, wParam, lParam);
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

// The peer owns the font; the window only refers to it, so font_ must live as long as the window
// uses it. TRUE redraws at once.
void WindowPeer::ApplyFont() {
    font_.reset(MakeFont(control_.Font()));
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
}

void WindowPeer::ApplyBounds() {
    const RECT bounds = DeviceBounds();
    // SWP_NOZORDER and SWP_NOACTIVATE keep a move from reordering windows or taking activation.
    SetWindowPos(hwnd_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void WindowPeer::Changed(Change what) {
    if (!hwnd_) return;
    switch (what) {
        case Change::Bounds: ApplyBounds(); break;
        // SW_SHOWNA shows the window without activating it.
        case Change::Visible: ShowWindow(hwnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE); break;
        case Change::Enabled: EnableWindow(hwnd_, control_.Enabled()); break;
        case Change::Font: ApplyFont(); InvalidateRect(hwnd_, nullptr, TRUE); break;
        case Change::Focus: ::SetFocus(hwnd_); break;
        default:
            // Children too: transparent labels and pictures show this control's face.
            // A repaint (Change::Picture) happens at once.
            RedrawWindow(hwnd_, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ALLCHILDREN | (what == Change::Picture ? RDW_UPDATENOW : 0));
            break;
    }
}

HBRUSH WindowPeer::BackgroundBrush() {
    // Cached, and rebuilt only when the control's colour differs from the one the brush was made
    // for. The peer keeps ownership, so the WM_CTLCOLOR handlers can return the brush without
    // handing it over.
    if (!brush_ || brushColor_ != control_.Color()) {
        brush_.reset(CreateSolidBrush(ToColorRef(control_.Color())));
        brushColor_ = control_.Color();
    }
    return brush_.get();
}

void WindowPeer::FillBackground(HDC dc, const RECT& rect) { FillRect(dc, &rect, BackgroundBrush()); }

// Shifts the viewport by the control's device offset, so the parent's Paint lands under the
// control: at model (10, 20) on a 144-DPI screen, the shift is (-15, -30). Without a parent peer,
// the control's own background is filled.
void WindowPeer::PaintParentBackground(HDC dc) {
    TControl* parent = control_.Parent();
    auto* parentPeer = parent ? dynamic_cast<WindowPeer*>(parent->Peer()) : nullptr;
    if (!parentPeer) {
        RECT client;
        GetClientRect(hwnd_, &client);
        FillBackground(dc, client);
        return;
    }
    POINT old;
    OffsetViewportOrgEx(dc, -ToDevice(control_.Left()), -ToDevice(control_.Top()), &old);
    parentPeer->Paint(dc);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

LRESULT WindowPeer::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Claims the background as erased. WM_PAINT covers the whole client, so erasing first
        // would only flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd_, &ps);
            RECT client;
            GetClientRect(hwnd_, &client);
            // Painted off screen first, so that bands and text do not flicker.
            HDC memory = CreateCompatibleDC(dc);
            // At least 1 by 1, so an empty client still gets a valid bitmap.
            HBITMAP canvas = CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
            HGDIOBJ old = SelectObject(memory, canvas);
            Paint(memory);
            BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteObject(canvas);
            DeleteDC(memory);
            EndPaint(hwnd_, &ps);
            return 0;
        }
        // Paints straight into the given DC, without the off-screen buffer.
        case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wParam)); return 0;
        case WM_COMMAND:
            // Standard controls send their notifications to the parent, which hands them to the
            // child's peer found from lParam. A command from a menu or accelerator has no child
            // window and goes to the default.
            if (auto* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
                child->OnCommand(HIWORD(wParam));
                return 0;
            }
            break;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (auto* child = FromHandle(header->hwndFrom)) return child->OnNotify(header);
            break;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            // Child controls draw transparently over this window's brush, in their own font
            // colour.
            SetBkMode(dc, TRANSPARENT);
            if (auto* child = FromHandle(reinterpret_cast<HWND>(lParam))) SetTextColor(dc, ToColorRef(child->Control().Font().Color()));
            return reinterpret_cast<LRESULT>(BackgroundBrush());
        }
        case WM_SETCURSOR:
            // Keeps the wait cursor over the toolkit's windows while the application shows it.
            // Returning TRUE stops further cursor handling.
            if (Application().ScreenCursor() == crHourGlass) {
                SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
                return TRUE;
            }
            break;
        default: break;
    }
    return DefaultProc(message, wParam, lParam);
}

void ReportFocus() {
    // Walks up from the focused window to the first one with a peer, so the inner edit of a
    // directory edit reports its container. Focus on the form itself reports null; focus outside
    // the toolkit's windows reports nothing.
    for (HWND window = GetFocus(); window; window = GetParent(window)) {
        WindowPeer* peer = WindowPeer::FromHandle(window);
        if (!peer) continue;
        TControl& control = peer->Control();
        if (TForm* form = control.ParentForm()) form->FocusChangedByBackend(&control == form ? nullptr : &control);
        return;
    }
}

bool HandleFormKey(HWND root, const MSG& message) {
    auto* peer = WindowPeer::FromHandle(root);
    auto* form = peer ? dynamic_cast<TForm*>(&peer->Control()) : nullptr;
    if (!form) return false;
    // A handler that throws has still used the key: the dialog manager must not press the
    // button a second time. Hence used is true until the form says otherwise.
    bool used = false;
    if (message.message == WM_KEYDOWN) {
        TDialogKey key;
        // Only Enter, Escape, Tab and Shift+Tab are handled; any other key goes the normal way.
        switch (message.wParam) {
            case VK_RETURN: key = TDialogKey::Enter; break;
            case VK_ESCAPE: key = TDialogKey::Escape; break;
            // GetKeyState's high bit makes the value negative while Shift is down.
            case VK_TAB: key = GetKeyState(VK_SHIFT) < 0 ? TDialogKey::ShiftTab : TDialogKey::Tab; break;
            default: return false;
        }
        // The focus is reported first, so the form handles the key knowing its current focused
        // control.
        ReportFocus();
        Application().Dispatch([&] {
            used = true;
            used = form->DialogKey(key);
        });
    } else if (message.message == WM_SYSKEYDOWN) {
        // Alt + a letter or a digit: the virtual-key codes of these are their upper-case
        // characters.
        const auto key = static_cast<char>(message.wParam);
        // Alt with any other key goes to the default processing.
        if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return false;
        ReportFocus();
        Application().Dispatch([&] {
            used = true;
            used = form->PressAccelerator(key);
        });
    }
    // Messages other than these two key messages are never used here.
    return used;
}

namespace {

// ---- forms ----

class FormPeer : public WindowPeer {
public:
    // Frame insets are set before the window is created. Caption and icon need the window, so they
    // come after.
    explicit FormPeer(TForm& form) : WindowPeer(form), form_(form) {
        const DWORD style = Style();
        ApplyFrameInsets(style);
        CreateCustom(style);
        SetWindowTextA(hwnd_, form_.Caption().c_str());
        ApplyIcon();
    }

    void Changed(Change what) override {
        if (!hwnd_) return;
        switch (what) {
            case Change::Text: SetWindowTextA(hwnd_, form_.Caption().c_str()); break;
            case Change::Visible:
                if (form_.Visible()) {
                    // UpdateWindow paints at once, rather than when WM_PAINT comes up in the
                    // queue.
                    ShowWindow(hwnd_, form_.WindowState() == wsMinimized ? SW_SHOWMINIMIZED : SW_SHOW);
                    SetForegroundWindow(hwnd_);
                    UpdateWindow(hwnd_);
                } else {
                    ShowWindow(hwnd_, SW_HIDE);
                }
                break;
            case Change::Style: ApplyStyle(); break;
            default: WindowPeer::Changed(what); break;
        }
    }

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_SIZE:
            case WM_MOVE:
                // Bounds are the whole window, frame included, in model pixels: a left of 300 at
                // 144 DPI gives 200. They are skipped while minimised, so the iconic position does
                // not replace the form's bounds.
                if (!IsIconic(hwnd_)) {
                    RECT window;
                    GetWindowRect(hwnd_, &window);
                    const TRect bounds{FromDevice(window.left), FromDevice(window.top), FromDevice(window.right),
                                       FromDevice(window.bottom)};
                    Handle([&] { form_.BoundsChangedByBackend(bounds.Left, bounds.Top, bounds.Width(), bounds.Height()); });
                }
                return 0;
            // The form decides what closing means. The message is not passed on, so Windows does
            // not destroy the window itself.
            case WM_CLOSE: Handle([this] { form_.Close(); }); return 0;
            // Passed on to the default after the form is told.
            case WM_DISPLAYCHANGE: Handle([this] { form_.ScreenChanged(); }); break;
            case DM_GETDEFID:
                // The dialog manager asks which button is the default (Enter itself is
                // handled by the form before the dialog manager sees it).
                if (TButton* button = form_.DefaultButton()) {
                    // Returns the default button's control id with DC_HASDEFID; zero means there
                    // is no default.
                    if (auto* peer = dynamic_cast<WindowPeer*>(button->Peer()))
                        return MAKELRESULT(GetDlgCtrlID(peer->Hwnd()), DC_HASDEFID);
                }
                return 0;
            case WM_PAINT: break;
            default: break;
        }
        return WindowPeer::OnMessage(message, wParam, lParam);
    }

    void Paint(HDC dc) override {
        RECT client;
        GetClientRect(hwnd_, &client);
        FillBackground(dc, client);
    }

private:
    // bsNone gives a bare popup and ignores the border icons.
    DWORD Style() const {
        DWORD style = 0;
        switch (form_.BorderStyle()) {
            case bsNone: style = WS_POPUP; break;
            case bsSingle: style = WS_OVERLAPPED | WS_CAPTION | WS_BORDER; break;
            case bsDialog: style = WS_POPUP | WS_CAPTION | WS_DLGFRAME; break;
            case bsSizeable: style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME; break;
        }
        if (form_.BorderStyle() != bsNone) {
            if (form_.BorderIcons() & biSystemMenu) style |= WS_SYSMENU;
            if (form_.BorderIcons() & biMinimize) style |= WS_MINIMIZEBOX;
            if (form_.BorderIcons() & biMaximize) style |= WS_MAXIMIZEBOX;
        }
        return style;
    }

    void ApplyStyle() {
        // The current WS_VISIBLE is kept, so a style change neither shows nor hides the form.
        // WS_CLIPCHILDREN is added again, as CreateCustom did.
        const LONG_PTR visible = GetWindowLongPtrA(hwnd_, GWL_STYLE) & WS_VISIBLE;
        SetWindowLongPtrA(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(Style() | WS_CLIPCHILDREN) | visible);
        ApplyFrameInsets(Style());
        const RECT bounds = DeviceBounds();
        // SWP_FRAMECHANGED makes Windows recompute the frame for the new style.
        SetWindowPos(hwnd_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        ApplyIcon();
        // Minimising or restoring applies only to a visible form.
        if (!form_.Visible()) return;
        if (form_.WindowState() == wsMinimized) ShowWindow(hwnd_, SW_MINIMIZE);
        else if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    }

    void ApplyIcon() {
        HICON icon = nullptr;
        // Without a resource name, or if it is not found, the system application icon serves for
        // both sizes.
        if (!form_.IconResource().empty()) icon = LoadIconA(GetModuleHandleA(nullptr), form_.IconResource().c_str());
        if (!icon) icon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
        SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }

    // The frame around the client area, in model pixels.
    void ApplyFrameInsets(DWORD style) {
        RECT frame = {0, 0, 0, 0};
        // On an empty rectangle, AdjustWindowRectEx gives the frame's thickness: left and top
        // negative, right and bottom positive. A left of -8 becomes an inset of 8 at 96 DPI.
        AdjustWindowRectEx(&frame, style, FALSE, 0);
        form_.SetFrameInsets(TRect{FromDevice(-frame.left), FromDevice(-frame.top), FromDevice(frame.right), FromDevice(frame.bottom)});
    }

    TForm& form_;
};

// ---- panels, pages, group boxes, bevels ----

class PanelPeer : public WindowPeer {
public:
    explicit PanelPeer(TControl& control) : WindowPeer(control) {
        CreateCustom(0);
        ApplyCaption();
    }

    // Gradient panels paint their own background, and other controls get a plain fill. A control
    // that is not a TPanel stops there. A panel then gets its outer bevel, the border width, its
    // inner bevel, and the caption centred in what remains.
    void Paint(HDC dc) override {
        RECT rect;
        GetClientRect(hwnd_, &rect);
        auto* panel = dynamic_cast<TPanel*>(&control_);
        if (auto* gradient = dynamic_cast<TGradientPanel*>(&control_)) {
            PaintGradient(dc, *gradient);
        } else {
            FillBackground(dc, rect);
        }
        if (!panel) return;
        DrawBevel(dc, rect, panel->BevelOuter());
        InflateRect(&rect, -ToDevice(panel->BorderWidth()), -ToDevice(panel->BorderWidth()));
        DrawBevel(dc, rect, panel->BevelInner());
        if (!panel->Caption().empty()) {
            HGDIOBJ old = SelectObject(dc, font_.get());
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, ToColorRef(control_.Font().Color()));
            ::DrawTextA(dc, panel->Caption().c_str(), -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            SelectObject(dc, old);
        }
    }

    void Changed(Change what) override {
        // A new picture drops the cached bitmap, so the next paint rebuilds it.
        if (what == Change::Picture) bitmap_.reset();
        if (what == Change::Text) ApplyCaption();
        WindowPeer::Changed(what);
    }

private:
    // The caption is the window's text, for assistive technology as much as for painting.
    void ApplyCaption() {
        if (auto* panel = dynamic_cast<TPanel*>(&control_); panel && hwnd_) SetWindowTextA(hwnd_, panel->Caption().c_str());
    }

    void PaintGradient(HDC dc, TGradientPanel& panel) {
        if (panel.DrawsBitmap()) {
            const TPicture& picture = *panel.Bitmap();
            // Frame 0 is built once and kept until Change::Picture.
            if (!bitmap_) bitmap_ = MakeFrameBitmap(picture, 0, false);
            const RECT area = ToDevice(panel.BackgroundRect());
            if (!bitmap_ || picture.Width() <= 0 || picture.Height() <= 0) return;
            if (panel.Effect() == bdStretchImage) {
                BlendBitmap(dc, bitmap_.get(), picture.Width(), picture.Height(), area);
                return;
            }
            // Tiles of the picture's size on a 96-DPI screen.
            const int tileWidth = std::max(ToDevice(picture.Width()), 1), tileHeight = std::max(ToDevice(picture.Height()), 1);
            HRGN clip = CreateRectRgn(0, 0, 0, 0);
            // GetClipRgn returns 1 when the DC already had a clip region. That region is restored
            // afterwards, or the clip is removed when there was none.
            const int hadClip = GetClipRgn(dc, clip);
            IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
            // The clip cuts the last row and column at the area's edge: a 250-pixel area with
            // 96-pixel tiles draws at 0, 96 and 192.
            for (int y = area.top; y < area.bottom; y += tileHeight)
                for (int x = area.left; x < area.right; x += tileWidth)
                    BlendBitmap(dc, bitmap_.get(), picture.Width(), picture.Height(), RECT{x, y, x + tileWidth, y + tileHeight});
            SelectClipRgn(dc, hadClip == 1 ? clip : nullptr);
            DeleteObject(clip);
            return;
        }
        for (const GradientBand& band : panel.Bands()) {
            // Each band gets its own brush, freed after its fill.
            UniqueBrush brush(CreateSolidBrush(band.Color));
            const RECT rect = ToDevice(band.Bounds);
            FillRect(dc, &rect, brush.get());
        }
    }

    UniqueBitmap bitmap_;
};

class GroupBoxPeer : public WindowPeer {
public:
    explicit GroupBoxPeer(TGroupBox& box) : WindowPeer(box), box_(box) {
        CreateCustom(0);
        SetWindowTextA(hwnd_, box_.Caption().c_str());
    }

    void Changed(Change what) override {
        if (what == Change::Text && hwnd_) SetWindowTextA(hwnd_, box_.Caption().c_str());
        WindowPeer::Changed(what);
    }

    void Paint(HDC dc) override {
        RECT rect;
        GetClientRect(hwnd_, &rect);
        FillBackground(dc, rect);
        HGDIOBJ old = SelectObject(dc, font_.get());
        TEXTMETRICA metrics;
        GetTextMetricsA(dc, &metrics);
        RECT frame = rect;
        // The etched line runs through the middle of the caption's height.
        frame.top += metrics.tmHeight / 2;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        if (!box_.Caption().empty()) {
            // DT_CALCRECT widens the rectangle from model x 8 to the caption's width. The
            // rectangle is filled with the background to break the line behind the text.
            RECT text = {ToDevice(8), 0, ToDevice(8), metrics.tmHeight};
            ::DrawTextA(dc, box_.Caption().c_str(), -1, &text, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
            FillBackground(dc, text);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, ToColorRef(control_.Font().Color()));
            ::DrawTextA(dc, box_.Caption().c_str(), -1, &text, DT_LEFT | DT_SINGLELINE);
        }
        SelectObject(dc, old);
    }

private:
    TGroupBox& box_;
};

class BevelPeer : public WindowPeer {
public:
    explicit BevelPeer(TBevel& bevel) : WindowPeer(bevel), bevel_(bevel) { CreateCustom(0); }

    void Paint(HDC dc) override {
        RECT rect;
        GetClientRect(hwnd_, &rect);
        PaintParentBackground(dc);
        // Draws a top line, a bottom line, or for any other shape a full box.
        const UINT side = bevel_.Shape() == bsTopLine ? BF_TOP : bevel_.Shape() == bsBottomLine ? BF_BOTTOM : BF_RECT;
        DrawEdge(dc, &rect, EDGE_ETCHED, side);
    }

private:
    TBevel& bevel_;
};

// ---- labels ----

class LabelPeer : public WindowPeer {
public:
    explicit LabelPeer(TLabel& label) : WindowPeer(label), label_(label) {
        // Created owner-drawn and then subclassed, so WM_PAINT reaches OnMessage and this Paint.
        CreateStandard("STATIC", Style(), 0, label.Caption());
        PaintStandardControl();
    }

    void Changed(Change what) override {
        if (!hwnd_) return;
        if (what == Change::Text) SetWindowTextA(hwnd_, label_.Caption().c_str());
        else if (what == Change::State) SetWindowLongPtrA(hwnd_, GWL_STYLE, (GetWindowLongPtrA(hwnd_, GWL_STYLE) & ~SS_NOPREFIX) | Style());
        WindowPeer::Changed(what);
    }

    void Paint(HDC dc) override {
        RECT rect;
        GetClientRect(hwnd_, &rect);
        if (label_.Transparent()) PaintParentBackground(dc);
        else FillBackground(dc, rect);
        const std::string text = label_.Caption();
        if (text.empty()) return;
        UINT format = label_.Alignment() == taCenter ? DT_CENTER : label_.Alignment() == taRightJustify ? DT_RIGHT : DT_LEFT;
        if (label_.WordWrap()) format |= DT_WORDBREAK;
        if (!label_.ShowAccelChar()) format |= DT_NOPREFIX;
        HGDIOBJ old = SelectObject(dc, font_.get());
        SetBkMode(dc, TRANSPARENT);
        // The shadow is drawn first, offset down and right by its size. The main text's rectangle
        // shrinks by the same amount, so both wrap alike: a size of 2 at 96 DPI puts the shadow 2
        // pixels lower and further right.
        if (auto* shadow = dynamic_cast<TShadowLabel*>(&label_); shadow && shadow->ShadowSize() > 0) {
            const int size = ToDevice(shadow->ShadowSize());
            RECT behind = {rect.left + size, rect.top + size, rect.right, rect.bottom};
            rect.right -= size;
            rect.bottom -= size;
            SetTextColor(dc, ToColorRef(shadow->ShadowColor()));
            ::DrawTextA(dc, text.c_str(), -1, &behind, format);
        }
        SetTextColor(dc, ToColorRef(control_.Font().Color()));
        ::DrawTextA(dc, text.c_str(), -1, &rect, format);
        SelectObject(dc, old);
    }

private:
    // Owner-drawn: the Static never paints itself (this peer paints text and shadow).
    DWORD Style() const { return SS_OWNERDRAW | (label_.ShowAccelChar() ? 0 : SS_NOPREFIX); }
    TLabel& label_;
};

// ---- pictures ----

class ImagePeer : public WindowPeer {
public:
    explicit ImagePeer(TControl& control) : WindowPeer(control) { CreateCustom(0); }

    void Changed(Change what) override {
        if (what == Change::Picture) bitmap_.reset();
        WindowPeer::Changed(what);
    }

    void Paint(HDC dc) override {
        RECT client;
        GetClientRect(hwnd_, &client);
        PaintParentBackground(dc);
        TPictureRef picture;
        std::size_t frame = 0;
        bool stretch = false, center = false, transparent = false;
        // Only TImage has a transparent setting; an animated image paints its current frame.
        if (auto* image = dynamic_cast<TImage*>(&control_)) {
            picture = image->Picture();
            stretch = image->Stretch();
            center = image->Center();
            transparent = image->Transparent();
        } else if (auto* player = dynamic_cast<TAnimatedImage*>(&control_)) {
            picture = player->Picture();
            frame = static_cast<std::size_t>(player->FrameIndex());
            stretch = player->Stretch();
            center = player->Center();
        }
        if (!picture) return;
        // The bitmap is built at the first paint and kept until Change::Picture, so a later frame
        // change shows only after that change.
        if (!bitmap_) bitmap_ = MakeFrameBitmap(*picture, frame, transparent);
        if (!bitmap_) return;
        // The source is the picture's own size. The target is that size in device pixels, or the
        // whole client when stretched.
        BlendBitmap(dc, bitmap_.get(), picture->Width(), picture->Height(),
                    PictureTarget(client, ToDevice(picture->Width()), ToDevice(picture->Height()), stretch, center));
    }

private:
    UniqueBitmap bitmap_;
};

// ---- standard controls ----

class ButtonPeer : public WindowPeer {
public:
    explicit ButtonPeer(TButton& button) : WindowPeer(button), button_(button) {
        CreateStandard("BUTTON", Style() | WS_TABSTOP, 0, button.Caption());
        ApplyGlyph();
    }
    void Changed(Change what) override {
        if (!hwnd_) return;
        // Text, State (the default look, through BM_SETSTYLE) and Picture are handled here without
        // the base redraw. All other changes go to the base.
        if (what == Change::Text) SetWindowTextA(hwnd_, button_.Caption().c_str());
        else if (what == Change::State) SendMessageA(hwnd_, BM_SETSTYLE, Style(), TRUE);
        else if (what == Change::Picture) ApplyGlyph();
        else WindowPeer::Changed(what);
    }
    void OnCommand(WORD code) override {
        // The click runs through Dispatch, so an exception goes to the application's error box.
        if (code == BN_CLICKED) Handle([this] { button_.Click(); });
    }

private:
    DWORD Style() const { return button_.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON; }
    // A bitmap button's glyph beside its caption (common controls 6 draw both through a
    // button image list), masked by the transparent rule of bitmaps.
    void ApplyGlyph() {
        // Buttons that are not bit buttons get no image list and send nothing.
        auto* bitButton = dynamic_cast<TBitBtn*>(&button_);
        if (!bitButton) return;
        BUTTON_IMAGELIST images = {};
        images.himl = nullptr;
        images.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
        images.margin = RECT{4, 0, 0, 0};
        auto previous = std::move(glyph_);  // freed once the button holds the new list
        if (const auto& glyph = bitButton->Glyph()) {
            const auto& comctl = Comctl();
            // Without both exports, glyph_ stays null, and a null himl clears any image the button
            // had.
            if (comctl.ImageList_Create && comctl.ImageList_Add)
                glyph_.reset(comctl.ImageList_Create(glyph->Width(), glyph->Height(), ILC_COLOR24 | ILC_MASK, 1, 0));
            UniqueBitmap color = MakeFrameBitmap(*glyph, 0, true);  // key pixels black
            UniqueBitmap mask = MakeMask(*glyph);
            // Set mask bits mark the keyed pixels, which the colour bitmap has made black.
            if (glyph_ && color && mask) comctl.ImageList_Add(glyph_.get(), color.get(), mask.get());
            images.himl = glyph_.get();
        }
        SendMessageA(hwnd_, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
    }
    struct ImageListDeleter {
        void operator()(HIMAGELIST list) const {
            // Skipped when the library lacks ImageList_Destroy.
            if (list && Comctl().ImageList_Destroy) Comctl().ImageList_Destroy(list);
        }
    };
    TButton& button_;
    std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListDeleter> glyph_;
};

class CheckPeer : public WindowPeer {
public:
    CheckPeer(TCheckableControl& control, DWORD style) : WindowPeer(control), check_(control) {
        // BS_CHECKBOX and BS_RADIOBUTTON are not automatic, so a click does not change the check
        // by itself. The model's Click decides, and the result comes back through Change::State
        // and BM_SETCHECK.
        CreateStandard("BUTTON", style | WS_TABSTOP, 0, control.Caption());
        SendMessageA(hwnd_, BM_SETCHECK, check_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    void Changed(Change what) override {
        if (!hwnd_) return;
        if (what == Change::Text) SetWindowTextA(hwnd_, check_.Caption().c_str());
        else if (what == Change::State) SendMessageA(hwnd_, BM_SETCHECK, check_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
        else WindowPeer::Changed(what);
    }
    void OnCommand(WORD code) override {
        if (code == BN_CLICKED) Handle([this] { check_.Click(); });
    }

private:
    TCheckableControl& check_;
};

class MemoPeer : public WindowPeer {
public:
    explicit MemoPeer(TMemo& memo) : WindowPeer(memo), memo_(memo) { Create(); }
    void Changed(Change what) override {
        if (!hwnd_) return;
        if (what == Change::Text) SetText();
        else if (what == Change::State) Recreate();
        else WindowPeer::Changed(what);
    }
    void OnCommand(WORD code) override {
        // setting_ skips the EN_CHANGE that the peer's own SetWindowTextA causes, so model text is
        // not echoed back.
        if (code != EN_CHANGE || setting_) return;
        const int length = GetWindowTextLengthA(hwnd_);
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        // Length plus one for the terminator, then trimmed.
        GetWindowTextA(hwnd_, text.data(), length + 1);
        text.resize(static_cast<std::size_t>(length));
        memo_.TextChangedByBackend(text);
    }

private:
    void Create() {
        DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | WS_TABSTOP;
        if (!memo_.WordWrap()) style |= ES_AUTOHSCROLL;
        if (memo_.ReadOnly()) style |= ES_READONLY;
        if (memo_.ScrollBars() == ssVertical || memo_.ScrollBars() == ssBoth) style |= WS_VSCROLL;
        if (memo_.ScrollBars() == ssHorizontal || memo_.ScrollBars() == ssBoth) style |= WS_HSCROLL;
        CreateStandard("EDIT", style, WS_EX_CLIENTEDGE, "");
        SetText();
    }
    void Recreate() {
        // The property is removed first, so messages during destruction do not find this peer. The
        // new window gets a fresh id, font and tooltip.
        RemovePropA(hwnd_, "TarnwickPeer");
        DestroyWindow(hwnd_);
        hwnd_ = nullptr;
        Create();
    }
    void SetText() {
        setting_ = true;
        SetWindowTextA(hwnd_, memo_.Text().c_str());
        setting_ = false;
    }
    TMemo& memo_;
    bool setting_ = false;
};

class ProgressPeer : public WindowPeer {
public:
    explicit ProgressPeer(TProgressBar& bar) : WindowPeer(bar), bar_(bar) {
        CreateStandard(PROGRESS_CLASSA, 0, 0, "");
        Apply();
    }
    void Changed(Change what) override {
        if (!hwnd_) return;
        if (what == Change::State) Apply();
        else WindowPeer::Changed(what);
    }

private:
    void Apply() {
        // The range is set before the position, since the bar clamps the position to its range.
        SendMessageA(hwnd_, PBM_SETRANGE32, static_cast<WPARAM>(bar_.Min()), bar_.Max());
        SendMessageA(hwnd_, PBM_SETPOS, static_cast<WPARAM>(bar_.Position()), 0);
    }
    TProgressBar& bar_;
};

class DirectoryEditPeer : public WindowPeer {
public:
    explicit DirectoryEditPeer(TDirectoryEdit& edit) : WindowPeer(edit), edit_(edit) {
        CreateCustom(0);
        // The container holds an edit (id 1) and a button (id 2), made zero-sized for Layout to
        // place. They have no peer property, so their commands are matched here by handle.
        field_ = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", edit.Text().c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                                 0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(1), GetModuleHandleA(nullptr), nullptr);
        button_ = CreateWindowExA(0, "BUTTON", "...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, hwnd_,
                                  reinterpret_cast<HMENU>(2), GetModuleHandleA(nullptr), nullptr);
        // Both children use the peer's font_, which the peer owns. After ApplyFont makes a new
        // font, it is sent to both again.
        SendMessageA(field_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
        SendMessageA(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
        Layout();
        AddTooltip(hwnd_, button_, edit.ButtonHint());
        if (edit.ShowHint()) AddTooltip(hwnd_, field_, edit.Hint());
    }
    // Focus goes to the edit rather than the container. A text change sets setting_ so the
    // resulting EN_CHANGE does not go back to the model. A bounds change lays the children out
    // again.
    void Changed(Change what) override {
        if (!hwnd_) return;
        if (what == Change::Text) {
            setting_ = true;
            SetWindowTextA(field_, edit_.Text().c_str());
            setting_ = false;
        } else if (what == Change::Focus) {
            ::SetFocus(field_);
        } else if (what == Change::Font) {
            WindowPeer::Changed(what);
            SendMessageA(field_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
            SendMessageA(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
        } else {
            WindowPeer::Changed(what);
            if (what == Change::Bounds) Layout();
        }
    }
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The container receives its children's notifications as their parent.
        if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == button_ && HIWORD(wParam) == BN_CLICKED) {
            Handle([this] { edit_.Browse(); });
            return 0;
        }
        if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == field_ && HIWORD(wParam) == EN_CHANGE) {
            if (!setting_) {
                const int length = GetWindowTextLengthA(field_);
                std::string text(static_cast<std::size_t>(length) + 1, '\0');
                GetWindowTextA(field_, text.data(), length + 1);
                text.resize(static_cast<std::size_t>(length));
                Handle([&] { edit_.TextChangedByBackend(text); });
            }
            // EN_CHANGE is used up here even when skipped.
            return 0;
        }
        return WindowPeer::OnMessage(message, wParam, lParam);
    }
    void Paint(HDC dc) override {
        RECT client;
        GetClientRect(hwnd_, &client);
        FillBackground(dc, client);
    }

private:
    void Layout() {
        RECT client;
        GetClientRect(hwnd_, &client);
        const int width = client.right;
        const int height = client.bottom;
        // The button keeps its scaled width, capped at the whole width, and the field takes the
        // rest.
        const int buttonWidth = std::min(ToDevice(TDirectoryEdit::ButtonWidth), width);
        MoveWindow(field_, 0, 0, width - buttonWidth, height, TRUE);
        MoveWindow(button_, width - buttonWidth, 0, buttonWidth, height, TRUE);
    }
    TDirectoryEdit& edit_;
    HWND field_ = nullptr;
    HWND button_ = nullptr;
    bool setting_ = false;
};

class ListViewPeer : public WindowPeer {
public:
    explicit ListViewPeer(TListView& view) : WindowPeer(view), view_(view) {
        // LVS_SHAREIMAGELISTS keeps the view from destroying the system image list it is given.
        // Labels are editable only when the view is not read-only.
        DWORD style = LVS_REPORT | LVS_SHAREIMAGELISTS | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP;
        if (!view.ReadOnly()) style |= LVS_EDITLABELS;
        CreateStandard(WC_LISTVIEWA, style, WS_EX_CLIENTEDGE, "");
        ApplyStyle();
        ApplyImages();
        Rebuild();
    }
    void Changed(Change what) override {
        if (!hwnd_) return;
        switch (what) {
            case Change::Items: Rebuild(); break;
            case Change::State: ApplyStyle(); ApplyChecks(); break;
            case Change::Picture: ApplyImages(); break;
            default: WindowPeer::Changed(what); break;
        }
    }
    LRESULT OnNotify(NMHDR* header) override {
        // setting_ skips notifications that the peer's own changes cause.
        if (header->code != LVN_ITEMCHANGED || setting_) return 0;
        auto* change = reinterpret_cast<NMLISTVIEW*>(header);
        // Only state-image changes, with checkboxes on, count as checks.
        if (!(change->uChanged & LVIF_STATE) || !view_.Checkboxes()) return 0;
        if ((change->uNewState & LVIS_STATEIMAGEMASK) == (change->uOldState & LVIS_STATEIMAGEMASK)) return 0;
        // The state image index starts at bit 12: 2 is checked and 1 unchecked, so a new state of
        // 0x2000 is checked.
        const bool checked = ((change->uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2;
        const int index = change->iItem;
        Handle([this, index, checked] { view_.CheckChangedByBackend(index, checked); });
        return 0;
    }

private:
    void ApplyStyle() {
        DWORD extended = 0;
        if (view_.Checkboxes()) extended |= LVS_EX_CHECKBOXES;
        if (view_.RowSelect()) extended |= LVS_EX_FULLROWSELECT;
        // setting_ is held around the call, so any item-changed notification it causes is not
        // taken as a user's check.
        setting_ = true;
        // The mask names both flags, so a flag turned off in the model is cleared here.
        SendMessageA(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, extended);
        setting_ = false;
    }
    void ApplyImages() {
        if (!view_.SystemSmallImages()) return;
        // The system's small icon list: shared (LVS_SHAREIMAGELISTS), never destroyed here.
        SHFILEINFOA info = {};
        char windows[MAX_PATH] = "C:\\";
        // Takes the root of the Windows directory's drive: keeping three characters of
        // "D:\Windows" leaves "D:\". On a result under three characters, no cut is made.
        if (GetWindowsDirectoryA(windows, MAX_PATH) >= 3) windows[3] = '\0';
        auto list = reinterpret_cast<HIMAGELIST>(
            SHGetFileInfoA(windows, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
        if (list) SendMessageA(hwnd_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(list));
    }
    void Rebuild() {
        setting_ = true;
        SendMessageA(hwnd_, LVM_DELETEALLITEMS, 0, 0);
        // Column 0 is deleted until the call fails, which removes every column.
        while (SendMessageA(hwnd_, LVM_DELETECOLUMN, 0, 0)) {
        }
        int index = 0;
        for (const TListColumn& column : view_.Columns()) {
            LVCOLUMNA info = {};
            info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
            info.cx = ToDevice(column.Width);
            info.pszText = const_cast<char*>(column.Caption.c_str());
            info.iSubItem = index;
            SendMessageA(hwnd_, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&info));
        }
        for (int row = 0; row < view_.ItemCount(); ++row) {
            const TListItem& item = view_.Item(row);
            LVITEMA info = {};
            info.mask = LVIF_TEXT | LVIF_IMAGE;
            info.iItem = row;
            info.pszText = const_cast<char*>(item.Caption.c_str());
            info.iImage = item.ImageIndex;
            SendMessageA(hwnd_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&info));
            for (std::size_t sub = 0; sub < item.SubItems.size(); ++sub) {
                LVITEMA text = {};
                // Sub-item texts go to columns 1 onward; column 0 holds the caption.
                text.iSubItem = static_cast<int>(sub + 1);
                text.pszText = const_cast<char*>(item.SubItems[sub].c_str());
                SendMessageA(hwnd_, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&text));
            }
        }
        setting_ = false;
        // New items need their check state set, which happens after setting_ is cleared.
        ApplyChecks();
    }
    void ApplyChecks() {
        if (!view_.Checkboxes()) return;
        setting_ = true;
        for (int row = 0; row < view_.ItemCount(); ++row) {
            LVITEMA state = {};
            state.stateMask = LVIS_STATEIMAGEMASK;
            // INDEXTOSTATEIMAGEMASK(2) is the checked image and 1 the unchecked one.
            state.state = INDEXTOSTATEIMAGEMASK(view_.ItemChecked(row) ? 2 : 1);
            SendMessageA(hwnd_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
        }
        setting_ = false;
    }
    TListView& view_;
    bool setting_ = false;
};

class PlainPeer : public WindowPeer {
public:
    // The fallback peer: a plain window filled with the control's colour.
    explicit PlainPeer(TControl& control) : WindowPeer(control) { CreateCustom(0); }
    void Paint(HDC dc) override {
        RECT client;
        GetClientRect(hwnd_, &client);
        FillBackground(dc, client);
    }
};

}  // namespace

// Casts are tried in this order and the first match wins. TRadioButton is tried before TCheckBox,
// and a control matching none gets a PlainPeer.
std::unique_ptr<ControlPeer> MakePeer(TControl& control) {
    if (auto* form = dynamic_cast<TForm*>(&control)) return std::make_unique<FormPeer>(*form);
    if (dynamic_cast<TPanel*>(&control)) return std::make_unique<PanelPeer>(control);
    if (auto* box = dynamic_cast<TGroupBox*>(&control)) return std::make_unique<GroupBoxPeer>(*box);
    if (auto* bevel = dynamic_cast<TBevel*>(&control)) return std::make_unique<BevelPeer>(*bevel);
    if (auto* label = dynamic_cast<TLabel*>(&control)) return std::make_unique<LabelPeer>(*label);
    if (dynamic_cast<TImage*>(&control) || dynamic_cast<TAnimatedImage*>(&control)) return std::make_unique<ImagePeer>(control);
    if (auto* button = dynamic_cast<TButton*>(&control)) return std::make_unique<ButtonPeer>(*button);
    if (auto* radio = dynamic_cast<TRadioButton*>(&control)) return std::make_unique<CheckPeer>(*radio, BS_RADIOBUTTON);
    if (auto* box = dynamic_cast<TCheckBox*>(&control)) return std::make_unique<CheckPeer>(*box, BS_CHECKBOX);
    if (auto* memo = dynamic_cast<TMemo*>(&control)) return std::make_unique<MemoPeer>(*memo);
    if (auto* bar = dynamic_cast<TProgressBar*>(&control)) return std::make_unique<ProgressPeer>(*bar);
    if (auto* edit = dynamic_cast<TDirectoryEdit*>(&control)) return std::make_unique<DirectoryEditPeer>(*edit);
    if (auto* view = dynamic_cast<TListView*>(&control)) return std::make_unique<ListViewPeer>(*view);
    return std::make_unique<PlainPeer>(control);
}

}  // namespace tarnwick::ui::win32
