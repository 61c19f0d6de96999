// Windows path arithmetic for the host backend: parsing, making absolute against a current
// directory, the rules for names, wildcard matching and 8.3 short names. Pure string work;
// nothing here touches the host's files.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnwick::platform::host {

// The longest path the ANSI file functions take (MAX_PATH less the terminating zero).
inline constexpr size_t kMaxPath = 259;

// An absolute Windows path: a drive letter (as given, either case) and the names below the
// drive root, "." and ".." already resolved.
struct WinPath {
    char Drive = 'C';
    std::vector<std::string> Names;

    bool IsRoot() const { return Names.empty(); }
    WinPath Parent() const;
    // "C:\dir\name", or "C:\" for a root.
    std::string Format() const;
};

// Makes path absolute against current (itself absolute): "C:\a", "\a" (root of the current
// drive), "a\b" (below the current directory), "D:a" (relative on drive D). Forward slashes
// count as backslashes. ".." stops at the drive root; the last name loses its trailing dots
// and blanks, a folder name on the way one trailing dot (its blanks stay). Empty on a path
// that cannot stand for a local file (empty, a UNC path, a bad drive).
std::optional<WinPath> MakeFullPath(const std::string& path, const WinPath& current);

// True when name is allowed as a file name: not empty, no control characters and none of
// < > : " / \ | ? *.
bool IsValidName(const std::string& name);
bool HasWildcards(const std::string& name);

// The DOS devices that a name stands for whatever folder it is in: NUL, CON, PRN, AUX,
// COM1 to COM9 and LPT1 to LPT9, letter case ignored, also with an extension ("nul.txt")
// and with blanks before it ("NUL .txt").
enum class DeviceKind { None, Null, Other };
DeviceKind DeviceOf(const std::string& name);

// Letter case folded the way the ANSI file functions compare names (code page 1252).
char FoldCase(char c);
bool EqualNames(const std::string& a, const std::string& b);
std::string UpperName(const std::string& name);

// Windows NT name matching for searches: '*' any run of characters, '?' one character (or
// none before a dot and at the end of the name), a dot before a wildcard also matches the
// end of a name without extension ("noext.*", "*.*.*"), "*.*" every name; trailing dots
// and blanks of the mask are dropped. Letter case is ignored.
bool MatchesMask(const std::string& name, const std::string& mask);

// True when name already is a valid 8.3 name (it then serves as its own short name).
bool IsShortName(const std::string& name);
// The base part of a generated short name ("LONGNA" for "Long name.text") and its
// extension ("TEX"); the caller adds "~N" and makes it unique within the folder.
void ShortNameParts(const std::string& longName, std::string& base, std::string& extension);
// Joins the parts with the number: "LONGNA~1.TEX", shortening the base as the number grows.
std::string MakeShortName(const std::string& base, const std::string& extension, int number);

// Code page 1252 names to the host's UTF-8 names and back (characters without a 1252 form
// become '?').
std::string NameToHost(const std::string& name);
std::string NameFromHost(const std::string& hostName);

}  // namespace tarnwick::platform::host
