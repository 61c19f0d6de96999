// The ANSI text of a marked INI file on Windows: the system converts, through the ANSI code
// page of this machine, as its profile functions do.
#include "platform/win32/WinApi.h"

#include "platform/ProfileText.h"

namespace tarnwick::platform {

namespace {

std::string AnsiOfWide(const wchar_t* wide, int length) {
    if (length <= 0) return {};
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_ACP, 0, wide, length, text.data(), size, nullptr, nullptr);
    return text;
}

}  // namespace

std::string ProfileTextOf(const std::string& bytes) {
    const TextMark mark = ByteOrderMarkOf(bytes);
    if (mark == TextMark::None) return bytes;
    std::wstring wide;
    if (mark == TextMark::Utf8) {
        const int length = static_cast<int>(bytes.size() - 3);
        const int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data() + 3, length, nullptr, 0);
        wide.resize(static_cast<size_t>(size > 0 ? size : 0));
        if (size > 0) MultiByteToWideChar(CP_UTF8, 0, bytes.data() + 3, length, wide.data(), size);
    } else {
        const bool bigEndian = mark == TextMark::Utf16Be;
        for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
            const auto a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
            wide += static_cast<wchar_t>(bigEndian ? a << 8 | b : b << 8 | a);
        }
    }
    return AnsiOfWide(wide.data(), static_cast<int>(wide.size()));
}

}  // namespace tarnwick::platform
