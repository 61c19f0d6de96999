/*
 * Turns colour values into plain RGB, scales integers with rounding for font point sizes, stores
 * font settings and calls a change callback after each change, and builds shared immutable
 * pictures. A picture file goes through LoadFromFile, then Decode, which probes the shape, checks
 * it against the budget, decodes the frames and checks their sizes. Each stage refuses oversized
 * input before the next stage reserves memory for it.
 */
#include "ui/Graphics.h"

#include <algorithm>

#include "platform/Platform.h"
#include "ui/PictureDecoder.h"
#include "ui/PictureShape.h"

namespace tarnwick::ui {

namespace {

// The classic Windows colours of the system colour indexes the program uses.
TColor ClassicSystemColor(unsigned index) {
    // Only the listed indexes have their own colour; any other index falls back to the silver
    // default.
    switch (index) {
        case 0: return ColorOf(0xC0, 0xC0, 0xC0);   // scroll bar
        case 1: return ColorOf(0x00, 0x80, 0x80);   // desktop
        case 5: return clWhite;                     // window
        case 8: return clBlack;                     // window text
        case 15: return ColorOf(0xC0, 0xC0, 0xC0);  // button face
        case 16: return ColorOf(0x80, 0x80, 0x80);  // button shadow
        case 17: return ColorOf(0x80, 0x80, 0x80);  // grey text
        case 18: return clBlack;                    // button text
        case 20: return clWhite;                    // button highlight
        case 24: return ColorOf(0xFF, 0xFF, 0xE1);  // tooltip background
        default: return ColorOf(0xC0, 0xC0, 0xC0);
    }
}

}  // namespace

TColor ColorToRGB(TColor color) {
    // Only the low byte chooses the index: clBtnFace, 0x8000000F, gives 15, the button face grey.
    if (IsSystemColor(color)) return ClassicSystemColor(color & 0xFF);
    // A value without the top bit set loses its top byte here: clNone, 0x1FFFFFFF, comes out as
    // 0xFFFFFF.
    return color & 0x00FFFFFF;
}

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const long long product = static_cast<long long>(a) * b;
    // The sign is taken apart and the magnitudes are rounded by adding half the divisor, so halves
    // round away from zero. For example, MulDiv(-11, 72, 96) gives a product of -792, then (792 +
    // 48) / 96 = 8, and the result is -8.
    const bool negative = (product < 0) != (c < 0);
    const long long num = product < 0 ? -product : product;
    const long long den = c < 0 ? -static_cast<long long>(c) : c;
    const long long rounded = (num + den / 2) / den;
    return static_cast<int>(negative ? -rounded : rounded);
}

TFont& TFont::operator=(const TFont& other) {
    name_ = other.name_;
    height_ = other.height_;
    ppi_ = other.ppi_;
    color_ = other.color_;
    style_ = other.style_;
    // OnChange is not copied, and it fires once, after all the fields have been taken.
    Changed();
    return *this;
}

// Height -11 at 96 pixels per inch gives -(-8) = 8 points.
int TFont::Size() const { return -MulDiv(height_, 72, ppi_); }
void TFont::SetName(const std::string& name) { name_ = name; Changed(); }
void TFont::SetHeight(int height) { height_ = height; Changed(); }
// For example, 8 points at 96 pixels per inch: (768 + 36) / 72 = 11, so the height is -11.
void TFont::SetSize(int points) { height_ = -MulDiv(points, ppi_, 72); Changed(); }
// Height stays as it is, so Size changes with the ppi. The fallback to 96 keeps MulDiv from
// dividing by zero.
void TFont::SetPixelsPerInch(int ppi) { ppi_ = ppi > 0 ? ppi : 96; Changed(); }
void TFont::SetColor(TColor color) { color_ = color; Changed(); }
void TFont::SetStyle(TFontStyles style) { style_ = style; Changed(); }

TColor TPicture::PixelColor(int x, int y, std::size_t frame) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || frame >= frames_.size()) return clNone;
    // Pixels are stored in rows of 4 bytes each: with width 10, the pixel (3, 2) starts at byte
    // (2*10+3)*4 = 92.
    const uint8_t* p = frames_[frame].Rgba.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
    return ColorOf(p[0], p[1], p[2]);
}

std::shared_ptr<const TPicture> TPicture::FromPixels(int width, int height, std::vector<uint8_t> rgba) {
    // The buffer must hold exactly width*height*4 bytes, not more.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        throw EInvalidGraphic("Invalid picture size");
    auto picture = std::make_shared<TPicture>();
    picture->width_ = width;
    picture->height_ = height;
    picture->frames_.push_back({std::move(rgba), 0});
    return picture;
}

std::shared_ptr<const TPicture> TPicture::Decode(const std::vector<uint8_t>& bytes) {
    if (bytes.size() > kMaxPictureFileBytes) throw EInvalidGraphic("The picture file is too large");
    const PictureShape shape = ProbePicture(bytes.data(), bytes.size());
    // The shape is checked before decoding, so a picture over the budget never gets frame buffers.
    CheckPictureBudget(shape);
    auto frames = DecodePictureFrames(bytes.data(), bytes.size(), shape);
    // The decoders give whole frames of the probed size; the picture holds nothing else.
    const std::size_t frameBytes = static_cast<std::size_t>(shape.Width) * shape.Height * 4;
    // An empty frame list also counts as invalid.
    bool whole = !frames.empty();
    for (const auto& frame : frames) whole = whole && frame.Rgba.size() == frameBytes;
    if (!whole) throw EInvalidGraphic("Invalid picture: the decoder gave frames of another size");
    auto picture = std::make_shared<TPicture>();
    picture->width_ = shape.Width;
    picture->height_ = shape.Height;
    picture->frames_ = std::move(frames);
    return picture;
}

std::shared_ptr<const TPicture> TPicture::LoadFromFile(const std::string& path) {
    auto file = platform::Files().Open(path, platform::OpenMode::Read);
    if (!file) throw EFOpenError(path);
    // The size is known before a byte is read: a file beyond any usable picture stays on disk.
    if (file->Size() > static_cast<int64_t>(kMaxPictureFileBytes)) throw EInvalidGraphic("The picture file is too large");
    // Room for the whole file at once: growing by doubling would hold up to twice a large
    // bitmap while it is read.
    std::vector<uint8_t> bytes;
    // Taking the max with 0 keeps a negative reported size from being turned into a huge
    // reservation.
    bytes.reserve(static_cast<std::size_t>(std::max<int64_t>(file->Size(), 0)));
    uint8_t buffer[8192];
    for (;;) {
        const int32_t got = file->Read(buffer, sizeof buffer);
        if (got < 0) throw EReadError();
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
        // This is checked again while reading, because the file may yield more bytes than its
        // reported size.
        if (bytes.size() > kMaxPictureFileBytes) throw EInvalidGraphic("The picture file is too large");
    }
    return Decode(bytes);
}

}  // namespace tarnwick::ui
