/*
 * Detects byte order marks and names them, and splits text into lines the way the profile
 * functions do.
 */
#include "platform/ProfileText.h"

namespace tarnwick::platform {

TextMark ByteOrderMarkOf(const std::string& bytes) {
    // The three marks share no leading bytes, so the order of the checks does not matter.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return TextMark::Utf8;
    if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) return TextMark::Utf16Le;
    if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0) return TextMark::Utf16Be;
    return TextMark::None;
}

const char* TextMarkName(TextMark mark) {
    switch (mark) {
        case TextMark::Utf8: return "UTF-8";
        case TextMark::Utf16Le:
        case TextMark::Utf16Be: return "UTF-16";
        case TextMark::None: break;
    }
    return "";
}

std::vector<std::string> TextLinesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        lines.push_back(text.substr(start, end - start));
        // Only a CR directly followed by LF counts as one line end: "a\r\rb" gives "a", "", "b",
        // and "a\n" gives only "a" because the loop stops at the end of the text.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

}  // namespace tarnwick::platform
