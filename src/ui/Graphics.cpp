#include "ui/Graphics.h"

#include <cstdlib>
#include <cstring>

#include "platform/Platform.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
// The program's pictures are bitmaps (logo, banner background) and GIFs (the animated logo);
// stb_image's other decoders would only make setup.exe larger.
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include "stb_image.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace tarnwick::ui {

namespace {

// The classic Windows colours of the system colour indexes the program uses.
TColor ClassicSystemColor(unsigned index) {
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
    if (IsSystemColor(color)) return ClassicSystemColor(color & 0xFF);
    return color & 0x00FFFFFF;
}

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const long long product = static_cast<long long>(a) * b;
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
    Changed();
    return *this;
}

int TFont::Size() const { return -MulDiv(height_, 72, ppi_); }
void TFont::SetName(const std::string& name) { name_ = name; Changed(); }
void TFont::SetHeight(int height) { height_ = height; Changed(); }
void TFont::SetSize(int points) { height_ = -MulDiv(points, ppi_, 72); Changed(); }
void TFont::SetPixelsPerInch(int ppi) { ppi_ = ppi > 0 ? ppi : 96; Changed(); }
void TFont::SetColor(TColor color) { color_ = color; Changed(); }
void TFont::SetStyle(TFontStyles style) { style_ = style; Changed(); }

TColor TPicture::PixelColor(int x, int y, std::size_t frame) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || frame >= frames_.size()) return clNone;
    const uint8_t* p = frames_[frame].Rgba.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
    return ColorOf(p[0], p[1], p[2]);
}

std::shared_ptr<const TPicture> TPicture::FromPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        throw EInvalidGraphic("Invalid picture size");
    auto picture = std::make_shared<TPicture>();
    picture->width_ = width;
    picture->height_ = height;
    picture->frames_.push_back({std::move(rgba), 0});
    return picture;
}

std::shared_ptr<const TPicture> TPicture::Decode(const std::vector<uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF) throw EInvalidGraphic("Invalid picture format");
    const auto* data = bytes.data();
    const int length = static_cast<int>(bytes.size());
    auto picture = std::make_shared<TPicture>();
    const bool gif = bytes.size() >= 6 && std::memcmp(data, "GIF8", 4) == 0;
    int width = 0, height = 0, channels = 0;
    if (gif) {
        int* delays = nullptr;
        int frames = 0;
        stbi_uc* pixels = stbi_load_gif_from_memory(data, length, &delays, &width, &height, &frames, &channels, 4);
        if (!pixels || width <= 0 || height <= 0 || frames <= 0) {
            stbi_image_free(pixels);
            std::free(delays);
            throw EInvalidGraphic("Invalid picture format");
        }
        const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 4;
        for (int f = 0; f < frames; ++f) {
            const stbi_uc* start = pixels + frameBytes * f;
            picture->frames_.push_back({std::vector<uint8_t>(start, start + frameBytes), delays ? delays[f] : 0});
        }
        stbi_image_free(pixels);
        std::free(delays);
    } else {
        stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
        if (!pixels || width <= 0 || height <= 0) {
            stbi_image_free(pixels);
            throw EInvalidGraphic("Invalid picture format");
        }
        const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 4;
        picture->frames_.push_back({std::vector<uint8_t>(pixels, pixels + frameBytes), 0});
        stbi_image_free(pixels);
    }
    picture->width_ = width;
    picture->height_ = height;
    return picture;
}

std::shared_ptr<const TPicture> TPicture::LoadFromFile(const std::string& path) {
    auto file = platform::Files().Open(path, platform::OpenMode::Read);
    if (!file) throw EFOpenError(path);
    std::vector<uint8_t> bytes;
    uint8_t buffer[8192];
    for (;;) {
        const int32_t got = file->Read(buffer, sizeof buffer);
        if (got < 0) throw EReadError();
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return Decode(bytes);
}

}  // namespace tarnwick::ui
