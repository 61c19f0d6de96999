// The dialogs on real windows: message boxes with chosen buttons and the input box as
// small dialogs made from an in-memory template, the folder dialog of the shell.
#include "ui/win32/Win32Internal.h"

#include <vector>

#include "ui/Application.h"
#include "ui/win32/Win32Toolkit.h"

namespace tarnwick::ui::win32 {

namespace {

// Builds a DLGTEMPLATE with its items in memory (WORD-aligned, items DWORD-aligned).
class DialogTemplate {
public:
    // The words follow DLGTEMPLATE: style, extended style, item count, x, y, cx, cy, menu, class
    // and caption, then, because of DS_SETFONT, the point size and face. countAt_ remembers where
    // the item count sits, so Add can raise it. Sizes are in dialog units, and a value above 65535
    // is cut to a WORD.
    DialogTemplate(const std::string& caption, int width, int height) {
        const DWORD style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        AddDword(style);
        AddDword(0);        // extended style
        countAt_ = words_.size();
        AddWord(0);         // item count, filled in by Add
        AddWord(0);
        AddWord(0);         // x, y
        AddWord(static_cast<WORD>(width));
        AddWord(static_cast<WORD>(height));
        AddWord(0);         // no menu
        AddWord(0);         // standard dialog class (#32770)
        AddText(caption);
        AddWord(8);         // font size in points
        AddText("MS Shell Dlg");
    }

    // A control of a predefined class (0x0080 button, 0x0081 edit, 0x0082 static).
    void Add(WORD classAtom, DWORD style, int x, int y, int cx, int cy, int id, const std::string& text) {
        while (words_.size() % 2) AddWord(0);  // DWORD alignment
        AddDword(style | WS_CHILD | WS_VISIBLE);
        AddDword(0);
        AddWord(static_cast<WORD>(x));
        AddWord(static_cast<WORD>(y));
        AddWord(static_cast<WORD>(cx));
        AddWord(static_cast<WORD>(cy));
        AddWord(static_cast<WORD>(id));
        // 0xFFFF says the next word is a class atom, not a class name.
        AddWord(0xFFFF);
        AddWord(classAtom);
        AddText(text);
        AddWord(0);  // no creation data
        // Raises the item count in the header by one for each item added.
        ++words_[countAt_];
    }

    // Points into words_, so it stays valid only while the template lives and no item is added
    // after it, since the vector may reallocate.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void AddWord(WORD word) { words_.push_back(word); }
    void AddDword(DWORD value) {
        AddWord(LOWORD(value));
        AddWord(HIWORD(value));
    }
    // The length from the first call includes the terminator, so "OK" gives three words: 'O', 'K'
    // and 0. A failed conversion leaves length 0 and writes one zero word, an empty string.
    void AddText(const std::string& text) {
        const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
        std::vector<wchar_t> wide(static_cast<std::size_t>(std::max(length, 1)), L'\0');
        if (length > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
        for (wchar_t c : wide) AddWord(static_cast<WORD>(c));
    }
    std::vector<WORD> words_;
    std::size_t countAt_ = 0;
};

// Atoms of the predefined classes, written after the 0xFFFF marker.
constexpr WORD kButtonClass = 0x0080, kEditClass = 0x0081, kStaticClass = 0x0082;
constexpr int kIconId = 200;

// Passed as the dialog's init parameter and kept in DWLP_USER. It lives on the caller's stack for
// as long as the modal dialog runs.
struct DialogState {
    LPCSTR Icon = nullptr;       // a standard icon, or none
    int DefaultId = IDOK;
    int EscapeId = IDOK;         // what Escape (IDCANCEL) answers
    std::string Value;           // the input box's text
    bool Input = false;
};

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages before WM_INITDIALOG find nothing in DWLP_USER yet, so state is null until then.
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            state = reinterpret_cast<DialogState*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            if (state->Icon)
                SendDlgItemMessageA(dialog, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, state->Icon)), 0);
            // DM_SETDEFID makes Enter answer the default button.
            SendMessageA(dialog, DM_SETDEFID, static_cast<WPARAM>(state->DefaultId), 0);
            HWND focus = GetDlgItem(dialog, state->Input ? kInputFieldId : state->DefaultId);
            if (state->Input) {
                SetDlgItemTextA(dialog, kInputFieldId, state->Value.c_str());
                // Selecting all of the initial text lets typing replace it.
                SendMessageA(focus, EM_SETSEL, 0, -1);
            }
            SetFocus(focus);
            SetForegroundWindow(dialog);
            return FALSE;  // focus set here
        }
        case WM_COMMAND: {
            // Escape arrives as IDCANCEL with a zero notification code. That code equals
            // BN_CLICKED, so Escape passes this test.
            if (!state || HIWORD(wParam) != BN_CLICKED) return FALSE;
            int id = LOWORD(wParam);
            // Without a Cancel button, Escape answers EscapeId, so in a Yes/No box it means No.
            if (id == IDCANCEL && !GetDlgItem(dialog, IDCANCEL)) id = state->EscapeId;
            // The field is read only for OK, so Cancel leaves Value as it was.
            if (state->Input && id == IDOK) {
                const int length = GetWindowTextLengthA(GetDlgItem(dialog, kInputFieldId));
                // One byte more for the terminator GetDlgItemTextA writes, then trimmed to the
                // real length.
                std::string text(static_cast<std::size_t>(length) + 1, '\0');
                GetDlgItemTextA(dialog, kInputFieldId, text.data(), length + 1);
                text.resize(static_cast<std::size_t>(length));
                state->Value = text;
            }
            EndDialog(dialog, id);
            return TRUE;
        }
        // The close box answers like Escape.
        case WM_CLOSE: EndDialog(dialog, state ? state->EscapeId : IDCANCEL); return TRUE;
        default: return FALSE;
    }
}

// The active window of this thread owns the dialog and is disabled while it shows. With no active
// window, the owner is the main form's window, which may be null.
HWND DialogOwner() {
    HWND active = GetActiveWindow();
    if (active) return active;
    return static_cast<HWND>(Application().MainWindowHandle());
}

// Returns the application's title, or else the executable's name without directory and extension:
// a path ending in "\setup.exe" gives "setup". With no separator or no dot, find_last_of or rfind
// give npos and the whole name stays.
std::string BoxTitle() {
    if (!Application().Title().empty()) return Application().Title();
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    name = name.substr(name.find_last_of("\\/") + 1);
    return name.substr(0, name.rfind('.'));
}

// The height in dialog units that a text needs at the given width in dialog units.
int TextHeightUnits(const std::string& text, int widthUnits) {
    HDC screen = GetDC(nullptr);
    LOGFONTA logical = {};
    logical.lfHeight = ToDevice(-11);  // the template's 8 points on this screen
    logical.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(logical.lfFaceName, "MS Shell Dlg", LF_FACESIZE);
    HFONT font = CreateFontIndirectA(&logical);
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICA metrics;
    GetTextMetricsA(screen, &metrics);
    SIZE average;
    // Dialog base units come from the font: the rounded average width of the 52 letters, and the
    // font height. For a 312-pixel extent, 312/26 = 12 and (12+1)/2 = 6.
    GetTextExtentPoint32A(screen, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &average);
    const int baseX = std::max<int>((average.cx / 26 + 1) / 2, 1);
    const int baseY = std::max<int>(metrics.tmHeight, 1);
    // Four horizontal dialog units make one base width: 180 units at base 6 are 270 pixels.
    RECT rect = {0, 0, MulDiv(widthUnits, baseX, 4), 0};
    ::DrawTextA(screen, text.empty() ? " " : text.c_str(), -1, &rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    // Eight vertical units make one base height, plus 2 units to spare: 26 pixels at base 13 give
    // 16 + 2 = 18.
    return MulDiv(rect.bottom, 8, baseY) + 2;
}

// Opens the folder dialog on the folder passed as data.
int CALLBACK StartInFolder(HWND hwnd, UINT message, LPARAM, LPARAM data) {
    // TRUE says data is a path string. A null pointer leaves the dialog's own default selection.
    if (message == BFFM_INITIALIZED && data) SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

struct ButtonSpec {
    int Id;
    const char* Caption;
};

class Win32Dialogs : public Dialogs {
public:
    // Lays out in dialog units: buttons 50 by 14 with gaps of 6, the text beside an optional
    // 20-unit icon, and the buttons centred under the text.
    ModalResult MessageDlg(const std::string& text, MsgType type, MsgButtons buttons) override {
        std::vector<ButtonSpec> specs;
        DialogState state;
        switch (buttons) {
            case MsgButtons::Ok: specs = {{IDOK, "OK"}}; state.DefaultId = IDOK; state.EscapeId = IDOK; break;
            case MsgButtons::OkCancel: specs = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}; state.DefaultId = IDOK; state.EscapeId = IDCANCEL; break;
            case MsgButtons::YesNo: specs = {{IDYES, "&Yes"}, {IDNO, "&No"}}; state.DefaultId = IDYES; state.EscapeId = IDNO; break;
            case MsgButtons::YesNoAll: specs = {{IDYES, "&Yes"}, {IDNO, "&No"}, {8, "&All"}}; state.DefaultId = IDYES; state.EscapeId = IDNO; break;
            case MsgButtons::YesNoCancel:
                specs = {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
                state.DefaultId = IDYES;
                state.EscapeId = IDCANCEL;
                break;
        }
        std::string caption;
        switch (type) {
            case MsgType::Warning: caption = "Warning"; state.Icon = reinterpret_cast<LPCSTR>(IDI_WARNING); break;
            case MsgType::Error: caption = "Error"; state.Icon = reinterpret_cast<LPCSTR>(IDI_ERROR); break;
            case MsgType::Information: caption = "Information"; state.Icon = reinterpret_cast<LPCSTR>(IDI_INFORMATION); break;
            case MsgType::Confirmation: caption = "Confirm"; state.Icon = reinterpret_cast<LPCSTR>(IDI_QUESTION); break;
            case MsgType::Custom: caption = BoxTitle(); break;
        }
        const int buttonWidth = 50, gap = 6, margin = 8;
        // Three buttons need 3*50 + 2*6 = 162 units.
        const int buttonsWidth = static_cast<int>(specs.size()) * buttonWidth + (static_cast<int>(specs.size()) - 1) * gap;
        const int textLeft = state.Icon ? 40 : margin;
        // The text is at least 180 units wide, or wider if the buttons need it. With an icon and
        // three buttons, 162 + 16 - 40 = 138, so the text is 180 wide and the dialog 40 + 180 + 8
        // = 228.
        const int textWidth = std::max(180, buttonsWidth + 2 * margin - textLeft);
        // At least the icon's 20 units tall with an icon, or else one line of 8.
        const int textHeight = std::max(TextHeightUnits(text, textWidth), state.Icon ? 20 : 8);
        const int width = textLeft + textWidth + margin;
        const int height = margin + textHeight + 10 + 14 + margin;
        DialogTemplate dialog(caption, width, height);
        if (state.Icon) dialog.Add(kStaticClass, SS_ICON, margin, margin, 20, 20, kIconId, "");
        dialog.Add(kStaticClass, SS_LEFT | SS_NOPREFIX, textLeft, margin, textWidth, textHeight, kDialogTextId, text);
        // Centres the button row: (228 - 162) / 2 = 33 for the three-button case.
        int x = (width - buttonsWidth) / 2;
        for (const ButtonSpec& spec : specs) {
            const DWORD style = WS_TABSTOP | (spec.Id == state.DefaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            dialog.Add(kButtonClass, style, x, margin + textHeight + 10, buttonWidth, 14, spec.Id, spec.Caption);
            x += buttonWidth + gap;
        }
        const INT_PTR id = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialog.Get(), DialogOwner(), DialogProc,
                                                   reinterpret_cast<LPARAM>(&state));
        // DialogBoxIndirectParamA gives -1 on failure and 0 for an invalid owner; both count as
        // Cancel.
        if (id <= 0) return ModalResult::Cancel;
        // The button id is cast straight to ModalResult, so each id is taken as the result of the
        // same value.
        return static_cast<ModalResult>(id);
    }

    void ShowMessage(const std::string& text) override {
        // The system message box, with no icon and the title from BoxTitle.
        MessageBoxA(DialogOwner(), text.c_str(), BoxTitle().c_str(), MB_OK);
    }

    void ShowException(const std::string& message) override {
        MessageBoxA(DialogOwner(), message.c_str(), BoxTitle().c_str(), MB_OK | MB_ICONSTOP);
    }

    // value is changed only when the user answers OK.
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
        DialogState state;
        state.Input = true;
        state.Value = value;
        state.DefaultId = IDOK;
        state.EscapeId = IDCANCEL;
        const int width = 200, margin = 8;
        const int promptHeight = TextHeightUnits(prompt, width - 2 * margin);
        // The height stacks the margins, the prompt, 4 units, a 12-unit field, 10 units and a
        // 14-unit button row.
        DialogTemplate dialog(caption, width, margin + promptHeight + 4 + 12 + 10 + 14 + margin);
        dialog.Add(kStaticClass, SS_LEFT | SS_NOPREFIX, margin, margin, width - 2 * margin, promptHeight, kDialogTextId, prompt);
        dialog.Add(kEditClass, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, margin, margin + promptHeight + 4, width - 2 * margin, 12,
                   kInputFieldId, "");
        const int buttonsTop = margin + promptHeight + 4 + 12 + 10;
        // The two 50-unit buttons sit 6 units either side of the centre: 44 to 94 and 106 to 156
        // in a 200-unit dialog.
        dialog.Add(kButtonClass, WS_TABSTOP | BS_DEFPUSHBUTTON, width / 2 - 56, buttonsTop, 50, 14, IDOK, "OK");
        dialog.Add(kButtonClass, WS_TABSTOP | BS_PUSHBUTTON, width / 2 + 6, buttonsTop, 50, 14, IDCANCEL, "Cancel");
        const INT_PTR id = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialog.Get(), DialogOwner(), DialogProc,
                                                   reinterpret_cast<LPARAM>(&state));
        // Cancel, Escape, the close box and a failed dialog all return false and leave value
        // untouched.
        if (id != IDOK) return false;
        value = state.Value;
        return true;
    }

    bool SelectDirectory(const std::string& caption, std::string& directory) override {
        // The shell's folder dialog needs COM on this thread. CoUninitialize runs only when this
        // call succeeded, so a thread already set to another mode keeps its COM state.
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        BROWSEINFOA browse = {};
        browse.hwndOwner = DialogOwner();
        browse.lpszTitle = caption.c_str();
        browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
        browse.lpfn = StartInFolder;
        // StartInFolder reads the caller's string while the dialog opens. The string is
        // overwritten only after the dialog closes.
        browse.lParam = reinterpret_cast<LPARAM>(directory.c_str());
        bool chosen = false;
        if (LPITEMIDLIST list = SHBrowseForFolderA(&browse)) {
            char path[MAX_PATH] = "";
            // A chosen item without a file-system path, or with an empty path, counts as no
            // choice.
            if (SHGetPathFromIDListA(list, path) && path[0]) {
                directory = path;
                chosen = true;
            }
            // The item list comes from the shell's allocator and is freed with CoTaskMemFree.
            CoTaskMemFree(list);
        }
        if (SUCCEEDED(com)) CoUninitialize();
        return chosen;
    }
};

}  // namespace

std::unique_ptr<Dialogs> MakeWin32Dialogs() { return std::make_unique<Win32Dialogs>(); }

}  // namespace tarnwick::ui::win32
