/*
 * Decodes a bitmap into RGBA rows from the top, sized by the shape the probe took from the same
 * bytes. ReadBmpPixels reads the header fields it needs, refuses the kinds it does not handle,
 * builds the palette and hands the data from PixelOffset on to ReadRows for plain rows or
 * ReadRunLengths for RLE8 and RLE4. Both write through Pixels, which turns file row order into
 * top-down order and keeps alpha at 255. Data that ends before a read is refused with
 * EInvalidGraphic.
 */
#include "ui/host/BmpReader.h"

#include <string>

#include "platform/LittleEndian.h"
#include "ui/Graphics.h"

namespace tarnwick::ui {

namespace {

[[noreturn]] void Refuse(const char* why) { throw EInvalidGraphic(std::string("Invalid picture: ") + why); }

// The values of the info header's compression field, as the BMP format numbers them.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// One colour channel described by a bit mask, scaled to 8 bits.
struct Channel {
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 0;
    // Shift is the position of the mask's lowest set bit and Max the mask shifted down. Example:
    // 0x7C00 gives Shift 10 and Max 31, so a value of 0x7C00 reads 31 * 255 / 31 = 255. A zero
    // mask keeps Max 0 and the channel reads 0.
    explicit Channel(uint32_t mask) : Mask(mask) {
        if (mask == 0) return;
        while (!((mask >> Shift) & 1)) ++Shift;
        Max = mask >> Shift;
    }
    uint8_t Of(uint32_t value) const {
        if (Max == 0) return 0;
        return static_cast<uint8_t>(((value & Mask) >> Shift) * 255 / Max);
    }
};

struct Header {
    uint32_t PixelOffset = 0;
    uint32_t HeaderSize = 0;
    int Bits = 0;
    uint32_t Compression = kRgb;
    uint32_t ColorsUsed = 0;
    bool TopDown = false;
    uint32_t Masks[3] = {0, 0, 0};
};

// The caller has checked 26 bytes, enough for the 12-byte core header, which yields only the bit
// count here; width and height come from the shape. For a larger header only the sign of the
// height is used, to choose the row order.
Header ReadHeader(const uint8_t* data, std::size_t size) {
    Header h;
    h.PixelOffset = le::U32(data + 10);
    h.HeaderSize = le::U32(data + 14);
    const uint8_t* info = data + 14;
    if (h.HeaderSize == 12) {
        h.Bits = le::U16(info + 10);
        return h;
    }
    if (size < 14 + 40) Refuse("the data ends early");
    h.TopDown = le::I32(info + 8) < 0;
    h.Bits = le::U16(info + 14);
    h.Compression = le::U32(info + 16);
    h.ColorsUsed = le::U32(info + 32);
    if (h.Compression == kBitFields || h.Compression == kAlphaBitFields) {
        // Masks follow a 40-byte header, or are part of a longer one.
        if (size < 14 + 40 + 12) Refuse("the data ends early");
        for (int i = 0; i < 3; ++i) h.Masks[i] = le::U32(info + 40 + 4 * i);
    }
    return h;
}

class Pixels {
public:
    Pixels(int width, int height, bool topDown)
        : width_(width), height_(height), topDown_(topDown), rgba_(static_cast<std::size_t>(width) * height * 4, 0) {
        // Every pixel starts opaque black; Put writes only red, green and blue, so alpha stays 255
        // and pixels that nothing writes stay black.
        for (std::size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 0xFF;
    }
    // row counts in file order.
    void Put(int x, int row, uint8_t r, uint8_t g, uint8_t b) {
        // Bottom-up files store the lowest row first. Example: with height 10, file row 0 lands on
        // y 9.
        const int y = topDown_ ? row : height_ - 1 - row;
        uint8_t* p = rgba_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
    std::vector<uint8_t> Take() { return std::move(rgba_); }

private:
    int width_, height_;
    bool topDown_;
    std::vector<uint8_t> rgba_;
};

struct Palette {
    std::vector<uint8_t> Rgb;  // 3 bytes an entry
    void Put(Pixels& out, int x, int row, unsigned index) const {
        // An index beyond the palette shows black, as Windows draws it.
        if (index * 3 + 2 >= Rgb.size()) return out.Put(x, row, 0, 0, 0);
        out.Put(x, row, Rgb[index * 3], Rgb[index * 3 + 1], Rgb[index * 3 + 2]);
    }
};

Palette ReadPalette(const uint8_t* data, std::size_t size, const Header& h) {
    Palette palette;
    if (h.Bits > 8) return palette;
    const bool core = h.HeaderSize == 12;
    // Core headers store 3-byte entries, larger headers 4-byte ones with a spare byte; both keep
    // blue first, hence the reversed push below.
    const std::size_t entry = core ? 3 : 4;
    std::size_t at = 14 + std::size_t{h.HeaderSize};
    // A 40-byte header followed by bit-field masks puts the palette after those 12 bytes.
    if (!core && h.HeaderSize == 40 && (h.Compression == kBitFields || h.Compression == kAlphaBitFields)) at += 12;
    std::size_t count = std::size_t{1} << h.Bits;
    // ColorsUsed only lowers the count; zero or a value above 2^Bits keeps 2^Bits.
    if (!core && h.ColorsUsed != 0 && h.ColorsUsed < count) count = h.ColorsUsed;
    // Entries stop at the end of the data or at the pixel offset, so a short table gives a smaller
    // palette rather than a refusal.
    for (std::size_t i = 0; i < count && at + entry <= size && at + entry <= h.PixelOffset; ++i, at += entry) {
        palette.Rgb.push_back(data[at + 2]);
        palette.Rgb.push_back(data[at + 1]);
        palette.Rgb.push_back(data[at]);
    }
    return palette;
}

void ReadRows(const uint8_t* pixels, std::size_t available, const Header& h, const Palette& palette, int width,
              int height, Pixels& out) {
    // Rows are padded to 4 bytes. Example: width 10 at 24 bits is 30 bytes, padded to 32. Once all
    // rows are known to fit, the reads below need no checks of their own.
    const uint64_t stride = (uint64_t(width) * uint64_t(h.Bits) + 31) / 32 * 4;
    if (stride * uint64_t(height) > available) Refuse("the data ends early");
    uint32_t masks[3] = {h.Masks[0], h.Masks[1], h.Masks[2]};
    // Without masks, 16 bits are read as 5-5-5 and 32 bits use their low three bytes.
    if (h.Compression == kRgb && h.Bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (h.Compression == kRgb && h.Bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    for (int row = 0; row < height; ++row) {
        const uint8_t* p = pixels + stride * uint64_t(row);
        for (int x = 0; x < width; ++x) {
            // Bits is one of the depths ReadBmpPixels let through. Below a byte, the high bits
            // hold the leftmost pixel; 24-bit pixels are stored blue first.
            switch (h.Bits) {
                case 1: palette.Put(out, x, row, (p[x / 8] >> (7 - x % 8)) & 1); break;
                case 4: palette.Put(out, x, row, (p[x / 2] >> (x % 2 ? 0 : 4)) & 0xF); break;
                case 8: palette.Put(out, x, row, p[x]); break;
                case 24: out.Put(x, row, p[x * 3 + 2], p[x * 3 + 1], p[x * 3]); break;
                case 16: {
                    const uint32_t v = le::U16(p + x * 2);
                    out.Put(x, row, red.Of(v), green.Of(v), blue.Of(v));
                    break;
                }
                case 32: {
                    const uint32_t v = le::U32(p + x * 4);
                    out.Put(x, row, red.Of(v), green.Of(v), blue.Of(v));
                    break;
                }
            }
        }
    }
}

// RLE8 and RLE4: pairs of (count, index) runs, and escapes after a count of 0: 0 ends a
// row, 1 ends the picture, 2 moves by (dx, dy), and 3 or more copies that many indexes
// literally, padded to an even number of bytes. Rows run bottom up.
void ReadRunLengths(const uint8_t* pixels, std::size_t available, const Header& h, const Palette& palette, int width,
                    int height, Pixels& out) {
    const bool four = h.Compression == kRle4;
    std::size_t at = 0;
    int x = 0, row = 0;
    // Every byte of the run data is taken through next, which refuses reading beyond available.
    const auto next = [&]() -> uint8_t {
        if (at >= available) Refuse("the data ends early");
        return pixels[at++];
    };
    // Pixels beyond the picture are dropped but still move x, so runs and deltas that cross the
    // right edge keep their count.
    const auto put = [&](unsigned index) {
        if (x < width && row < height) palette.Put(out, x, row, index);
        ++x;
    };
    while (row < height) {
        const uint8_t count = next();
        const uint8_t value = next();
        // A run that starts past the right edge only moves x on.
        if (count > 0 && x >= width) {
            x += count;
        } else if (count > 0) {
            // In RLE4 a run alternates the high and low halves of its value byte, high first.
            for (int i = 0; i < count; ++i) put(four ? (i % 2 ? value & 0xF : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            x += next();
            // A delta moves up the picture, since rows run bottom up; a row beyond height ends the
            // loop.
            row += next();
        } else {
            // Example: a literal run of 5 RLE4 indexes takes 3 bytes; left stops the sixth half
            // from being drawn, and the odd byte count takes one padding byte.
            const int bytes = four ? (value + 1) / 2 : value;
            int left = value;
            for (int i = 0; i < bytes; ++i) {
                const uint8_t b = next();
                if (four) {
                    put(b >> 4);
                    if (--left > 0) put(b & 0xF);
                    --left;
                } else {
                    put(b);
                }
            }
            if (bytes % 2) next();
        }
    }
}

}  // namespace

std::vector<uint8_t> ReadBmpPixels(const uint8_t* data, std::size_t size, const PictureShape& shape) {
    // 26 bytes hold the file header and a core info header.
    if (size < 14 + 12) Refuse("the data ends early");
    const Header h = ReadHeader(data, size);
    const bool runLengths = h.Compression == kRle8 || h.Compression == kRle4;
    const bool known = (h.Compression == kRgb && (h.Bits == 1 || h.Bits == 4 || h.Bits == 8 || h.Bits == 16 ||
                                                  h.Bits == 24 || h.Bits == 32)) ||
                       (h.Compression == kRle8 && h.Bits == 8) || (h.Compression == kRle4 && h.Bits == 4) ||
                       ((h.Compression == kBitFields || h.Compression == kAlphaBitFields) &&
                        (h.Bits == 16 || h.Bits == 32));
    if (!known) Refuse("a kind of bitmap that is not read");
    // Run-length data has no top-down form, so a negative height is refused for it.
    if (runLengths && h.TopDown) Refuse("a run-length bitmap stored top down");
    // At least one byte of pixel data must lie inside the buffer, which also keeps available above
    // zero.
    if (h.PixelOffset >= size) Refuse("the data ends early");
    const Palette palette = ReadPalette(data, size, h);
    // A paletted bitmap whose table is empty or cut off entirely has no colour to draw.
    if (h.Bits <= 8 && palette.Rgb.empty()) Refuse("the bitmap has no palette");

    // The buffer is sized by the shape, not the header read here, so shape must come from probing
    // these same bytes.
    Pixels out(shape.Width, shape.Height, h.TopDown);
    const uint8_t* pixels = data + h.PixelOffset;
    const std::size_t available = size - h.PixelOffset;
    if (runLengths)
        ReadRunLengths(pixels, available, h, palette, shape.Width, shape.Height, out);
    else
        ReadRows(pixels, available, h, palette, shape.Width, shape.Height, out);
    return out.Take();
}

}  // namespace tarnwick::ui
