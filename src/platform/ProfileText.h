// The text of an INI file as the Windows profile functions read it. A file may begin with
// a byte order mark: UTF-16 (little or big endian) or UTF-8. The profile functions then
// read it in that encoding and hand the ANSI functions its text in the ANSI code page (on
// Windows the machine's own, converted by the system; on the virtual Windows Windows-1252,
// where a character the code page lacks becomes '?'); the mark itself is no part of the
// first line. Without a mark the file is ANSI already.
#pragma once

#include <string>
#include <vector>

namespace tarnwick::platform {

enum class TextMark { None = 1, Utf8, Utf16Le, Utf16Be };

// The mark the bytes begin with.
TextMark ByteOrderMarkOf(const std::string& bytes);
// "UTF-8", "UTF-16"; empty for None.
const char* TextMarkName(TextMark mark);

// The file's text in the ANSI code page, without its mark.
std::string ProfileTextOf(const std::string& bytes);

// The lines of a text as the profile functions and the script readers split it: CR LF, LF
// or CR ends a line; no line is made after a final line end.
std::vector<std::string> TextLinesOf(const std::string& text);

}  // namespace tarnwick::platform
