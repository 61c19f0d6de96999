// The ANSI text of a marked INI file for the virtual Windows, whose ANSI code page is
// Windows-1252.
#include <cstdint>

#include "platform/ProfileText.h"

namespace tarnwick::platform {

namespace {

// Code points of Windows-1252's bytes 0x80 to 0x9F (0 where the code page has no character).
constexpr char32_t kHighControls[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Code points below 0x80 and from 0xA0 to 0xFF are the same byte in the code page, so U+00E9
// becomes byte 0xE9. The rest are looked up in kHighControls, and anything not found becomes '?'.
// A zero entry never matches, because code point 0 already returned from the first test.
char AnsiOf(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

std::string FromUtf8(const std::string& bytes, std::size_t at) {
    std::string text;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        // A sequence cut off by the end of the text gives one '?' for its lead byte.
        if (extra < 0 || at + static_cast<std::size_t>(extra) >= bytes.size()) {
            text += '?';
            ++at;
            continue;
        }
        // The lead byte keeps only its payload bits. For 0xC3 0xA9, extra is 1 and c starts as
        // 0xC3 & 0x1F = 0x03, then becomes 0x03 << 6 | 0x29 = 0xE9.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        bool good = true;
        for (int i = 1; i <= extra; ++i) {
            const auto next = static_cast<unsigned char>(bytes[at + i]);
            if ((next & 0xC0) != 0x80) good = false;
            c = (c << 6) | (next & 0x3F);
        }
        // After a bad continuation byte only the lead is consumed, so the next byte is decoded
        // again as a lead of its own.
        if (!good) {
            text += '?';
            ++at;
            continue;
        }
        text += AnsiOf(c);
        at += static_cast<std::size_t>(extra) + 1;
    }
    return text;
}

std::string FromUtf16(const std::string& bytes, bool bigEndian) {
    std::string text;
    const auto unit = [&](std::size_t at) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? char32_t(a) << 8 | b : char32_t(b) << 8 | a;
    };
    // Decoding starts at 2 to pass the mark, and an odd last byte is ignored.
    for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
        const char32_t c = unit(at);
        // A surrogate pair is one character beyond the code page: one '?'.
        if (c >= 0xD800 && c <= 0xDBFF && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 && unit(at + 2) <= 0xDFFF)
            at += 2;
        // A lone surrogate also becomes U+FFFD and so '?'.
        text += AnsiOf(c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
    }
    return text;
}

}  // namespace

std::string ProfileTextOf(const std::string& bytes) {
    switch (ByteOrderMarkOf(bytes)) {
        case TextMark::Utf8: return FromUtf8(bytes, 3);
        case TextMark::Utf16Le: return FromUtf16(bytes, false);
        case TextMark::Utf16Be: return FromUtf16(bytes, true);
        case TextMark::None: break;
    }
    // Text without a mark is returned as it is, taken to be ANSI already.
    return bytes;
}

}  // namespace tarnwick::platform
