// The win32 toolkit backend: window class, message loops, timers, fonts and text measure.
#include "ui/win32/Win32Internal.h"

#include <algorithm>
#include <vector>

#include "ui/Application.h"
#include "ui/Timer.h"
#include "ui/win32/Win32Toolkit.h"

namespace tarnwick::ui::win32 {

namespace {

// One process-wide slot for an exception caught inside a window procedure, where it cannot
// propagate through Windows. The function-local static is built on first use, so any window
// procedure may call it at any time.
std::exception_ptr& PendingException() {
    static std::exception_ptr pending;
    return pending;
}

// std::exchange empties the slot before the rethrow. The same exception is therefore thrown only
// once, and the next one caught can be stored again.
void RethrowPending() {
    if (auto pending = std::exchange(PendingException(), nullptr)) std::rethrow_exception(pending);
}

// Enumeration callback: the first face reported sets the bool whose address came in as the LPARAM.
// Returning 0 stops the enumeration after that match.
int CALLBACK NoteFaceFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// Answers are cached per name for the life of the process, so each face is enumerated only once. A
// face installed after its first query keeps its cached answer. A name longer than LF_FACESIZE - 1
// characters is cut for the search but cached under the full name.
bool FaceExists(const std::string& face) {
    static std::map<std::string, bool> known;
    if (auto found = known.find(face); found != known.end()) return found->second;
    LOGFONTA wanted = {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(wanted.lfFaceName, face.c_str(), LF_FACESIZE);
    HDC screen = GetDC(nullptr);
    bool exists = false;
    EnumFontFamiliesExA(screen, &wanted, NoteFaceFound, reinterpret_cast<LPARAM>(&exists), 0);
    ReleaseDC(nullptr, screen);
    known[face] = exists;
    return exists;
}

// Takes the face of the system's message font from the non-client metrics. If the query fails or
// the face is empty, the fixed name Tahoma is returned.
std::string FallbackFace() {
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) && metrics.lfMessageFont.lfFaceName[0])
        return metrics.lfMessageFont.lfFaceName;
    return "Tahoma";
}

// The hidden window that receives the timers' WM_TIMER messages.
class TimerWindow {
public:
    // The window is message-only (HWND_MESSAGE), so it is never shown. The object pointer goes
    // into GWLP_USERDATA only after creation, so messages during creation find it null and Proc
    // hands them to DefWindowProc.
    TimerWindow() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = Proc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "TarnwickTimers";
        RegisterClassA(&windowClass);
        hwnd_ = CreateWindowExA(0, "TarnwickTimers", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), this);
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~TimerWindow() {
        if (hwnd_) DestroyWindow(hwnd_);
    }

    // A timer gets an id from nextId_ the first time it is seen and keeps it. SetTimer with an id
    // the window already has replaces that timer, so a new interval restarts it. A stopped timer
    // stays in ids_ until Destroyed.
    void Changed(TTimer& timer) {
        auto found = ids_.find(&timer);
        if (found == ids_.end()) found = ids_.emplace(&timer, nextId_++).first;
        if (timer.Running()) SetTimer(hwnd_, found->second, timer.Interval(), nullptr);
        else KillTimer(hwnd_, found->second);
    }
    // Unknown timers are ignored. A known one is killed and forgotten, so a late WM_TIMER for its
    // id finds no entry.
    void Destroyed(TTimer& timer) {
        auto found = ids_.find(&timer);
        if (found == ids_.end()) return;
        KillTimer(hwnd_, found->second);
        ids_.erase(found);
    }

private:
    // Finds the firing timer by a linear search of ids_ for the message's id. Fire runs through
    // Application().Dispatch with the timer pointer copied into the lambda. Anything that still
    // escapes is kept for the message loop, because an exception must not unwind through the
    // Windows callback.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<TimerWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (message != WM_TIMER || !self) return DefWindowProcA(hwnd, message, wParam, lParam);
        try {
            for (const auto& [timer, id] : self->ids_) {
                if (id != wParam) continue;
                TTimer* firing = timer;
                Application().Dispatch([firing] { firing->Fire(); });
                break;
            }
        } catch (...) {
            KeepPendingException(std::current_exception());
        }
        return 0;
    }
    HWND hwnd_ = nullptr;
    // Maps each timer seen to its Windows timer id. Ids are never reused, because nextId_ only
    // grows.
    std::map<TTimer*, UINT_PTR> ids_;
    UINT_PTR nextId_ = 1;
};

// Resolves an export by name into a typed function pointer, cast through void*. A null module or a
// missing export leaves the pointer null, and callers test for that before calling.
template <typename Function>
void Bind(HMODULE module, const char* name, Function& function) {
    function = module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

class Win32Backend : public Backend {
public:
    Win32Backend() {
        // ScreenDpi caches its first answer, so it is asked only after SetProcessDPIAware. Asked
        // in a DPI-unaware process, it would keep the virtualised 96.
        SetProcessDPIAware();
        ScreenDpi();
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
        if (Comctl().InitCommonControlsEx) Comctl().InitCommonControlsEx(&controls);
        WNDCLASSA windowClass = {};
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = WindowPeer::WindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        windowClass.lpszClassName = kWindowClass;
        RegisterClassA(&windowClass);
    }

    std::unique_ptr<ControlPeer> CreatePeer(TControl& control) override { return MakePeer(control); }

    // wrapWidth is in model pixels and is scaled to device pixels before DrawText; zero or less
    // means no wrapping, and DT_CALCRECT widens the zero-wide rectangle. Empty text measures zero
    // wide and one line high. Example at 144 DPI: wrapWidth 200 becomes 300 device pixels, and a
    // measured width of 301 comes back as (301*96+143)/144 = 201. The font is deselected before
    // UniqueFont deletes it at the end of the scope.
    TSize MeasureText(const TFont& font, const std::string& text, int wrapWidth) override {
        HDC screen = GetDC(nullptr);
        UniqueFont made(MakeFont(font));
        HGDIOBJ old = SelectObject(screen, made.get());
        RECT rect = {0, 0, wrapWidth > 0 ? wrapWidth : 0, 0};
        UINT format = DT_CALCRECT | DT_NOPREFIX | (wrapWidth > 0 ? DT_WORDBREAK : 0);
        TEXTMETRICA metrics;
        GetTextMetricsA(screen, &metrics);
        if (text.empty()) {
            rect.right = 0;
            rect.bottom = metrics.tmHeight;
        } else {
            rect.right = ToDevice(rect.right);
            ::DrawTextA(screen, text.c_str(), -1, &rect, format);
        }
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
        return {FromDeviceUp(rect.right - rect.left), FromDeviceUp(rect.bottom - rect.top)};
    }

    // Rounded up, so that a maximised form covers the whole screen.
    TSize ScreenSize() override {
        return {FromDeviceUp(GetSystemMetrics(SM_CXSCREEN)), FromDeviceUp(GetSystemMetrics(SM_CYSCREEN))};
    }

    // Only crHourGlass maps to the wait cursor; every other value shows the arrow.
    void SetCursor(TCursor cursor) override {
        ::SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(cursor == crHourGlass ? IDC_WAIT : IDC_ARROW)));
    }

    // Drains the queue without waiting. PumpOne stops at an empty queue or at WM_QUIT, which it
    // posts again so the main loop still sees it.
    void ProcessMessages() override {
        while (PumpOne(false)) {
        }
    }

    // Ends when the application is terminated, when there is no main form, or when GetMessage
    // reports WM_QUIT or an error. FreeReleasedForms runs between messages, outside any handler.
    void RunLoop(TApplication& application) override {
        while (!application.Terminated() && application.MainForm()) {
            if (!PumpOne(true)) break;
            application.FreeReleasedForms();
        }
    }

    // Records only the windows this call disabled, so windows that were already disabled stay
    // disabled afterwards. The loop ends when the form's modal state ends, the application
    // terminates, or WM_QUIT arrives. After the loop IsWindow is checked, because a form may have
    // been destroyed while the modal one showed.
    void RunModal(TForm& form) override {
        // The other forms take no input while the modal one shows.
        std::vector<HWND> disabled;
        for (TForm* other : Application().Forms()) {
            auto hwnd = static_cast<HWND>(other->NativeHandle());
            if (other == &form || !hwnd || !IsWindowEnabled(hwnd)) continue;
            EnableWindow(hwnd, FALSE);
            disabled.push_back(hwnd);
        }
        try {
            while (!form.ModalEnded() && !Application().Terminated())
                if (!PumpOne(true)) break;
        } catch (...) {
            for (HWND hwnd : disabled) EnableWindow(hwnd, TRUE);
            throw;
        }
        for (HWND hwnd : disabled)
            if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
    }

    void TimerChanged(TTimer& timer) override { timers_.Changed(timer); }
    void TimerDestroyed(TTimer& timer) override { timers_.Destroyed(timer); }
    void* DesktopWindow() override { return GetDesktopWindow(); }

private:
    // Handles one message (waiting for one when wait is set); false when there was none or
    // the queue ended.
    bool PumpOne(bool wait) {
        MSG message;
        if (wait) {
            // GetMessage returns 0 for WM_QUIT and -1 on error; both end the pump.
            if (GetMessageA(&message, nullptr, 0, 0) <= 0) return false;
        } else if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            return false;
        } else if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        // Keys arrive at the focused child, but form keys and the dialog manager work per
        // top-level window, hence the root ancestor.
        HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        const bool ours = root && WindowPeer::FromHandle(root);
        if (ours && HandleFormKey(root, message)) {
            RethrowPending();
            return true;
        }
        // IsDialogMessage gives the toolkit's forms the dialog manager's Tab, arrow-key and
        // mnemonic handling. Windows of other classes get the usual translate and dispatch.
        if (!ours || !IsDialogMessageA(root, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Exceptions that window procedures stored during the dispatch surface here, on the stack
        // of whoever pumps.
        RethrowPending();
        return true;
    }

    TimerWindow timers_;
};

}  // namespace

// The lambda runs once, on the first call. The library is never freed, and if it fails to load,
// Bind leaves every pointer null.
const CommonControls& Comctl() {
    // The program's manifest asks for version 6; the search is limited to System32.
    static const CommonControls functions = [] {
        CommonControls found;
        HMODULE module = LoadLibraryA("comctl32.dll");
        Bind(module, "InitCommonControlsEx", found.InitCommonControlsEx);
        Bind(module, "ImageList_Create", found.ImageList_Create);
        Bind(module, "ImageList_Add", found.ImageList_Add);
        Bind(module, "ImageList_Destroy", found.ImageList_Destroy);
        return found;
    }();
    return functions;
}

int ScreenDpi() {
    // Asked once, after the backend has made the process DPI-aware.
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        const int found = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        // Values below 96 are raised to 96, so conversions never shrink the model. At 120 DPI,
        // ToDevice(100) gives 125.
        return found >= 96 ? found : 96;
    }();
    return dpi;
}

void KeepPendingException(std::exception_ptr error) {
    // Only the first exception is kept; later ones are dropped until the loop has rethrown it.
    if (!PendingException()) PendingException() = error;
}

COLORREF ToColorRef(TColor color) {
    // A system colour carries its GetSysColor index in the low byte. Any other colour keeps its
    // low 24 bits as the COLORREF.
    if (IsSystemColor(color)) return GetSysColor(static_cast<int>(color & 0xFF));
    return color & 0x00FFFFFF;
}

HFONT MakeFont(const TFont& font) {
    LOGFONTA logical = {};
    // MulDiv keeps the sign, so a negative model height (a character height) stays a character
    // height in device pixels.
    logical.lfHeight = ToDevice(font.Height());
    logical.lfWeight = (font.Style() & fsBold) ? FW_BOLD : FW_NORMAL;
    logical.lfItalic = (font.Style() & fsItalic) ? TRUE : FALSE;
    logical.lfUnderline = (font.Style() & fsUnderline) ? TRUE : FALSE;
    logical.lfStrikeOut = (font.Style() & fsStrikeOut) ? TRUE : FALSE;
    logical.lfCharSet = DEFAULT_CHARSET;
    logical.lfQuality = DEFAULT_QUALITY;
    // An empty name, or a face the system lacks, gives the fallback face.
    const std::string face = !font.Name().empty() && FaceExists(font.Name()) ? font.Name() : FallbackFace();
    lstrcpynA(logical.lfFaceName, face.c_str(), LF_FACESIZE);
    HFONT made = CreateFontIndirectA(&logical);
    // If creation fails, the stock GUI font is returned instead.
    return made ? made : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

std::unique_ptr<Backend> MakeWin32Backend() { return std::make_unique<Win32Backend>(); }

}  // namespace tarnwick::ui::win32
