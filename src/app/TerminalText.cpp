/*
 * Each Utf8Output, while it lives, puts its own Buffer in place of the stream's buffer and
 * restores the former one when destroyed. The Buffer has no put area, so every byte written
 * reaches overflow or xsputn. There, ASCII passes straight to the former buffer and each other
 * byte goes through platform::HostNameOfWindows. IsText and VisibleLine only inspect bytes, and
 * WindowsTextOfTyped converts in the other direction.
 */
#include "app/TerminalText.h"

#include "platform/Platform.h"

namespace tarnwick::app {

// Members initialise in declaration order, so former_ holds the stream's original buffer before
// buffer_ is built around it.
Utf8Output::Utf8Output(std::ostream& stream) : stream_(stream), former_(stream.rdbuf()), buffer_(former_) {
    // Text already waiting in the old buffer is flushed first, so it keeps its place ahead of the
    // converted output.
    stream_.flush();
    stream_.rdbuf(&buffer_);
}

Utf8Output::~Utf8Output() {
    stream_.flush();
    stream_.rdbuf(former_);
}

Utf8Output::Buffer::int_type Utf8Output::Buffer::overflow(int_type c) {
    // An end-of-file request writes nothing and reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize Utf8Output::Buffer::xsputn(const char* text, std::streamsize count) {
    // Runs of ASCII pass as they are; each byte above 127 becomes its UTF-8 sequence.
    std::streamsize at = 0;
    while (at < count) {
        std::streamsize plain = at;
        while (plain < count && static_cast<unsigned char>(text[plain]) < 0x80) ++plain;
        // On a short write the count of input bytes passed so far is returned, and a partial ASCII
        // run is not counted.
        if (plain > at && target_->sputn(text + at, plain - at) != plain - at) return at;
        at = plain;
        if (at == count) break;
        // In code page 1252, 0xE9 is é, so the single byte comes out as its two-byte UTF-8 form.
        const std::string encoded = platform::HostNameOfWindows(std::string(1, text[at]));
        if (target_->sputn(encoded.data(), static_cast<std::streamsize>(encoded.size())) !=
            static_cast<std::streamsize>(encoded.size()))
            return at;
        ++at;
    }
    return count;
}

int Utf8Output::Buffer::sync() { return target_->pubsync(); }

namespace {

bool AllowedControl(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x1B || c == 0x1A; }

}  // namespace

bool IsText(std::string_view bytes) {
    for (unsigned char c : bytes)
        if ((c < 0x20 && !AllowedControl(c)) || c == 0x7F) return false;
    return true;
}

std::string VisibleLine(std::string_view line) {
    std::string shown;
    for (unsigned char c : line) {
        if (c == '\t' || (c >= 0x20 && c != 0x7F)) {
            shown += static_cast<char>(c);
        } else {
            shown += '^';
            // For example, a form feed (0x0C) plus '@' gives 'L', shown as "^L", and NUL shows as
            // "^@". Bytes above 127 fall in the first branch and pass through unchanged.
            shown += static_cast<char>(c == 0x7F ? '?' : c + '@');
        }
    }
    return shown;
}

std::optional<std::string> WindowsTextOfTyped(const std::string& typed) { return platform::WindowsNameOfHost(typed); }

}  // namespace tarnwick::app
