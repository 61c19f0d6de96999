// Colours, fonts, rectangles and pictures shared by every control and both backends.
//
// TColor is 0x00BBGGRR: red in the low byte. Values with the top bit set name a system
// colour: 0x80000000 + n is the Windows colour index n (COLOR_BTNFACE is 15, so clBtnFace
// is 0x8000000F). ColorToRGB resolves a system colour to the classic Windows defaults, so
// the headless backend and the gradient ramp work without a window system; the win32
// backend asks Windows (GetSysColor) instead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exceptions.h"

namespace tarnwick::ui {

using TColor = uint32_t;

// Named apart from the Windows macros RGB, GetRValue and so on, which would replace them.
inline constexpr TColor ColorOf(uint8_t r, uint8_t g, uint8_t b) { return TColor(r) | TColor(g) << 8 | TColor(b) << 16; }
inline constexpr uint8_t RedOf(TColor c) { return uint8_t(c); }
inline constexpr uint8_t GreenOf(TColor c) { return uint8_t(c >> 8); }
inline constexpr uint8_t BlueOf(TColor c) { return uint8_t(c >> 16); }

inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                        clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                        clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                        clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;

inline constexpr TColor kSystemColorFlag = 0x80000000u;
inline constexpr TColor clScrollBar = kSystemColorFlag | 0, clBackground = kSystemColorFlag | 1,
                        clWindow = kSystemColorFlag | 5, clWindowText = kSystemColorFlag | 8,
                        clBtnFace = kSystemColorFlag | 15, clBtnShadow = kSystemColorFlag | 16,
                        clGrayText = kSystemColorFlag | 17, clBtnText = kSystemColorFlag | 18,
                        clBtnHighlight = kSystemColorFlag | 20, clInfoBk = kSystemColorFlag | 24;
// "No colour": a transparent picture takes its key colour from its bottom-left pixel.
inline constexpr TColor clNone = 0x1FFFFFFF;

inline constexpr bool IsSystemColor(TColor c) { return (c & kSystemColorFlag) != 0; }
// A plain 0x00BBGGRR value: system colours take the classic Windows defaults.
TColor ColorToRGB(TColor color);

// The Windows MulDiv: a * b / c computed in 64 bits and rounded to the nearest integer,
// halves away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};
struct TSize {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};
// Left and top inside, right and bottom outside, as Windows rectangles.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Font styles: a bit set.
using TFontStyles = unsigned;
inline constexpr TFontStyles fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;

// A font as a control holds it. Height is in pixels; negative means the character height
// without internal leading (what the program sets), positive the cell height. Size is in
// points: setting it sets Height to -MulDiv(Size, PixelsPerInch, 72); reading it gives
// -MulDiv(Height, 72, PixelsPerInch). Setting PixelsPerInch keeps Height. The default is
// black "MS Sans Serif" of height -11 at 96 pixels per inch (8 points). A face that the
// system lacks is replaced by a default face when drawn; the name stays as set.
class TFont {
public:
    TFont() = default;
    TFont(const TFont& other) : name_(other.name_), height_(other.height_), ppi_(other.ppi_), color_(other.color_), style_(other.style_) {}
    // Takes the other font's values; keeps its own change callback and calls it.
    TFont& operator=(const TFont& other);

    const std::string& Name() const { return name_; }
    int Height() const { return height_; }
    int Size() const;
    int PixelsPerInch() const { return ppi_; }
    TColor Color() const { return color_; }
    TFontStyles Style() const { return style_; }

    void SetName(const std::string& name);
    void SetHeight(int height);
    void SetSize(int points);
    // Values below 1 are taken as 96.
    void SetPixelsPerInch(int ppi);
    void SetColor(TColor color);
    void SetStyle(TFontStyles style);

    // Called after every change (the owning control repaints or re-measures).
    std::function<void()> OnChange;

    friend bool operator==(const TFont& a, const TFont& b) {
        return a.name_ == b.name_ && a.height_ == b.height_ && a.ppi_ == b.ppi_ && a.color_ == b.color_ && a.style_ == b.style_;
    }

private:
    void Changed() { if (OnChange) OnChange(); }
    std::string name_ = "MS Sans Serif";
    int height_ = -11;
    int ppi_ = 96;
    TColor color_ = clWindowText;
    TFontStyles style_ = 0;
};

// Raised when a picture file cannot be read or decoded.
class EInvalidGraphic : public Exception { using Exception::Exception; };

// A decoded picture: one frame for a bitmap, one or more frames for a GIF. Pixels are
// 8-bit RGBA, rows from the top. Immutable once loaded, so controls share it.
class TPicture {
public:
    struct Frame {
        std::vector<uint8_t> Rgba;  // Width * Height * 4 bytes
        int DelayMs = 0;            // how long the frame stays (GIF); 0 for bitmaps
    };

    // Reads the file at a Windows path through the platform file service and decodes it
    // with the platform's decoder (BMP or GIF, told by the contents; other formats are
    // invalid). EFOpenError when it cannot be opened, EInvalidGraphic when it cannot be
    // decoded, is empty, or is larger than the picture budget (ui/PictureShape.h), with
    // the reason as its message; a file beyond the budget is not read at all.
    static std::shared_ptr<const TPicture> LoadFromFile(const std::string& path);
    // Decodes bytes already in memory, by the same rules; EInvalidGraphic on failure.
    static std::shared_ptr<const TPicture> Decode(const std::vector<uint8_t>& bytes);
    // A picture of one frame from RGBA pixels (tests, generated marks).
    static std::shared_ptr<const TPicture> FromPixels(int width, int height, std::vector<uint8_t> rgba);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<Frame>& Frames() const { return frames_; }
    // The colour of a pixel of the first frame as 0x00BBGGRR (alpha dropped).
    TColor PixelColor(int x, int y, std::size_t frame = 0) const;
    // The transparent rule for bitmaps: the colour of the bottom-left pixel is not drawn.
    TColor TransparentColor() const { return height_ > 0 ? PixelColor(0, height_ - 1) : clNone; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Frame> frames_;
};

using TPictureRef = std::shared_ptr<const TPicture>;

}  // namespace tarnwick::ui
