/*
 * Turns profile values into numbers: ParseProfileInteger does all the parsing, and the two readers
 * fetch the raw text through a Profile and pass the caller's default along. Leading blanks and
 * tabs are skipped, but any other character, trailing blanks included, makes the whole value fall
 * back to the default.
 */
#include "platform/Profile.h"

#include <cctype>

namespace tarnwick::platform {

int32_t ParseProfileInteger(const std::string& text, int32_t defaultValue) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';

    int base = 10;
    if (at < text.size() && text[at] == '$') {
        base = 16;
        ++at;
    } else if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        base = 16;
        at += 2;
    }
    // Nothing after the sign or prefix, as in "", "-" or "0x", gives the default.
    if (at == text.size()) return defaultValue;

    // Hexadecimal takes any 32-bit pattern; decimal must fit the signed range.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    uint64_t value = 0;
    for (; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        int digit;
        if (std::isdigit(c))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        else
            return defaultValue;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // The check after each digit keeps the 64-bit value from overflowing: "2147483648" passes
        // only with a minus sign, where the limit is 0x80000000.
        if (value > limit) return defaultValue;
    }
    const auto bits = static_cast<uint32_t>(value);
    // Negation wraps in unsigned arithmetic: "-2147483648" gives 0x80000000, read back as
    // INT32_MIN, and "0xFFFFFFFF" gives -1.
    return static_cast<int32_t>(negative ? 0u - bits : bits);
}

int32_t ReadProfileInteger(Profile& profile, const std::string& file, const std::string& section,
                           const std::string& key, int32_t defaultValue) {
    // A missing key reads as "", which the parser turns into the default.
    return ParseProfileInteger(profile.ReadString(file, section, key, ""), defaultValue);
}

bool ReadProfileBool(Profile& profile, const std::string& file, const std::string& section, const std::string& key,
                     bool defaultValue) {
    // Any non-zero number is true, so "2" or "-1" count as true; unparsable text falls back to the
    // default as 1 or 0.
    return ReadProfileInteger(profile, file, section, key, defaultValue ? 1 : 0) != 0;
}

}  // namespace tarnwick::platform
