// Picture files made in the test: bitmaps of every kind the readers take, and GIFs frame by
// frame (rectangles, disposal, delay, transparency), so that a test shows its pictures
// whole, hostile ones included (a huge canvas in a few bytes, thousands of frames). Header
// only: the picture fuzz target's seed program uses it too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tarnwick::test::pictures {

// The colours the made pictures use, 0x00RRGGBB.
inline const std::vector<uint32_t>& Palette16() {
    static const std::vector<uint32_t> colours = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                                  0x00FFFF, 0xFF00FF, 0x808080, 0xC0C0C0, 0x800000, 0x008000,
                                                  0x000080, 0x808000, 0x008080, 0x800080};
    return colours;
}
// The colour index of pixel (x, y) in every made picture (rows from the top).
inline int PatternIndex(int x, int y, int colours) { return (x + 2 * y) % colours; }

namespace detail {
inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
}  // namespace detail

enum class BmpKind { Bits1, Bits4, Bits8, Rle8, Bits16, Bits24, Bits32TopDown };

// A bitmap of w x h in the pattern above: palette kinds use the first 2, 16 or 16 colours;
// 16-bit pixels are 5-5-5 (the colours above survive it only approximately: 0x80 -> 0x84).
inline std::vector<uint8_t> BmpOf(int w, int h, BmpKind kind) {
    using namespace detail;
    const auto& palette = Palette16();
    const int bits = kind == BmpKind::Bits1 ? 1 : kind == BmpKind::Bits4 ? 4 : (kind == BmpKind::Bits8 || kind == BmpKind::Rle8) ? 8
                     : kind == BmpKind::Bits16 ? 16 : kind == BmpKind::Bits24 ? 24 : 32;
    const int colours = bits == 1 ? 2 : 16;
    const bool indexed = bits <= 8;
    const bool topDown = kind == BmpKind::Bits32TopDown;
    std::vector<uint8_t> pixels;
    const int stride = (w * bits + 31) / 32 * 4;
    for (int row = 0; row < h; ++row) {
        const int y = topDown ? row : h - 1 - row;
        if (kind == BmpKind::Rle8) {
            for (int x = 0; x < w; ++x) {
                pixels.push_back(1);
                pixels.push_back(static_cast<uint8_t>(PatternIndex(x, y, colours)));
            }
            pixels.push_back(0);
            pixels.push_back(row + 1 == h ? 1 : 0);
            continue;
        }
        std::vector<uint8_t> line(static_cast<std::size_t>(stride), 0);
        for (int x = 0; x < w; ++x) {
            const int index = PatternIndex(x, y, colours);
            const uint32_t c = palette[static_cast<std::size_t>(index)];
            const uint8_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
            switch (bits) {
                case 1: line[x / 8] |= static_cast<uint8_t>(index << (7 - x % 8)); break;
                case 4: line[x / 2] |= static_cast<uint8_t>(index << (x % 2 ? 0 : 4)); break;
                case 8: line[x] = static_cast<uint8_t>(index); break;
                case 16: {
                    const uint32_t v = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
                    line[x * 2] = static_cast<uint8_t>(v);
                    line[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
                    break;
                }
                case 24:
                    line[x * 3] = b, line[x * 3 + 1] = g, line[x * 3 + 2] = r;
                    break;
                case 32:
                    line[x * 4] = b, line[x * 4 + 1] = g, line[x * 4 + 2] = r, line[x * 4 + 3] = 0;
                    break;
            }
        }
        pixels.insert(pixels.end(), line.begin(), line.end());
    }
    const uint32_t paletteBytes = indexed ? static_cast<uint32_t>(colours * 4) : 0;
    const uint32_t offset = 54 + paletteBytes;
    std::vector<uint8_t> out{'B', 'M'};
    Put32(out, offset + static_cast<uint32_t>(pixels.size()));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(w));
    Put32(out, static_cast<uint32_t>(topDown ? -h : h));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bits));
    Put32(out, kind == BmpKind::Rle8 ? 1 : 0);
    Put32(out, static_cast<uint32_t>(pixels.size()));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, indexed ? static_cast<uint32_t>(colours) : 0);
    Put32(out, 0);
    for (int i = 0; indexed && i < colours; ++i) Put32(out, palette[static_cast<std::size_t>(i)]);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

struct GifFrame {
    int Left = 0;
    int Top = 0;
    int Width = 1;
    int Height = 1;
    int Disposal = 0;     // 0 none, 1 keep, 2 background, 3 previous
    int DelayCs = 0;      // hundredths of a second
    int Transparent = -1; // the transparent index, -1 none
    // Colour indexes, Width * Height of them, rows from the top. Empty: the frame's data
    // ends at once (a clear code and the end code), as in a hostile file.
    std::vector<uint8_t> Indices;
};

// A GIF89a of a w x h canvas with the 16 colours above as its global table.
inline std::vector<uint8_t> GifOf(int w, int h, const std::vector<GifFrame>& frames) {
    using namespace detail;
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, static_cast<uint32_t>(w));
    Put16(out, static_cast<uint32_t>(h));
    out.insert(out.end(), {0x83, 0, 0});  // global table of 16 colours
    for (uint32_t c : Palette16()) out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    for (const auto& frame : frames) {
        const int transparent = frame.Transparent;
        out.insert(out.end(), {0x21, 0xF9, 4,
                               static_cast<uint8_t>((frame.Disposal & 7) << 2 | (transparent >= 0 ? 1 : 0)),
                               static_cast<uint8_t>(frame.DelayCs), static_cast<uint8_t>(frame.DelayCs >> 8),
                               static_cast<uint8_t>(transparent >= 0 ? transparent : 0), 0});
        out.push_back(0x2C);
        Put16(out, static_cast<uint32_t>(frame.Left));
        Put16(out, static_cast<uint32_t>(frame.Top));
        Put16(out, static_cast<uint32_t>(frame.Width));
        Put16(out, static_cast<uint32_t>(frame.Height));
        out.push_back(0);
        // Code size 4: clear 16, end 17, codes of 5 bits. A clear code before every two
        // pixels keeps every code 5 bits wide.
        out.push_back(4);
        std::vector<uint8_t> data;
        uint32_t bits = 0;
        int count = 0;
        const auto code = [&](uint32_t c) {
            bits |= c << count;
            count += 5;
            while (count >= 8) {
                data.push_back(static_cast<uint8_t>(bits));
                bits >>= 8;
                count -= 8;
            }
        };
        for (std::size_t i = 0; i < frame.Indices.size(); ++i) {
            if (i % 2 == 0) code(16);
            code(frame.Indices[i]);
        }
        if (frame.Indices.empty()) code(16);
        code(17);
        if (count > 0) data.push_back(static_cast<uint8_t>(bits));
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - at);
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

// A frame of one colour index.
inline GifFrame SolidFrame(int left, int top, int w, int h, uint8_t index, int disposal = 0, int delayCs = 0) {
    GifFrame frame;
    frame.Left = left;
    frame.Top = top;
    frame.Width = w;
    frame.Height = h;
    frame.Disposal = disposal;
    frame.DelayCs = delayCs;
    frame.Indices.assign(static_cast<std::size_t>(w) * h, index);
    return frame;
}

// A frame whose data is left out: only its rectangle counts.
inline GifFrame EmptyFrame(int w, int h, int disposal = 0) {
    GifFrame frame;
    frame.Width = w;
    frame.Height = h;
    frame.Disposal = disposal;
    return frame;
}

}  // namespace tarnwick::test::pictures
