/*
 * Holds the path and name rules for names kept as code page 1252 bytes. MakeFullPath resolves a
 * path against a current WinPath into a drive and a list of names, applying "." and ".." and the
 * trimming of trailing dots and blanks. FoldCase underlies EqualNames, UpperName and the wildcard
 * matcher, so every comparison ignores case. MatchesMask translates a mask into an int expression
 * and matches it with a memoised recursion. NameToHost and NameFromHost share one table for 0x80
 * to 0x9F, so a 1252 name survives the trip to UTF-8 and back.
 */
#include "platform/host/WinPath.h"

#include <cstdint>

namespace tarnwick::platform::host {

namespace {

// Both slash kinds count as separators everywhere in this file.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Drops the trailing dots and blanks that the Windows path rules ignore.
std::string TrimNameEnd(std::string name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    return name;
}

// Unicode code points of the 1252 bytes 0x80 to 0x9F (0 where the code page has none).
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Only 0x80 to 0x9F go through the table; every other byte is its own code point.
uint32_t CodePointOf(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : c;
    return c;
}

char ByteOf(uint32_t codePoint) {
    // This is the inverse of CodePointOf. A code point found nowhere, such as any above 0xFF that
    // the table lacks, becomes '?'.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
    // The five bytes the code page leaves undefined stand for the control characters of
    // their own value, both ways.
    if (codePoint < 0xA0 && kCp1252High[codePoint - 0x80] == 0) return static_cast<char>(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == codePoint) return static_cast<char>(0x80 + i);
    return '?';
}

// Only printable ASCII above the blank qualifies, so a short name never holds a byte of 0x80 or
// more.
bool IsShortNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x80) return false;
    for (char bad : std::string("\"*+,./:;<=>?[\\]|"))
        if (c == bad) return false;
    return true;
}

// Name matching the way Windows NT searches: the mask is first translated (a "?" becomes a
// DOS question mark, a "*" before a dot a DOS star, a dot before "?" or "*" a DOS dot), then
// matched with these rules: "*" any run of characters; DOS star any run that does not take
// the name's last dot; DOS question mark one character, or nothing at a dot or the end of
// the name; DOS dot a dot, or nothing at the end of the name.
enum : int { kStar = 256, kDosStar, kDosQm, kDosDot };

// Specials take values of 256 and above, so they never collide with a folded byte. Example:
// "*.t?t" becomes DOS star, '.', 'T', DOS question mark, 'T'.
std::vector<int> TranslateMask(const std::string& mask) {
    std::vector<int> expression;
    for (size_t i = 0; i < mask.size(); ++i) {
        // At the end next is '\0', so a final "*" is a plain star and a final "." a literal dot.
        const char next = i + 1 < mask.size() ? mask[i + 1] : '\0';
        if (mask[i] == '?')
            expression.push_back(kDosQm);
        else if (mask[i] == '*')
            expression.push_back(next == '.' ? kDosStar : kStar);
        else if (mask[i] == '.' && (next == '?' || next == '*'))
            expression.push_back(kDosDot);
        else
            expression.push_back(static_cast<unsigned char>(FoldCase(mask[i])));
    }
    return expression;
}

bool MatchExpression(const std::string& name, const std::vector<int>& expression) {
    const size_t lastDot = name.rfind('.');
    // done[n][m]: whether name from n matches the expression from m (tabled, masks may
    // hold many stars).
    const size_t width = expression.size() + 1;
    // -1 means not yet known. Each (n, m) pair is settled once, so many stars cannot make the work
    // explode.
    std::vector<signed char> memo((name.size() + 1) * width, -1);
    auto match = [&](auto& self, size_t n, size_t m) -> bool {
        // An exhausted expression matches only an exhausted name.
        if (m == expression.size()) return n == name.size();
        signed char& known = memo[n * width + m];
        if (known >= 0) return known != 0;
        const bool atEnd = n == name.size();
        bool result = false;
        switch (expression[m]) {
            case kStar:
                // The star either matches nothing here or takes one character and stays on the
                // same element.
                result = self(self, n, m + 1) || (!atEnd && self(self, n + 1, m));
                break;
            case kDosStar:
                // It may not take the last dot: "*.c" matches "a.b.c" (the star takes "a.b") but
                // not "a.c.d".
                result = self(self, n, m + 1) || (!atEnd && n != lastDot && self(self, n + 1, m));
                break;
            case kDosQm:
                // At a dot or the end it takes nothing, so "a?.txt" also matches "a.txt".
                result = atEnd || name[n] == '.' ? self(self, n, m + 1) : self(self, n + 1, m + 1);
                break;
            case kDosDot:
                // At the end it matches nothing, so "readme.*" matches "README" with no extension.
                result = atEnd ? self(self, n, m + 1) : name[n] == '.' && self(self, n + 1, m + 1);
                break;
            default:
                result = !atEnd && static_cast<unsigned char>(FoldCase(name[n])) == expression[m] &&
                         self(self, n + 1, m + 1);
        }
        // The result is stored before returning so that other paths reaching (n, m) reuse it.
        known = result ? 1 : 0;
        return result;
    };
    return match(match, 0, 0);
}

}  // namespace

// At the root there is nothing to drop, and the root itself comes back.
WinPath WinPath::Parent() const {
    WinPath parent = *this;
    if (!parent.Names.empty()) parent.Names.pop_back();
    return parent;
}

// Example: drive 'C' with the names WINDOWS and Temp gives "C:\WINDOWS\Temp"; with no names it
// gives "C:\". The drive keeps its case as stored.
std::string WinPath::Format() const {
    std::string text{Drive, ':'};
    if (Names.empty()) return text + "\\";
    for (const auto& name : Names) text += "\\" + name;
    return text;
}

std::optional<WinPath> MakeFullPath(const std::string& path, const WinPath& current) {
    if (path.empty()) return std::nullopt;
    // A leading double separator is refused.
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return std::nullopt;

    WinPath result = current;
    std::string rest = path;
    // With current C:\WINDOWS, "c:Temp" gives C:\WINDOWS\Temp. "D:Temp" gives D:\Temp, since only
    // the current drive has a known folder.
    if (path.size() >= 2 && path[1] == ':') {
        if (!IsDriveLetter(path[0])) return std::nullopt;
        result.Drive = path[0];
        rest = path.substr(2);
        const bool sameDrive = FoldCase(path[0]) == FoldCase(current.Drive);
        const bool rooted = !rest.empty() && IsSeparator(rest[0]);
        if (!sameDrive || rooted) {
            result.Drive = path[0];
            result.Names.clear();
        }
    } else if (IsSeparator(path[0])) {
        result.Names.clear();
    }

    size_t start = 0;
    // The <= lets the loop visit the piece after the last separator. Empty pieces are skipped, so
    // "a\\b" and a trailing slash add nothing.
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        std::string name = rest.substr(start, end - start);
        if (name == "..") {
            // ".." at the root stays at the root.
            if (!result.Names.empty()) result.Names.pop_back();
        } else if (name != "." && !name.empty()) {
            if (end == rest.size()) {
                // The last name loses its trailing dots and blanks.
                name = TrimNameEnd(name);
            } else if (name.back() == '.') {
                // A folder name on the way loses one trailing dot; its blanks stay ("dir \x"
                // lies in the folder "dir ").
                name.pop_back();
                // "..." on the way becomes ".." after losing its dot and is refused, rather than
                // read as a step up.
                if (name == "." || name == "..") return std::nullopt;
            }
            if (!name.empty()) result.Names.push_back(std::move(name));
        }
        // After the last piece start passes rest.size(), which ends the loop.
        start = end + 1;
    }
    return result;
}

bool IsValidName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        // Bytes of 0x80 and above pass; only control bytes and the nine reserved characters fail.
        if (static_cast<unsigned char>(c) < 0x20) return false;
        for (char bad : std::string("<>:\"/\\|?*"))
            if (c == bad) return false;
    }
    return true;
}

DeviceKind DeviceOf(const std::string& name) {
    // The part before the first dot, without trailing blanks, names the device.
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    base = UpperName(base);
    if (base == "NUL") return DeviceKind::Null;
    if (base == "CON" || base == "PRN" || base == "AUX") return DeviceKind::Other;
    if (base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) && base[3] >= '1' && base[3] <= '9')
        return DeviceKind::Other;
    return DeviceKind::None;
}

bool HasWildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

char FoldCase(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    // Every other byte comes back unchanged, so folding keeps the length of a name.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
    if (u == 0x9A || u == 0x9C || u == 0x9E) return static_cast<char>(u - 16);  // š œ ž
    if (u == 0xFF) return static_cast<char>(0x9F);                               // ÿ
    return c;
}

bool EqualNames(const std::string& a, const std::string& b) {
    // Folding never changes length, so different sizes can never be equal.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

std::string UpperName(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) c = FoldCase(c);
    return upper;
}

bool MatchesMask(const std::string& name, const std::string& mask) {
    // Trailing dots and blanks of a mask go, as they go from any last name ("*." is "*").
    const std::string trimmed = TrimNameEnd(mask);
    // After trimming, "*.*" matches names without a dot as "*" does. A mask of only dots or
    // blanks, such as ".", matches everything.
    if (trimmed.empty() || trimmed == "*.*" || trimmed == "*") return true;
    return MatchExpression(name, TranslateMask(trimmed));
}

bool IsShortName(const std::string& name) {
    // "README.TXT" passes. "A.B.C" fails because its extension holds a dot, and "NAME." fails on a
    // dot with no extension. Lowercase letters pass.
    if (name.empty() || name.size() > 12) return false;
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
    if (dot != std::string::npos && extension.empty()) return false;
    for (char c : base)
        if (!IsShortNameChar(c)) return false;
    for (char c : extension)
        if (!IsShortNameChar(c)) return false;
    return true;
}

// Example: "my long.file.text" loses its blank, splits at its last dot and drops the inner dot. It
// gives the base "MYLONG", cut at 6, and the extension "TEX". Characters that cannot stand in a
// short name become '_'.
void ShortNameParts(const std::string& longName, std::string& base, std::string& extension) {
    std::string name;
    for (char c : longName)
        if (c != ' ') name += c;
    size_t first = 0;
    while (first < name.size() && name[first] == '.') ++first;
    name = name.substr(first);
    const size_t dot = name.rfind('.');
    std::string rawBase = dot == std::string::npos ? name : name.substr(0, dot);
    std::string rawExtension = dot == std::string::npos ? "" : name.substr(dot + 1);
    auto clean = [](const std::string& part, size_t limit) {
        std::string out;
        for (char c : part) {
            // The limit counts output characters, checked before a dot is skipped.
            if (out.size() == limit) break;
            if (c == '.') continue;
            out += IsShortNameChar(c) ? FoldCase(c) : '_';
        }
        return out;
    };
    base = clean(rawBase, 6);
    extension = clean(rawExtension, 3);
}

std::string MakeShortName(const std::string& base, const std::string& extension, int number) {
    std::string tail(1, '~');
    tail += std::to_string(number);
    // The base is cut so the name stays within eight characters: "MYLONG" with 1 gives "MYLONG~1",
    // and with 123 gives "MYLO~123".
    std::string name = base.substr(0, tail.size() >= 8 ? 0 : 8 - tail.size()) + tail;
    if (!extension.empty()) name += "." + extension;
    return name;
}

std::string NameToHost(const std::string& name) {
    std::string out;
    for (char c : name) {
        const uint32_t cp = CodePointOf(static_cast<unsigned char>(c));
        // Every code point is below 0x10000, so one to three UTF-8 bytes suffice; 0xE9 becomes C3
        // A9.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string NameFromHost(const std::string& hostName) {
    std::string out;
    size_t i = 0;
    while (i < hostName.size()) {
        const auto lead = static_cast<unsigned char>(hostName[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        // A stray continuation byte or a sequence cut short by the end of the text gives '?' for
        // one byte.
        if (extra < 0 || i + static_cast<size_t>(extra) >= hostName.size()) {
            out += '?';
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: 0x1F for two-byte, 0x0F for three-byte and
        // 0x07 for four-byte sequences.
        uint32_t cp = lead & (0x3F >> extra);
        bool good = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cont = static_cast<unsigned char>(hostName[i + static_cast<size_t>(k)]);
            if ((cont & 0xC0) != 0x80) good = false;
            cp = (cp << 6) | (cont & 0x3F);
        }
        out += good ? ByteOf(cp) : '?';
        // On a bad sequence only the lead byte is consumed, so the bytes after it are examined
        // again, each stray continuation giving its own '?'.
        i += good ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}

}  // namespace tarnwick::platform::host
