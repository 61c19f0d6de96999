/*
 * Cuts Windows paths at their last backslash or colon, and compares or lowers names by ASCII
 * letter case only, so other bytes, accented letters included, stay as they are.
 */
#include "platform/PathText.h"

#include <algorithm>

namespace tarnwick {

namespace {
// A colon counts as a separator too, so "D:name" splits into "D:" and "name".
std::string::size_type LastSeparator(const std::string& path) { return path.find_last_of("\\:"); }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string FileNamePart(const std::string& path) {
    const auto at = LastSeparator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string FolderPart(const std::string& path) {
    const auto at = LastSeparator(path);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string WithTrailingBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '\\') return path;
    return path + "\\";
}

// Only one backslash goes: "C:\dir\\" becomes "C:\dir\".
std::string WithoutTrailingBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '\\') return path.substr(0, path.size() - 1);
    return path;
}

// The sizes are checked first, so std::equal never reads past the end of b.
bool SameFileName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string LowerCaseAscii(std::string text) {
    for (char& c : text) c = LowerAscii(c);
    return text;
}

}  // namespace tarnwick
