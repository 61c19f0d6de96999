// INI files through the Windows profile functions. A bare file name (no folder) means a
// file in the Windows directory.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick::platform {

// Room for a value read: at most this many characters less one.
inline constexpr int kProfileValueBuffer = 2048;
// Room for the key names of a section, each ended by a zero byte.
inline constexpr int kProfileKeysBuffer = 16384;
// The largest profile file read: a larger one (or a section list that outgrows it) reads as
// missing, so that a planted file cannot take the process's memory, and no list is ever
// handed on with its last name cut short.
inline constexpr int64_t kProfileFileLimit = int64_t{64} << 20;

class Profile {
public:
    virtual ~Profile() = default;

    // Section and key names ignore letter case; blanks around keys and values are dropped;
    // one pair of enclosing single or double quotes is removed; a missing file, section or
    // key gives the default; values are cut to kProfileValueBuffer - 1 characters.
    virtual std::string ReadString(const std::string& file, const std::string& section,
                                   const std::string& key, const std::string& defaultValue) = 0;

    // Key names of a section in file order; names that do not fit kProfileKeysBuffer are lost.
    // A line without "=" is no key; keys beginning with ";" (comments) are not listed.
    virtual std::vector<std::string> ReadSectionKeys(const std::string& file, const std::string& section) = 0;

    // Every key name of a section in file order, however many there are (the uninstall log
    // of a large installation outgrows kProfileKeysBuffer). Same rules as ReadSectionKeys
    // otherwise.
    virtual std::vector<std::string> ReadAllSectionKeys(const std::string& file, const std::string& section) = 0;

    // Every key of a section with its value, in file order, from one reading of the file
    // (a script of many entries is not read again for each key). Names and values follow
    // the rules of ReadString; a key that stands twice is listed twice (ReadString finds the
    // first); keys beginning with ";" are not listed.
    virtual std::vector<std::pair<std::string, std::string>> ReadSectionValues(const std::string& file,
                                                                               const std::string& section) = 0;

    // Creates the file and section when missing; an existing key (letter case ignored) keeps
    // its place and spelling and gets the value; a new key ends its section, a new section
    // ends the file. Throws EOSError "Unable to write to <file>" when the write is refused
    // (read-only file, missing folder, bad name).
    virtual void WriteString(const std::string& file, const std::string& section,
                             const std::string& key, const std::string& value) = 0;
};

// Decimal with optional sign, or hexadecimal after "0x", "0X" or "$"; anything else gives
// the default.
int32_t ParseProfileInteger(const std::string& text, int32_t defaultValue);

int32_t ReadProfileInteger(Profile& profile, const std::string& file, const std::string& section,
                           const std::string& key, int32_t defaultValue);
bool ReadProfileBool(Profile& profile, const std::string& file, const std::string& section,
                     const std::string& key, bool defaultValue);

}  // namespace tarnwick::platform
