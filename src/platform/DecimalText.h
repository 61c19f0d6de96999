// Whole numbers as decimal text without the C library's formatted output: setup.exe leaves
// printf-style formatting out, its implementation (floating point included) is large.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>

namespace tarnwick {

// The number in decimal, with leading zeros up to width characters (the sign counted), as
// "%0<width>d" prints it: ZeroPadded(5, 2) is "05", ZeroPadded(-5, 3) is "-05".
inline std::string ZeroPadded(long long value, std::size_t width) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::string text(digits, end);
    if (text.size() < width) text.insert(value < 0 ? 1 : 0, width - text.size(), '0');
    return text;
}

}  // namespace tarnwick
