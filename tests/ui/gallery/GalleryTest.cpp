// The gallery: every control of the toolkit on real windows (win32 backend, under Wine and
// Xvfb in the test run). Checks each native control through the Windows API, clicks with
// real mouse input, answers the dialogs from a second thread as a user would, and saves
// screenshots (PNG) of the gallery and of every gradient effect into the working folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#undef LoadBitmap
#undef DrawText

#include "platform/Platform.h"
#include "support/MouseClick.h"
#include "support/StbImageWrite.h"
#include "ui/AnimatedImage.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/DirectoryEdit.h"
#include "ui/GradientPanel.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ListView.h"
#include "ui/Memo.h"
#include "ui/PageBook.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"
#include "ui/RadioButton.h"
#include "ui/Timer.h"
#include "ui/win32/Win32Toolkit.h"

namespace tarnwick::ui {
namespace {

using Clock = std::chrono::steady_clock;
// A bound on waiting for the window system, so that a broken run ends instead of hanging;
// never a measure of speed.
constexpr auto kPatience = std::chrono::seconds(20);

// Appends v little-endian, low byte first, keeping only its low 16 bits: 54 becomes the bytes
// 0x36, 0x00.
void Put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Writes four little-endian bytes as two halves, low half first: the 64×48 logo's file size 54 +
// 192 * 48 = 9270 (0x2436) becomes 0x36, 0x24, 0x00, 0x00.
void Put32(std::vector<uint8_t>& out, unsigned v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A 24-bit BMP of the size, its pixels from a function (0x00BBGGRR).
std::vector<uint8_t> MakeBmp(int width, int height, const std::function<TColor(int, int)>& pixel) {
    // Each pixel row is padded to a multiple of four bytes: width 64 gives 192 bytes with no
    // padding, and width 3 would give 9 bytes rounded up to 12.
    const int row = (width * 3 + 3) & ~3;
    std::vector<uint8_t> bmp{'B', 'M'};
    // The file size counts a 14-byte file header and a 40-byte info header, which together make
    // the 54 bytes before the pixels.
    Put32(bmp, 54 + row * height);
    // A reserved field, then the offset of the pixels, which is the same 54.
    Put32(bmp, 0);
    Put32(bmp, 54);
    // The info header gives its own size, the width and a positive height; a positive height means
    // the rows are stored bottom-up.
    Put32(bmp, 40);
    Put32(bmp, width);
    Put32(bmp, height);
    // One plane at 24 bits per pixel; the six zero fields after it leave the image uncompressed
    // with no palette counts.
    Put16(bmp, 1);
    Put16(bmp, 24);
    for (int i = 0; i < 6; ++i) Put32(bmp, 0);
    // Rows are written from the last y down to 0 to match the bottom-up order, so pixel(x, 0) ends
    // up as the top row of the picture.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const TColor c = pixel(x, y);
            // Each pixel is stored blue, green, red, the reverse of TColor's byte order.
            bmp.push_back(BlueOf(c));
            bmp.push_back(GreenOf(c));
            bmp.push_back(RedOf(c));
        }
        // Zero bytes fill the row out to its padded length; the loop writes nothing when the row
        // needs no padding.
        for (int pad = width * 3; pad < row; ++pad) bmp.push_back(0);
    }
    return bmp;
}

// A GIF of frames over a four-colour palette, each frame's LZW data written with a clear
// code before every pixel (valid LZW that needs no dictionary).
std::vector<uint8_t> MakeGif(int size, const std::vector<std::function<int(int, int)>>& frames, int delayCs) {
    // The header is followed by the canvas width and height, which are equal because every frame
    // is size × size.
    std::vector<uint8_t> gif{'G', 'I', 'F', '8', '9', 'a'};
    Put16(gif, size);
    Put16(gif, size);
    gif.insert(gif.end(), {0x81, 0, 0});  // global table of 4 colours
    // Four palette entries of three bytes each; the frame functions must return indices 0 to 3
    // into this table.
    gif.insert(gif.end(), {0xFF, 0xFF, 0xFF, 0xE0, 0x20, 0x20, 0x20, 0x40, 0xE0, 0xF0, 0xC0, 0x00});
    // An application extension block, written once ahead of all frames.
    gif.insert(gif.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    for (const auto& frame : frames) {
        // A graphic control extension carries each frame's delay; uint8_t keeps only the low byte
        // of delayCs and the high byte is written as zero, so delays must stay below 256
        // hundredths.
        gif.insert(gif.end(), {0x21, 0xF9, 4, 0x04, uint8_t(delayCs), 0, 0, 0});
        // The image descriptor places each frame at (0, 0) and gives it the full canvas size.
        gif.push_back(0x2C);
        Put16(gif, 0);
        Put16(gif, 0);
        Put16(gif, size);
        Put16(gif, size);
        gif.push_back(0);
        gif.push_back(2);  // minimum code size: codes of 3 bits, clear 4, end 5
        // data collects the LZW codes packed least significant bit first; bits holds the bits not
        // yet emitted and count says how many there are.
        std::vector<uint8_t> data;
        uint32_t bits = 0;
        int count = 0;
        // Adds a 3-bit code above the pending bits and flushes whole bytes. count is below 8
        // before each call, so at most 10 bits are ever pending in the 32-bit buffer.
        auto code = [&](unsigned c) {
            bits |= c << count;
            count += 3;
            while (count >= 8) {
                data.push_back(uint8_t(bits));
                bits >>= 8;
                count -= 8;
            }
        };
        // Each pixel costs 6 bits, a clear code and then its index. For a 16×16 frame that is 256
        // × 6 = 1536 bits, plus 3 for the end code, giving 1539 bits: the loop flushes 192 bytes
        // and the last partial byte makes 193.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                code(4);
                code(static_cast<unsigned>(frame(x, y)));
            }
        // The end-of-information code, then the leftover bits as one final byte if any remain.
        code(5);
        if (count) data.push_back(uint8_t(bits));
        // The data goes out in sub-blocks of at most 255 bytes, each prefixed by its length; the
        // 193 bytes of a 16×16 frame fit in a single block.
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t block = std::min<std::size_t>(255, data.size() - at);
            gif.push_back(uint8_t(block));
            gif.insert(gif.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + block));
        }
        // A zero-length block ends the frame's image data.
        gif.push_back(0);
    }
    // The trailer byte ends the file after the last frame.
    gif.push_back(0x3B);
    return gif;
}

// GetTempPathA's result ends in a backslash, so the name is appended directly. Throws when the
// file cannot be opened or fewer bytes are written than given, so a broken setup fails loudly
// instead of leaving a partial file to be loaded.
std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + name;
    auto file = platform::Files().Open(path, platform::OpenMode::Create);
    if (!file || file->Write(bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size()))
        throw std::runtime_error("cannot write " + path);
    return path;
}

// Runs one pass of the toolkit's message processing; the tests call it after each change that
// needs its messages handled.
void Pump() { Application().ProcessMessages(); }

// Lets messages run until the condition holds or patience runs out.
bool PumpUntil(const std::function<bool()>& done) {
    // The condition is checked before each pass, so a condition that already holds returns true
    // without pumping. Between passes the loop sleeps 10 ms, and it returns false once kPatience
    // has gone by.
    const auto deadline = Clock::now() + kPatience;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        Pump();
        Sleep(10);
    }
    return true;
}

// Gives the native window behind a control, so the tests can query it through the Windows API.
HWND Hwnd(const TControl& control) { return static_cast<HWND>(control.NativeHandle()); }

std::string ClassOf(HWND hwnd) {
    // The buffer starts empty, so a failed call yields an empty string; longer names are cut to
    // 127 characters.
    char name[128] = "";
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

std::string TextOf(HWND hwnd) {
    // The buffer starts empty, so a failed call yields ""; longer texts are cut to 511 characters.
    char text[512] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// The whole screen area of a window, as RGB rows from the top.
struct Capture {
    // Rgb holds Width × Height × 3 bytes, row by row from the top.
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgb;
    // Pixel (x, y) is at byte (y × Width + x) × 3. Nothing checks the bounds, so x must lie in [0,
    // Width) and y in [0, Height).
    TColor At(int x, int y) const {
        const uint8_t* p = Rgb.data() + (static_cast<std::size_t>(y) * Width + x) * 3;
        return ColorOf(p[0], p[1], p[2]);
    }
};

// Copies a rectangle of the screen into a 32-bit DIB section, then converts it to the RGB layout
// of Capture.
Capture CaptureScreen(const RECT& area) {
    Capture capture;
    capture.Width = area.right - area.left;
    capture.Height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = capture.Width;
    // The negative height makes the DIB top-down, so its row 0 is the top of the area, as Capture
    // expects.
    info.bmiHeader.biHeight = -capture.Height;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits per pixel every row is already a multiple of four bytes, so pixel i sits at byte
    // i × 4 with no row padding to skip.
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, capture.Width, capture.Height, screen, area.left, area.top, SRCCOPY);
    // Completes any pending GDI drawing into the section before its bits are read through the raw
    // pointer.
    GdiFlush();
    const auto* bgra = static_cast<const uint8_t*>(bits);
    capture.Rgb.resize(static_cast<std::size_t>(capture.Width) * capture.Height * 3);
    // Converts BGRA to RGB and drops the fourth byte.
    for (std::size_t i = 0; i < static_cast<std::size_t>(capture.Width) * capture.Height; ++i) {
        capture.Rgb[i * 3] = bgra[i * 4 + 2];
        capture.Rgb[i * 3 + 1] = bgra[i * 4 + 1];
        capture.Rgb[i * 3 + 2] = bgra[i * 4];
    }
    // The bitmap is selected out of the memory DC before it is deleted, and then both DCs are
    // released.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return capture;
}

RECT ScreenRect(const TControl& control) {
    RECT rect;
    // The rectangle is in screen coordinates and covers the whole window, border included.
    GetWindowRect(Hwnd(control), &rect);
    return rect;
}

void SavePng(const Capture& capture, const std::string& name) {
    // Inside a helper, ASSERT_TRUE returns only from this function: the failure is recorded and
    // the calling test carries on.
    ASSERT_TRUE(stbi_write_png(name.c_str(), capture.Width, capture.Height, 3, capture.Rgb.data(), capture.Width * 3)) << name;
}

// A real left click at the centre of a control: the cursor moves there and the mouse
// button goes down and up.
void ClickAt(const TControl& control) {
    const RECT rect = ScreenRect(control);
    // The midpoint uses integer division, so it rounds toward the left or top edge.
    const int x = (rect.left + rect.right) / 2;
    const int y = (rect.top + rect.bottom) / 2;
    tarnwick::test::ClickScreenPoint(x, y);
}

// Waits in a second thread for a dialog of class #32770 with the caption, then acts on it.
class Responder {
public:
    Responder(std::string caption, std::function<void(HWND)> act)
        : thread_([this, caption = std::move(caption), act = std::move(act)] {
              const auto deadline = Clock::now() + kPatience;
              HWND dialog = nullptr;
              // Polls every 20 ms until patience runs out; a dialog that has been found but is not
              // yet visible counts as not found.
              while (!dialog && Clock::now() < deadline) {
                  dialog = FindWindowA("#32770", caption.c_str());
                  if (!dialog || !IsWindowVisible(dialog)) {
                      dialog = nullptr;
                      Sleep(20);
                  }
              }
              if (dialog) {
                  // The text is read before act runs, while the dialog still exists, because act
                  // may close it.
                  text_ = TextOf(GetDlgItem(dialog, win32::kDialogTextId));
                  found_ = true;
                  act(dialog);
              }
              // done_ is set whether or not a dialog turned up, so a wait on Done() lasts no
              // longer than patience plus one poll.
              done_ = true;
          }) {}
    ~Responder() {
        // Joins the thread if Found() has not already done so, so the thread never outlives the
        // object whose members it writes.
        if (thread_.joinable()) thread_.join();
    }
    // Joins the thread, so call it at most once; joining a thread that is no longer joinable
    // throws std::system_error. After it returns, Text() can be read.
    bool Found() {
        thread_.join();
        return found_;
    }
    // Read this only after Found() returns or Done() gives true; the atomic flags order it after
    // the thread's write.
    const std::string& Text() const { return text_; }
    // The responder has acted (or given up).
    bool Done() const { return done_; }

private:
    // These are atomic because the responder thread writes them while the test thread reads them.
    std::atomic<bool> found_{false};
    std::atomic<bool> done_{false};
    std::string text_;
    std::thread thread_;
};

// The click is posted rather than sent, so the responder thread never blocks on the thread that
// runs the dialog's modal loop.
void Press(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
// Posts a key-down and then a key-up to the control; in the key-up's lParam, bits 30 and 31 mark
// the key as previously down and now being released, as with a typed key.
void Key(HWND dialog, int id, WPARAM key) {
    HWND target = GetDlgItem(dialog, id);
    PostMessageA(target, WM_KEYDOWN, key, 0);
    PostMessageA(target, WM_KEYUP, key, 0xC0000000);
}

const char* EffectName(TBackgroundEffect effect) {
    // Indexed by the enum value, so the names must follow the enum's order from bdFlat to
    // bdTileImage; a value outside 0 to 10 reads past the array.
    static const char* const names[] = {"flat", "horz-in", "horz-out", "vert-in", "vert-out", "left",
                                        "right", "up", "down", "stretch-image", "tile-image"};
    return names[effect];
}

// The gallery window with every control, built once for all tests.
struct Gallery {
    // Pointers to controls the toolkit created; none of them is deleted here.
    TForm* Form = nullptr;
    TGradientPanel* Banner = nullptr;
    TShadowLabel* Title = nullptr;
    TImage* Logo = nullptr;
    TAnimatedImage* Player = nullptr;
    TPanel* Left = nullptr;
    TLabel* Plain = nullptr;
    TButton* Button = nullptr;
    TBitBtn* BitButton = nullptr;
    TButton* Fail = nullptr;
    TRadioButton* Radios[3] = {};
    TCheckBox* Check = nullptr;
    TProgressBar* Progress = nullptr;
    TPageBook* Book = nullptr;
    TGroupBox* Group = nullptr;
    TDirectoryEdit* Folder = nullptr;
    TMemo* Memo = nullptr;
    TListView* List = nullptr;
    TBevel* Line = nullptr;
    TTimer* Timer = nullptr;
    // The click handlers and the timer bump these counters. The gallery persists across tests, so
    // tests compare against values read before they act.
    int ButtonClicks = 0;
    int RadioClicks = 0;
    int Ticks = 0;
};

// Before the toolkit does anything: what the embedded manifest alone gave the process.
const bool kDpiAwareFromManifest = IsProcessDPIAware() != FALSE;

// The function-local static builds the gallery on the first call and only once per process; later
// tests get the same window with whatever state earlier tests left in it.
Gallery& TheGallery() {
    static Gallery* gallery = [] {
        // The backend and the dialogs are installed before the first form is created.
        InstallBackend(win32::MakeWin32Backend());
        InstallDialogs(win32::MakeWin32Dialogs());
        Application().SetTitle("Tarnwick Gallery");
        auto* g = new Gallery;
        TForm* form = Application().CreateForm<TForm>();
        g->Form = form;
        form->SetCaption("Tarnwick toolkit gallery");
        form->SetBorderStyle(bsSingle);
        form->SetBorderIcons(biSystemMenu);
        form->SetClientSize(760, 560);
        form->SetLeft(20);
        form->SetTop(20);
        form->Font().SetHeight(-11);
        form->Font().SetColor(clBlack);

        g->Banner = form->Create<TGradientPanel>();
        g->Banner->SetBounds(0, 0, 760, 130);
        g->Banner->SetBevelOuter(bvNone);
        g->Banner->SetStartColor(clBlue);
        g->Banner->SetEndColor(clBlack);
        g->Title = g->Banner->Create<TShadowLabel>();
        g->Title->SetTransparent(true);
        g->Title->Font().SetName("Times New Roman");
        g->Title->Font().SetHeight(-32);
        g->Title->Font().SetColor(clWhite);
        g->Title->SetBounds(8, 8, 0, 0);
        g->Title->SetCaption("Tarnwick Gallery");
        auto* subtitle = g->Banner->Create<TShadowLabel>();
        subtitle->SetTransparent(true);
        subtitle->Font().SetName("No Such Face At All");  // falls back to a default face
        subtitle->Font().SetHeight(-16);
        subtitle->Font().SetColor(clYellow);
        // The subtitle sits 2 pixels below the title; the title's height is read after its caption
        // has sized it.
        subtitle->SetBounds(8, 8 + g->Title->Height() + 2, 0, 0);
        subtitle->SetCaption("a face the system lacks, drawn in the default face");

        // The disc has radius 20 around (32, 24). Pixel (0, 47) gives dx = -32 and dy = 23, so
        // 1024 + 529 ≥ 400, and x < 44, so it gets magenta, which makes magenta the key colour.
        const std::string logoPath = WriteTemp("gallery-logo.bmp", MakeBmp(64, 48, [](int x, int y) {
            const int dx = x - 32, dy = y - 24;
            if (dx * dx + dy * dy < 400) return ColorOf(255, 200, 0);  // a disc
            if (x >= 44 && y < 16) return ColorOf(0, 160, 0);         // a square, top right
            return ColorOf(255, 0, 255);  // the rest in the bottom-left pixel's colour: not drawn
        }));
        g->Logo = g->Banner->Create<TImage>();
        // The bounds are deliberately oversized; AutoSize shrinks the image to its 64×48 picture,
        // which the first test checks.
        g->Logo->SetBounds(600, 10, 1000, 1000);
        g->Logo->SetAutoSize(true);
        g->Logo->SetTransparent(true);
        g->Logo->LoadFromFile(logoPath);

        // Three 16-pixel frames at 20 hundredths of a second each; the functions return palette
        // indices.
        const std::string gifPath = WriteTemp("gallery-spin.gif", MakeGif(16, {
            [](int x, int y) { return x < 8 && y < 8 ? 1 : x >= 8 && y >= 8 ? 2 : 0; },
            [](int x, int y) { return x >= 8 && y < 8 ? 1 : x < 8 && y >= 8 ? 2 : 0; },
            [](int x, int y) { return (x + y) % 4 < 2 ? 3 : 0; },
        }, 20));
        auto* holder = g->Banner->Create<TPanel>();
        holder->SetBevelInner(bvLowered);
        holder->SetBorderWidth(2);
        holder->SetColor(clSilver);
        holder->SetBounds(690, 10, 56, 56);
        g->Player = holder->Create<TAnimatedImage>();
        // The player fills the client area of the 56×56 lowered holder and stretches its 16-pixel
        // frames to fit.
        g->Player->SetAlign(alClient);
        g->Player->SetStretch(true);
        g->Player->LoadFromFile(gifPath);
        g->Player->SetAnimate(true);

        g->Left = form->Create<TPanel>();
        g->Left->SetBounds(8, 140, 360, 410);
        g->Left->SetBevelInner(bvLowered);
        g->Left->SetBorderWidth(3);
        g->Plain = g->Left->Create<TLabel>();
        g->Plain->SetBounds(12, 12, 0, 0);
        g->Plain->SetCaption("&Label with an accelerator");
        g->Button = g->Left->Create<TButton>();
        g->Button->SetBounds(12, 36, 100, 25);
        g->Button->SetCaption("&Next >>");
        g->Button->SetDefault(true);
        // The handler captures g, which lives for the whole process, so it can outlive this
        // lambda.
        g->Button->OnClick = [g] { ++g->ButtonClicks; };
        g->BitButton = g->Left->Create<TBitBtn>();
        g->BitButton->SetBounds(120, 36, 100, 25);
        g->BitButton->SetCaption("&Cancel");
        g->BitButton->SetCancel(true);
        // Four bytes per glyph pixel. The screenshot test counts ColorOf(200, 0, 0), so byte 0 is
        // taken as red. The stroke covers bands three pixels wide along both diagonals, only
        // within 2..13.
        std::vector<uint8_t> cross(16 * 16 * 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t* p = cross.data() + (y * 16 + x) * 4;
                const bool inside = x >= 2 && y >= 2 && x <= 13 && y <= 13;  // the corners stay in the key colour
                const bool stroke = inside && (std::abs(x - y) < 2 || std::abs(x + y - 15) < 2);
                p[0] = stroke ? 200 : 255;
                p[1] = stroke ? 0 : 0;
                p[2] = stroke ? 0 : 255;
                p[3] = 255;
            }
        g->BitButton->SetGlyph(TPicture::FromPixels(16, 16, cross));
        g->Fail = g->Left->Create<TButton>();
        g->Fail->SetBounds(228, 36, 100, 25);
        g->Fail->SetCaption("&Fail");
        g->Fail->SetHint("Throws from its click handler");
        g->Fail->SetShowHint(true);
        // Throws from the click handler; the exception test expects exactly this message in the
        // error box.
        g->Fail->OnClick = [] { throw std::runtime_error("Cannot open file C:\\missing.bmp"); };
        auto* radios = g->Left->Create<TPanel>();
        radios->SetBounds(12, 70, 330, 80);
        radios->SetBevelOuter(bvLowered);
        const char* captions[] = {"ReStart Windows", "Launch Program", "Return to Windows "};
        for (int i = 0; i < 3; ++i) {
            g->Radios[i] = radios->Create<TRadioButton>();
            g->Radios[i]->SetBounds(10, 6 + i * 24, 200, 20);
            g->Radios[i]->SetCaption(captions[i]);
            g->Radios[i]->OnClick = [g] { ++g->RadioClicks; };
        }
        // The third radio is checked at build time, which is the state the native controls test
        // expects.
        g->Radios[2]->SetChecked(true);
        g->Check = g->Left->Create<TCheckBox>();
        g->Check->SetBounds(12, 160, 200, 20);
        g->Check->SetCaption("Add Folder to Desktop");
        g->Check->SetChecked(true);
        g->Progress = g->Left->Create<TProgressBar>();
        g->Progress->SetBounds(12, 190, 330, 17);
        g->Progress->SetPosition(60);
        g->Line = g->Left->Create<TBevel>();
        g->Line->SetBounds(12, 216, 330, 2);
        g->Book = g->Left->Create<TPageBook>();
        g->Book->SetBounds(12, 224, 330, 170);
        // Controls go on the first page; the second page stays empty so the hidden-page check has
        // somewhere to switch to.
        TPage* first = g->Book->AddPage("Page3");
        g->Book->AddPage("Empty");
        g->Group = first->Create<TGroupBox>();
        g->Group->SetBounds(0, 0, 330, 60);
        g->Group->SetCaption(" Destination  Directory ");
        g->Folder = g->Group->Create<TDirectoryEdit>();
        g->Folder->SetBounds(10, 22, 310, 22);
        g->Folder->SetText("C:\\Program Files\\Tarnwick");
        g->Folder->SetButtonHint("Browse for Directory");

        g->Memo = form->Create<TMemo>();
        g->Memo->SetBounds(380, 140, 372, 150);
        g->Memo->SetWordWrap(false);
        g->Memo->SetReadOnly(true);
        g->Memo->SetScrollBars(ssBoth);
        // The last line is wider than the memo, so with word wrap off it needs the horizontal
        // scroll bar.
        g->Memo->SetLines({"Install To: C:\\Program Files\\Tarnwick", "", "Folders:", "Tarnwick: Editor",
                           "Tarnwick Desktop : Editor", "A line long enough to need the horizontal scroll bar of the memo to be seen in full"});
        g->List = form->Create<TListView>();
        g->List->SetBounds(380, 300, 372, 250);
        g->List->AddColumn("Program to Add", 205);
        g->List->AddColumn("Where to Add", 110);
        g->List->SetRowSelect(true);
        g->List->SetReadOnly(true);
        g->List->UseSystemSmallImages(true);
        char windows[MAX_PATH] = "";
        GetWindowsDirectoryA(windows, MAX_PATH);
        // The system small-icon index of an executable in the Windows folder, shared by all three
        // rows.
        const int icon = platform::ShellServices().SysIconIndex(std::string(windows) + "\\notepad.exe");
        const char* where[] = {"StartMenu", "Desktop", "Quick Launch"};
        // Each row has a caption, an icon, one sub-item and a flag that is false only for the
        // middle row; checkboxes are switched on after the rows exist.
        for (int i = 0; i < 3; ++i) g->List->AddItem({"Editor", icon, {where[i]}, i != 1});
        g->List->SetCheckboxes(true);

        // Bad input that must not crash: an empty caption, a control of no size.
        auto* empty = g->Banner->Create<TShadowLabel>();
        empty->SetTransparent(true);
        empty->SetBounds(300, 100, 0, 0);
        empty->SetCaption("");
        // A zero-size gradient panel and a zero-size stretched image, so painting an empty area is
        // exercised.
        auto* nothing = form->Create<TGradientPanel>();
        nothing->SetBounds(5, 135, 0, 0);
        auto* nothingImage = form->Create<TImage>();
        nothingImage->SetStretch(true);
        nothingImage->SetBounds(5, 135, 0, 0);

        g->Timer = form->Create<TTimer>();
        // The timer fires every 50 ms; the click test waits for two ticks.
        g->Timer->SetInterval(50);
        g->Timer->OnTimer = [g] { ++g->Ticks; };
        // The form is shown and pumped once, so the native windows exist before any test reads
        // their handles.
        form->Show();
        Pump();
        return g;
    }();
    return *gallery;
}

class GalleryTest : public ::testing::Test {
protected:
    // Each test fixture gets the shared gallery; whichever test runs first builds it.
    Gallery& g = TheGallery();
};

TEST_F(GalleryTest, NativeControlsMatchTheModel) {
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Hwnd(*g.Form)) != FALSE; }));
    EXPECT_EQ(TextOf(Hwnd(*g.Form)), "Tarnwick toolkit gallery");
    RECT client;
    GetClientRect(Hwnd(*g.Form), &client);
    // The client area must match SetClientSize even with a single border and a caption around it.
    EXPECT_EQ(client.right, 760);
    EXPECT_EQ(client.bottom, 560);

    struct Expected {
        const TControl* Control;
        const char* Class;
        std::string Text;
        int Check;  // -1: not a check control
    };
    // The check states are those set at build time; under gtest's default order this test runs
    // before the click test changes them.
    const std::vector<Expected> expected = {
        {g.Banner, "TarnwickWindow", "", -1},
        {g.Title, "Static", "Tarnwick Gallery", -1},
        {g.Logo, "TarnwickWindow", "", -1},
        {g.Player, "TarnwickWindow", "", -1},
        {g.Plain, "Static", "&Label with an accelerator", -1},
        {g.Button, "Button", "&Next >>", -1},
        {g.BitButton, "Button", "&Cancel", -1},
        {g.Fail, "Button", "&Fail", -1},
        {g.Radios[0], "Button", "ReStart Windows", BST_UNCHECKED},
        {g.Radios[1], "Button", "Launch Program", BST_UNCHECKED},
        {g.Radios[2], "Button", "Return to Windows ", BST_CHECKED},
        {g.Check, "Button", "Add Folder to Desktop", BST_CHECKED},
        {g.Progress, "msctls_progress32", "", -1},
        {g.Book, "TarnwickWindow", "", -1},
        {g.Group, "TarnwickWindow", " Destination  Directory ", -1},
        {g.Folder, "TarnwickWindow", "", -1},
        {g.Memo, "Edit", g.Memo->Text(), -1},
        {g.List, "SysListView32", "", -1},
        {g.Line, "TarnwickWindow", "", -1},
    };
    for (const auto& e : expected) {
        HWND hwnd = Hwnd(*e.Control);
        ASSERT_TRUE(IsWindow(hwnd)) << e.Class;
        EXPECT_EQ(ClassOf(hwnd), e.Class);
        EXPECT_EQ(TextOf(hwnd), e.Text) << e.Class;
        if (e.Check >= 0) {
            EXPECT_EQ(SendMessageA(hwnd, BM_GETCHECK, 0, 0), e.Check) << e.Text;
        }
        RECT outer;
        GetWindowRect(hwnd, &outer);
        // The window's top-left screen corner is converted to form client coordinates and compared
        // with PositionOnForm, so nested controls such as the folder edit, on a page inside a
        // group, are checked in form coordinates.
        POINT corner = {outer.left, outer.top};
        ScreenToClient(Hwnd(*g.Form), &corner);
        const TPoint expectedCorner = e.Control->PositionOnForm();
        EXPECT_EQ(corner.x, expectedCorner.X) << ClassOf(hwnd) << " " << e.Text;
        EXPECT_EQ(corner.y, expectedCorner.Y) << ClassOf(hwnd) << " " << e.Text;
        RECT rect;
        GetWindowRect(hwnd, &rect);
        // The window size includes any border, and it must equal the model's width and height.
        EXPECT_EQ(rect.right - rect.left, e.Control->Width()) << e.Text;
        EXPECT_EQ(rect.bottom - rect.top, e.Control->Height()) << e.Text;
    }
    // The logo took its picture's size; the label and shadow label sized to their text.
    EXPECT_EQ(g.Logo->Width(), 64);
    EXPECT_EQ(g.Logo->Height(), 48);
    EXPECT_GT(g.Title->Width(), 100);
    EXPECT_EQ(SendMessageA(Hwnd(*g.Progress), PBM_GETPOS, 0, 0), 60);
    BUTTON_IMAGELIST glyph = {};
    SendMessageA(Hwnd(*g.BitButton), BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&glyph));
    EXPECT_NE(glyph.himl, nullptr);
    // The directory edit's first child window is a native Edit that holds the text.
    EXPECT_EQ(ClassOf(GetWindow(Hwnd(*g.Folder), GW_CHILD)), "Edit");
    EXPECT_EQ(TextOf(GetWindow(Hwnd(*g.Folder), GW_CHILD)), "C:\\Program Files\\Tarnwick");

    HWND list = Hwnd(*g.List);
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 3);
    for (int row = 0; row < 3; ++row) {
        // The state image index sits in bits 12 to 15 of the item state, where 2 means checked, so
        // the native box must agree with the model row by row.
        const auto state = SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK);
        EXPECT_EQ((state >> 12) == 2, g.List->ItemChecked(row)) << row;
    }
    char cell[64] = "";
    LVITEMA item = {};
    item.iSubItem = 1;
    item.pszText = cell;
    item.cchTextMax = sizeof cell;
    // Reads row 2, sub-item 1: the third row's text in the second column.
    SendMessageA(list, LVM_GETITEMTEXTA, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(cell, "Quick Launch");
    const DWORD extended = static_cast<DWORD>(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_TRUE(extended & LVS_EX_CHECKBOXES);
    EXPECT_TRUE(extended & LVS_EX_FULLROWSELECT);
    // With LVS_SHAREIMAGELISTS the list view does not destroy the system image list it was given.
    EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & LVS_SHAREIMAGELISTS);
    EXPECT_NE(SendMessageA(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0), 0);

    // The shell calls get their owners from the toolkit.
    EXPECT_EQ(platform::ShellOwnerWindow(platform::ShellOwner::Desktop), GetDesktopWindow());
    EXPECT_EQ(platform::ShellOwnerWindow(platform::ShellOwner::MainWindow), Hwnd(*g.Form));
    EXPECT_EQ(platform::ShellOwnerWindow(platform::ShellOwner::None), nullptr);

    // Hidden page: its controls exist but do not show.
    g.Book->SetPageIndex(1);
    EXPECT_FALSE(IsWindowVisible(Hwnd(*g.Folder)));
    g.Book->SetPageIndex(0);
    EXPECT_TRUE(IsWindowVisible(Hwnd(*g.Folder)));
}

TEST_F(GalleryTest, TheManifestBringsCommonControlsSixAndDpiAwareness) {
    // This is read during static initialisation, before any backend is installed, so only the
    // manifest can have made the process DPI-aware.
    EXPECT_TRUE(kDpiAwareFromManifest);
    // The common controls in use come from the side-by-side assembly of version 6 that the
    // manifest names, not from the system folder's version 5.
    HMODULE comctl = LoadLibraryA("comctl32.dll");  // the one the activation context names
    ASSERT_NE(comctl, nullptr);
    char path[MAX_PATH] = "";
    GetModuleFileNameA(comctl, path, MAX_PATH);
    // The path is lower-cased so the search below ignores case.
    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(lower.find("common-controls"), std::string::npos) << path;
    EXPECT_NE(lower.find("6.0."), std::string::npos) << path;
}

TEST_F(GalleryTest, RealClicksFireTheEvents) {
    // The count is compared with the value before the click, because earlier tests may already
    // have clicked.
    const int before = g.ButtonClicks;
    ClickAt(*g.Button);
    EXPECT_TRUE(PumpUntil([&] { return g.ButtonClicks > before; }));
    EXPECT_EQ(g.ButtonClicks, before + 1);

    ClickAt(*g.Radios[1]);
    // This assumes no radio click was counted before; the model and the native buttons must both
    // move the check to the second radio.
    EXPECT_TRUE(PumpUntil([&] { return g.RadioClicks > 0; }));
    EXPECT_TRUE(g.Radios[1]->Checked());
    EXPECT_FALSE(g.Radios[2]->Checked());
    EXPECT_EQ(SendMessageA(Hwnd(*g.Radios[1]), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(Hwnd(*g.Radios[2]), BM_GETCHECK, 0, 0), BST_UNCHECKED);

    ClickAt(*g.Check);
    // The check box was checked at build time, so one click clears it.
    EXPECT_TRUE(PumpUntil([&] { return !g.Check->Checked(); }));
    EXPECT_EQ(SendMessageA(Hwnd(*g.Check), BM_GETCHECK, 0, 0), BST_UNCHECKED);

    g.Button->SetEnabled(false);  // a disabled button takes no click
    const int now = g.ButtonClicks;
    ClickAt(*g.Button);
    // There is no event to wait for, so the loop runs messages for about 200 ms and then the count
    // must be unchanged.
    for (int i = 0; i < 20; ++i) {
        Pump();
        Sleep(10);
    }
    EXPECT_EQ(g.ButtonClicks, now);
    // The button is re-enabled because the keyboard test relies on it as the default button.
    g.Button->SetEnabled(true);

    EXPECT_TRUE(PumpUntil([&] { return g.Ticks >= 2; }));  // window timers fire
    // Each frame lasts 20 hundredths, so the index should leave 0 after about 200 ms of running
    // messages.
    EXPECT_TRUE(PumpUntil([&] { return g.Player->FrameIndex() != 0; }));  // the GIF plays
}

// Keys posted to the windows as Windows delivers typed keys: Alt + the label's accelerator,
// Tab, Enter and Escape reach the form through the message loop and act on the real windows.
TEST_F(GalleryTest, KeysReachTheFormThroughTheMessageLoop) {
    // Walks from the focused window up through its parents, so focus on a native child, such as
    // the Edit inside a compound control, counts as focus on the control.
    const auto focusIsOn = [](const TControl& control) {
        for (HWND window = GetFocus(); window; window = GetParent(window))
            if (window == Hwnd(control)) return true;
        return false;
    };
    // Posts to the focused window, or to the form if nothing has focus, then pumps once so the key
    // is handled before the next check.
    const auto type = [this](UINT message, WPARAM key) {
        PostMessageA(GetFocus() ? GetFocus() : Hwnd(*g.Form), message, key, 0);
        Pump();
    };
    g.Plain->SetFocusControl(g.Memo);
    g.Check->SetFocus();
    ASSERT_TRUE(focusIsOn(*g.Check));
    type(WM_SYSKEYDOWN, 'L');  // Alt+L: "&Label with an accelerator" hands the focus on
    EXPECT_TRUE(focusIsOn(*g.Memo));
    EXPECT_EQ(g.Form->ActiveControl(), g.Memo);

    // The expected target is the stop after the memo, wrapping to the first stop when the memo is
    // last.
    const auto stops = TabStops(*g.Form);
    const auto memo = std::find(stops.begin(), stops.end(), g.Memo);
    ASSERT_NE(memo, stops.end());
    type(WM_KEYDOWN, VK_TAB);
    EXPECT_TRUE(focusIsOn(**(memo + 1 == stops.end() ? stops.begin() : memo + 1)));

    g.Check->SetFocus();
    const int before = g.ButtonClicks;
    // The focus is on a check box, not a button, so Enter goes to the default button.
    type(WM_KEYDOWN, VK_RETURN);  // the default button, "&Next >>"
    EXPECT_EQ(g.ButtonClicks, before + 1);
    EXPECT_TRUE(focusIsOn(*g.Check));
    // The focus control is cleared so that Alt+L in later tests does not move the focus.
    g.Plain->SetFocusControl(nullptr);
}

TEST_F(GalleryTest, MessageBoxesAnswerWithTheirButtonsAndKeys) {
    {
        // Pressing the button with id 8 must make MessageDlg return All. The responder starts
        // before the blocking call and finds the dialog while MessageDlg runs its own loop.
        Responder user("Confirm", [](HWND dialog) { Press(dialog, 8); });
        EXPECT_EQ(CurrentDialogs().MessageDlg("Remove the shared file?", MsgType::Confirmation, MsgButtons::YesNoAll), ModalResult::All);
        EXPECT_TRUE(user.Found());
        EXPECT_EQ(user.Text(), "Remove the shared file?");
    }
    {
        Responder user("Confirm", [](HWND dialog) {
            // The low four bits of a button's style give its type; the Yes button must be the
            // default push button.
            EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, IDYES), GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
            // Escape is sent to the Yes button, yet the result must be No, since this button set
            // has no Cancel.
            Key(dialog, IDYES, VK_ESCAPE);
        });
        EXPECT_EQ(CurrentDialogs().MessageDlg("Escape means No", MsgType::Confirmation, MsgButtons::YesNoAll), ModalResult::No);
        EXPECT_TRUE(user.Found());
    }
    {
        Responder user("Confirm", [](HWND dialog) { Key(dialog, IDYES, VK_RETURN); });
        EXPECT_EQ(CurrentDialogs().MessageDlg("Enter means Yes", MsgType::Confirmation, MsgButtons::YesNoAll), ModalResult::Yes);
        EXPECT_TRUE(user.Found());
    }
    {
        Responder user("Error", [](HWND dialog) { Press(dialog, IDCANCEL); });
        EXPECT_EQ(CurrentDialogs().MessageDlg("Disk 2 missing", MsgType::Error, MsgButtons::OkCancel), ModalResult::Cancel);
        EXPECT_TRUE(user.Found());
    }
    {
        // ShowMessage's caption is the application title set at build time; IDOK is posted
        // straight to the dialog as a WM_COMMAND.
        Responder user("Tarnwick Gallery", [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
        CurrentDialogs().ShowMessage("Please Insert Disk #2 into Floppy Drive.");
        EXPECT_TRUE(user.Found());
    }
}

TEST_F(GalleryTest, AnExceptionFromAHandlerShowsTheErrorBox) {
    // The responder starts before the click, so it is already watching when the error box appears.
    Responder user("Tarnwick Gallery", [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
    ClickAt(*g.Fail);
    // The box appears only while this thread runs messages. Found() would join the thread without
    // pumping, so the click would never be handled and the wait would last all of kPatience.
    EXPECT_TRUE(PumpUntil([&] { return user.Done(); }));  // the box shows while messages run
    EXPECT_TRUE(user.Found());
    EXPECT_EQ(user.Text(), "Cannot open file C:\\missing.bmp");
    // One more pump lets the closed box finish before the form is checked.
    Pump();
    EXPECT_TRUE(IsWindow(Hwnd(*g.Form)));  // the loop goes on
}

// The bootstrap window's pattern on real windows: modal, a timer starts the work, the work
// closes the window, which frees itself; the other forms take no input meanwhile.
TEST_F(GalleryTest, ShowModalRunsUntilTheTimerClosesTheForm) {
    // modal is freed when it closes, so the pointer is not used after ShowModal returns.
    auto* modal = Application().CreateForm<TForm>();
    modal->SetCaption("TWK2000 - Setup");
    modal->SetBorderStyle(bsSingle);
    modal->SetBorderIcons(0);
    modal->SetPosition(poScreenCenter);
    modal->SetClientSize(339, 71);
    auto* bar = modal->Create<TProgressBar>();
    bar->SetBounds(16, 48, 313, 17);
    auto* timer = modal->Create<TTimer>();
    // The timer stays off until OnShow, so the work begins only once the modal loop is running.
    timer->SetEnabled(false);
    bool galleryDisabled = false;
    bool destroyed = false;
    RECT client = {};
    modal->OnShow = [&] { timer->SetEnabled(true); };
    modal->OnClose = [&](TCloseAction& action) { action = caFree; };
    modal->OnDestroy = [&] { destroyed = true; };
    timer->OnTimer = [&] {
        // The timer is disabled first so that the nested ProcessMessages below cannot run this
        // handler again.
        timer->SetEnabled(false);
        galleryDisabled = !IsWindowEnabled(Hwnd(*g.Form));
        GetClientRect(Hwnd(*modal), &client);
        bar->SetPosition(100);
        // Lets the bar repaint at 100 before the form closes.
        Application().ProcessMessages();
        modal->Close();
    };
    // Closing without setting a modal result makes ShowModal return Cancel.
    EXPECT_EQ(modal->ShowModal(), ModalResult::Cancel);
    EXPECT_TRUE(galleryDisabled);
    // The gallery must be enabled again once the modal loop has ended.
    EXPECT_TRUE(IsWindowEnabled(Hwnd(*g.Form)));
    EXPECT_EQ(client.right, 339);
    EXPECT_EQ(client.bottom, 71);
    // The freed form is destroyed only when messages run after ShowModal has returned.
    Pump();
    EXPECT_TRUE(destroyed);
}

TEST_F(GalleryTest, InputBoxTakesTheTypedValue) {
    {
        Responder user("Disk", [](HWND dialog) {
            char offered[64] = "";
            GetDlgItemTextA(dialog, win32::kInputFieldId, offered, sizeof offered);
            EXPECT_STREQ(offered, "a:\\");
            // WM_SETTEXT replaces the offered text, leaving the field as if the user had typed the
            // new path.
            SendMessageA(GetDlgItem(dialog, win32::kInputFieldId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("D:\\Media\\"));
            Press(dialog, IDOK);
        });
        std::string value = "a:\\";
        EXPECT_TRUE(CurrentDialogs().InputQuery("Disk", "Directory Path:", value));
        EXPECT_EQ(value, "D:\\Media\\");
        EXPECT_TRUE(user.Found());
        EXPECT_EQ(user.Text(), "Directory Path:");
    }
    {
        Responder user("Disk", [](HWND dialog) { Press(dialog, IDCANCEL); });
        std::string value = "a:\\";
        EXPECT_FALSE(CurrentDialogs().InputQuery("Disk", "Directory Path:", value));
        // On Cancel, InputQuery leaves the caller's value untouched.
        EXPECT_EQ(value, "a:\\");
        EXPECT_TRUE(user.Found());
    }
}

TEST_F(GalleryTest, ScreenshotsOfTheGalleryAndEveryEffect) {
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Hwnd(*g.Form)) != FALSE; }));
    // Forces the form and all its children to paint at once, because the capture reads whatever is
    // on the screen.
    RedrawWindow(Hwnd(*g.Form), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    const Capture gallery = CaptureScreen(ScreenRect(*g.Form));
    SavePng(gallery, "gallery.png");
    {
        // The logo: its disc and square drawn, its key colour (magenta) not.
        const Capture logo = CaptureScreen(ScreenRect(*g.Logo));
        EXPECT_EQ(logo.At(32, 24), ColorOf(255, 200, 0));
        EXPECT_EQ(logo.At(60, 2), ColorOf(0, 160, 0));
        // Each point is magenta in the bitmap. For (2, 2), dx = -30 and dy = -22 give 1384 ≥ 400
        // with x < 44; for (63, 40), dx = 31 and dy = 16 give 1217 with y ≥ 16.
        for (const TPoint p : {TPoint{0, 47}, TPoint{2, 2}, TPoint{63, 40}}) {
            EXPECT_NE(logo.At(p.X, p.Y), ColorOf(255, 0, 255)) << p.X << "," << p.Y;
        }
        // The bitmap button's glyph: its cross shows, its key colour does not.
        const Capture button = CaptureScreen(ScreenRect(*g.BitButton));
        // Counts over the whole button: the cross needs more than 20 pixels, and no pixel may show
        // the key colour.
        int cross = 0, key = 0;
        for (int y = 0; y < button.Height; ++y)
            for (int x = 0; x < button.Width; ++x) {
                cross += button.At(x, y) == ColorOf(200, 0, 0);
                key += button.At(x, y) == ColorOf(255, 0, 255);
            }
        EXPECT_GT(cross, 20);
        EXPECT_EQ(key, 0);
    }

    // A 40×30 checkerboard of 10-pixel squares: (0, 0) gives (0 + 0) % 2 = 0, the light colour,
    // and (10, 0) gives 1, the red.
    const std::string tilePath = WriteTemp("gallery-tile.bmp", MakeBmp(40, 30, [](int x, int y) {
        return (x / 10 + y / 10) % 2 ? ColorOf(200, 40, 40) : ColorOf(240, 230, 140);
    }));
    const TColor start = ColorOf(0, 64, 255);
    const TColor end = ColorOf(255, 255, 0);
    g.Banner->SetStartColor(start);
    g.Banner->SetEndColor(end);
    // The loop steps through the enum as consecutive integers from bdFlat to bdTileImage.
    for (int effect = bdFlat; effect <= bdTileImage; ++effect) {
        const auto e = static_cast<TBackgroundEffect>(effect);
        g.Banner->SetEffect(e);
        // The bitmap is loaded when the stretch effect is reached; the tile effect that follows
        // reuses it.
        if (e == bdStretchImage) g.Banner->LoadBitmap(tilePath);
        Pump();  // the change itself repaints the banner and the labels on it
        const Capture shot = CaptureScreen(ScreenRect(*g.Banner));
        if (e == bdFlat) {
            // Behind the transparent title (its top-right corner holds no text): the banner.
            EXPECT_EQ(shot.At(g.Title->Left() + g.Title->Width() - 2, g.Title->Top() + 1), start);
        }
        SavePng(shot, std::string("gradient-") + EffectName(e) + ".png");
        if (e == bdStretchImage || e == bdTileImage) {
            // The bitmap shows: its two colours are on the screen, the start colour is not.
            const TColor seen = shot.At(330, 110);
            EXPECT_TRUE(seen == ColorOf(200, 40, 40) || seen == ColorOf(240, 230, 140)) << EffectName(e) << " " << seen;
            continue;
        }
        // Each band shows its colour where no child control covers it: the lower part of
        // the banner (y 90 and below) left of the pictures holds none.
        const bool vertical = e == bdVertIn || e == bdVertOut || e == bdLeft || e == bdRight;
        int checked = 0;
        for (const GradientBand& band : g.Banner->Bands()) {
            if (band.Bounds.Width() <= 0 || band.Bounds.Height() <= 0) continue;
            int x = 300, y = 110;
            if (vertical) x = (band.Bounds.Left + band.Bounds.Right) / 2;
            else if (e != bdFlat) y = (band.Bounds.Top + band.Bounds.Bottom) / 2;
            // Bands above y 90 are skipped, since the labels and pictures may cover them.
            if (y < 90) continue;
            EXPECT_EQ(shot.At(x, y), band.Color) << EffectName(e) << " at " << x << "," << y;
            ++checked;
        }
        // At least one band must be checked for each effect, so an empty band list fails the test.
        EXPECT_GT(checked, 0) << EffectName(e);
    }
    // Restores the banner's build-time colours with the HorzIn effect, then repaints the whole
    // form.
    g.Banner->SetEffect(bdHorzIn);
    g.Banner->SetStartColor(clBlue);
    g.Banner->SetEndColor(clBlack);
    RedrawWindow(Hwnd(*g.Form), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
}

}  // namespace
}  // namespace tarnwick::ui
