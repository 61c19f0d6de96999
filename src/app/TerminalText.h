// Windows text on the Linux terminal: the scripts, the licence and every path of the virtual
// Windows are single bytes of code page 1252, the terminal reads UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace tarnwick::app {

// While it lives, what is written to the stream is taken as code page 1252 and reaches the
// stream's former buffer as UTF-8.
class Utf8Output {
public:
    explicit Utf8Output(std::ostream& stream);
    ~Utf8Output();
    Utf8Output(const Utf8Output&) = delete;
    Utf8Output& operator=(const Utf8Output&) = delete;

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(std::streambuf* target) : target_(target) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

    private:
        std::streambuf* target_;
    };

    std::ostream& stream_;
    std::streambuf* former_;
    Buffer buffer_;
};

// True when the bytes read as text: no NUL and no control character other than tab, line
// feed, carriage return, form feed, escape and the end-of-file mark (26) of DOS editors.
bool IsText(std::string_view bytes);

// A line of Windows text with its control characters made visible ("^L" for a form feed,
// "^[" for escape; tabs stay): nothing of a file reaches the terminal as a command to it.
std::string VisibleLine(std::string_view line);

// What was typed on the terminal (UTF-8) as Windows text; nullopt when code page 1252 has
// no form for one of its characters.
std::optional<std::string> WindowsTextOfTyped(const std::string& typed);

}  // namespace tarnwick::app
