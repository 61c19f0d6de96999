// The registry of the virtual Windows: one REGEDIT4 text file, read before and written
// after every operation, so that the file always shows the registry as it is.
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\Software\Vendor]
//   "Name"="text with \\ and \" escaped"
//   @="the key's default value"
//   "Count"=dword:00000010
//   "Other"=hex(7):41,00,00
//
// Strings that the quoted form cannot carry (control characters) are written as hex(1)
// with their terminating zero; both forms read back as REG_SZ. Key and value names are
// compared without regard to letter case and keep the spelling they were created with.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/Exceptions.h"
#include "platform/LittleEndian.h"
#include "platform/host/HostBackend.h"
#include "platform/host/Layout.h"
#include "platform/host/WinPath.h"

namespace tarnwick::platform::host {

namespace {

// Type codes as stored in Value::Type. FormatValue writes each back in its own form.
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegDword = 4;
// The longest single key name the registry takes. It is checked per name both in the file
// (IsKeyPathTaken) and in calls (SplitKeyPath).
constexpr size_t kMaxKeyName = 255;

// An empty Name is the key's default value, written as "@". Data holds the raw bytes, and string
// data carries its terminating zero.
struct Value {
    std::string Name;
    uint32_t Type = kRegSz;
    std::vector<uint8_t> Data;
};

// Path includes the root name. A key whose own section is missing from the file can still exist
// through sections below it (KeyPresent).
struct Key {
    std::string Path;  // "HKEY_LOCAL_MACHINE\Software\Vendor"
    std::vector<Value> Values;
};

// The zero is appended so the value reads back and writes out like one stored by WriteString.
Value StringValue(const std::string& name, const std::string& text) {
    Value value{name, kRegSz, {text.begin(), text.end()}};
    value.Data.push_back(0);
    return value;
}

const char* RootName(RootKey root) {
    switch (root) {
        case RootKey::LocalMachine: return "HKEY_LOCAL_MACHINE";
        case RootKey::CurrentUser: return "HKEY_CURRENT_USER";
        case RootKey::ClassesRoot: return "HKEY_CLASSES_ROOT";
        case RootKey::Users: return "HKEY_USERS";
        case RootKey::CurrentConfig: return "HKEY_CURRENT_CONFIG";
    }
    // Reached only for a value outside the named roots.
    return "HKEY_CURRENT_USER";
}

// The path must be strictly below: the character after the ancestor must be a backslash. So
// "HKEY_USERS\A\b" is within "HKEY_USERS\A", but "HKEY_USERS\Ab" is not, and no path is within
// itself.
bool IsWithin(const std::string& path, const std::string& ancestor) {
    return path.size() > ancestor.size() && path[ancestor.size()] == '\\' &&
           EqualNames(path.substr(0, ancestor.size()), ancestor);
}

// Only backslash and quote are escaped. Control characters would stay raw, which is why
// FormatValue turns to hex for them.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Reads a quoted string starting at text[at] (the opening quote); at ends after the close.
bool Unquote(const std::string& text, size_t& at, std::string& out) {
    // Fails on a missing opening or closing quote, and out may then hold part of the text. A
    // backslash takes the next character as it is, whatever it is.
    if (at >= text.size() || text[at] != '"') return false;
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\' && at + 1 < text.size()) {
            out += text[++at];
        } else if (text[at] == '"') {
            ++at;
            return true;
        } else {
            out += text[at];
        }
    }
    return false;
}

// Two lowercase hex digits per byte, separated by commas, all on one line, so Save never splits
// long data over continuation lines.
std::string HexBytes(const std::vector<uint8_t>& data) {
    std::string out;
    char byte[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(byte, sizeof byte, "%02x", data[i]);
        if (i) out += ',';
        out += byte;
    }
    return out;
}

// Bytes are appended to data. The separators include the backslash left over from continued lines.
// A run of three digits or any other character fails the whole line. "41,0" gives 0x41, 0x00.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& data) {
    std::string digits;
    for (char c : text) {
        if (c == ',' || c == ' ' || c == '\t' || c == '\\') {
            if (digits.empty()) continue;
            data.push_back(static_cast<uint8_t>(std::stoul(digits, nullptr, 16)));
            digits.clear();
        } else if (std::isxdigit(static_cast<unsigned char>(c)) && digits.size() < 2) {
            digits += c;
        } else {
            return false;
        }
    }
    if (!digits.empty()) data.push_back(static_cast<uint8_t>(std::stoul(digits, nullptr, 16)));
    return true;
}

// line is never empty here, since Load skips empty lines. Nothing may stand between the name and
// "=", or between "=" and the data. Text after a closing quote is ignored.
bool ParseValueLineOrThrow(const std::string& line, Value& value) {
    size_t at = 0;
    if (line[0] == '@') {
        at = 1;
    } else if (!Unquote(line, at, value.Name)) {
        return false;
    }
    if (at >= line.size() || line[at] != '=') return false;
    const std::string data = line.substr(at + 1);
    if (!data.empty() && data[0] == '"') {
        size_t from = 0;
        std::string text;
        if (!Unquote(data, from, text)) return false;
        value.Type = kRegSz;
        value.Data.assign(text.begin(), text.end());
        value.Data.push_back(0);
        return true;
    }
    if (data.rfind("dword:", 0) == 0) {
        // stoul throws on "dword:" without digits, and ParseValueLine turns that into a skipped
        // line.
        const uint32_t number = static_cast<uint32_t>(std::stoul(data.substr(6), nullptr, 16));
        value.Type = kRegDword;
        value.Data.assign(4, 0);
        le::PutU32(value.Data.data(), number);
        return true;
    }
    if (data.rfind("hex:", 0) == 0) {
        // Type 3 is the one type written with a bare "hex:" prefix.
        value.Type = 3;
        return ParseHexBytes(data.substr(4), value.Data);
    }
    if (data.rfind("hex(", 0) == 0) {
        const size_t close = data.find("):");
        if (close == std::string::npos) return false;
        // The type in the parentheses is hexadecimal, so "hex(1):" reads back as kRegSz and
        // "hex(7):" as type 7.
        value.Type = static_cast<uint32_t>(std::stoul(data.substr(4, close - 4), nullptr, 16));
        return ParseHexBytes(data.substr(close + 2), value.Data);
    }
    return false;
}

// A line that does not parse (hand-edited or damaged file) is skipped.
bool ParseValueLine(const std::string& line, Value& value) {
    try {
        return ParseValueLineOrThrow(line, value);
    } catch (const std::exception&) {
        return false;
    }
}

std::string FormatValue(const Value& value) {
    std::string line = value.Name.empty() ? "@" : Quote(value.Name);
    line += "=";
    // The quoted form is used only for kRegSz data ending in a zero, with no byte below 0x20
    // before it. "a\tb" with its zero becomes hex(1):61,09,62,00, and string data without a final
    // zero also goes out as hex(1).
    bool plain = value.Type == kRegSz && !value.Data.empty() && value.Data.back() == 0;
    for (size_t i = 0; plain && i + 1 < value.Data.size(); ++i)
        if (value.Data[i] < 0x20) plain = false;
    if (plain) return line + Quote(std::string(value.Data.begin(), value.Data.end() - 1));
    // Dword data of any length other than 4 bytes falls through to hex(4).
    if (value.Type == kRegDword && value.Data.size() == 4) {
        char number[16];
        std::snprintf(number, sizeof number, "dword:%08x",
                      static_cast<unsigned>(le::U32(value.Data.data())));
        return line + number;
    }
    if (value.Type == 3) return line + "hex:" + HexBytes(value.Data);
    char type[16];
    std::snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(value.Type));
    return line + type + HexBytes(value.Data);
}

// The names of a key path as the file holds it (root name first) are all names the
// registry takes: not empty, at most kMaxKeyName characters, no control characters.
bool IsKeyPathTaken(const std::string& path) {
    // Each backslash-separated name is checked. A trailing or doubled backslash gives an empty
    // name and so false.
    size_t start = 0;
    for (;;) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        if (end == start || end - start > kMaxKeyName) return false;
        for (size_t i = start; i < end; ++i)
            if (static_cast<unsigned char>(path[i]) < 0x20) return false;
        if (end == path.size()) return true;
        start = end + 1;
    }
}

class RegistryFile {
public:
    explicit RegistryFile(stdfs::path file) : file_(std::move(file)) {}

    // A missing or unreadable file reads as an empty registry. Value lines before the first key
    // header are dropped. A file that holds the same key twice yields two entries, and FindKey
    // only ever sees the first.
    std::vector<Key> Load() const {
        std::vector<Key> keys;
        std::ifstream in(file_, std::ios::binary);
        std::string line;
        std::string pending;
        bool skipping = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // A line ending in a backslash goes on in the next (long hex data).
            if (!pending.empty()) {
                size_t first = 0;
                while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
                line = pending + line.substr(first);
                pending.clear();
            }
            // Only a hex value line is continued. A continuation still pending when the file ends
            // is lost.
            if (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos) {
                line.pop_back();
                pending = line;
                continue;
            }
            if (line.empty() || line == "REGEDIT4" || line[0] == ';') continue;
            if (line[0] == '[') {
                const size_t close = line.rfind(']');
                // The header needs at least one character between the brackets, and close is taken
                // from the last "]".
                if (close == std::string::npos || close < 2) continue;
                // A key the registry could not hold (an empty name, a control character, a
                // name too long) is passed over with its values: no call could name it.
                skipping = !IsKeyPathTaken(line.substr(1, close - 1));
                if (!skipping) keys.push_back({line.substr(1, close - 1), {}});
                continue;
            }
            Value value;
            // A fresh Value is made for each line, so a line that fails to parse leaves nothing
            // behind.
            if (!skipping && !keys.empty() && ParseValueLine(line, value)) keys.back().Values.push_back(std::move(value));
        }
        return keys;
    }

    // Lines end in CR LF, with a blank line after each key. The text goes to a ".new" file first
    // and is then renamed over the registry file, so the old file stays whole if writing fails.
    bool Save(const std::vector<Key>& keys) const {
        std::ostringstream out;
        out << "REGEDIT4\r\n\r\n";
        for (const auto& key : keys) {
            out << '[' << key.Path << "]\r\n";
            for (const auto& value : key.Values) out << FormatValue(value) << "\r\n";
            out << "\r\n";
        }
        const stdfs::path temporary = file_.string() + ".new";
        {
            std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
            stream << out.str();
            if (!stream.flush()) return false;
        }
        std::error_code error;
        stdfs::rename(temporary, file_, error);
        return !error;
    }

private:
    stdfs::path file_;
};

// The pointer points into keys and lasts only until keys grows.
Key* FindKey(std::vector<Key>& keys, const std::string& path) {
    for (auto& key : keys)
        if (EqualNames(key.Path, path)) return &key;
    return nullptr;
}

// A key also counts as present when only sections below it are in the file, the way it exists
// through its subkeys.
bool KeyPresent(std::vector<Key>& keys, const std::string& path) {
    for (auto& key : keys)
        if (EqualNames(key.Path, path) || IsWithin(key.Path, path)) return true;
    return false;
}

Value* FindValue(Key& key, const std::string& name) {
    for (auto& value : key.Values)
        if (EqualNames(value.Name, name)) return &value;
    return nullptr;
}

// "Software\Vendor" (with or without a leading backslash) to its names; false for a name
// the registry does not take.
bool SplitKeyPath(const std::string& path, std::vector<std::string>& names) {
    // Empty names are skipped, so "\Software\Vendor", "Software\Vendor\" and "Software\\Vendor"
    // all give Software, Vendor. An empty path gives no names and true.
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        if (!name.empty()) {
            if (name.size() > kMaxKeyName) return false;
            for (char c : name)
                if (static_cast<unsigned char>(c) < 0x20) return false;
            names.push_back(name);
        }
        start = end + 1;
    }
    return true;
}

// Keeps only the file and the key's full path. Every call reloads the file, so changes made
// through other objects are seen.
class HostRegistryKey : public RegistryKey {
public:
    HostRegistryKey(RegistryFile file, std::string path) : file_(file), path_(std::move(path)) {}

    std::string ReadString(const std::string& name) override {
        auto keys = file_.Load();
        Key* key = FindKey(keys, path_);
        Value* value = key ? FindValue(*key, name) : nullptr;
        // A missing key or value reads as an empty string, while a value of any type other than
        // REG_SZ or REG_EXPAND_SZ throws.
        if (!value) return "";
        if (value->Type != kRegSz && value->Type != kRegExpandSz)
            throw ERegistryException(FormatMessage("Invalid data type for '%s'", name));
        std::string text(value->Data.begin(), value->Data.end());
        // The string ends at its first zero, which drops the terminator and anything after it.
        const size_t zero = text.find('\0');
        if (zero != std::string::npos) text.resize(zero);
        return text;
    }

    void WriteString(const std::string& name, const std::string& value) override {
        std::vector<uint8_t> data(value.begin(), value.end());
        data.push_back(0);
        Write(name, kRegSz, std::move(data));
    }

    void WriteInteger(const std::string& name, uint32_t value) override {
        std::vector<uint8_t> data(4);
        le::PutU32(data.data(), value);
        Write(name, kRegDword, std::move(data));
    }

    std::optional<uint32_t> ReadInteger(const std::string& name) override {
        auto keys = file_.Load();
        Key* key = FindKey(keys, path_);
        Value* value = key ? FindValue(*key, name) : nullptr;
        // Any other type or size reads as no value, not as an error.
        if (!value || value->Type != kRegDword || value->Data.size() != 4) return std::nullopt;
        return le::U32(value->Data.data());
    }

    bool ValueExists(const std::string& name) override {
        auto keys = file_.Load();
        Key* key = FindKey(keys, path_);
        return key && FindValue(*key, name);
    }

    bool DeleteValue(const std::string& name) override {
        auto keys = file_.Load();
        Key* key = FindKey(keys, path_);
        // A missing key or value counts as deleted. Every value matching the name goes, and the
        // file is saved only when something was removed.
        if (!key) return true;
        const size_t before = key->Values.size();
        std::erase_if(key->Values, [&](const Value& value) { return EqualNames(value.Name, name); });
        return key->Values.size() == before || file_.Save(keys);
    }

    std::vector<std::string> ValueNames() override {
        auto keys = file_.Load();
        std::vector<std::string> names;
        if (Key* key = FindKey(keys, path_))
            for (const auto& value : key->Values) names.push_back(value.Name);
        return names;
    }

private:
    // A key present only through its subkeys, or a root key, gets its own section here. A key that
    // no longer exists at all, such as one deleted after opening, makes the write throw. A new
    // value keeps the spelling of name, and an existing one keeps its own.
    void Write(const std::string& name, uint32_t type, std::vector<uint8_t> data) {
        auto keys = file_.Load();
        Key* key = FindKey(keys, path_);
        const bool isRoot = path_.find('\\') == std::string::npos;
        if (!key && (isRoot || KeyPresent(keys, path_))) {
            keys.push_back({path_, {}});
            key = &keys.back();
        }
        if (!key) throw ERegistryException(FormatMessage("Failed to set data for '%s'", name));
        Value* value = FindValue(*key, name);
        if (!value) {
            key->Values.push_back({name, type, {}});
            value = &key->Values.back();
        }
        value->Type = type;
        value->Data = std::move(data);
        if (!file_.Save(keys)) throw ERegistryException(FormatMessage("Failed to set data for '%s'", name));
    }

    RegistryFile file_;
    std::string path_;
};

class HostRegistry : public Registry {
public:
    // A fresh registry holds what every Windows has and programs read: the program files
    // folders, the key of the uninstall registrations and the user's shell folders. An
    // existing registry file is never seeded again.
    explicit HostRegistry(stdfs::path file) : file_(file) {
        std::error_code error;
        if (stdfs::exists(file, error)) return;
        const std::string currentVersion = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion";
        Key shellFolders{"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", {}};
        // Each shell folder value is the Windows directory followed by that folder's path below
        // it.
        for (const auto& folder : kShellFolders)
            shellFolders.Values.push_back(StringValue(folder.ValueName, std::string(kWindowsDirectory) + "\\" + folder.Below));
        // Every key of the chain has its own section, as in a file that regedit exported: a key
        // that a program opens for writing later is then not added to the file on the way.
        file_.Save({{"HKEY_LOCAL_MACHINE\\Software", {}},
                    {"HKEY_LOCAL_MACHINE\\Software\\Microsoft", {}},
                    {"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows", {}},
                    {currentVersion,
                     {StringValue("ProgramFilesDir", kProgramFilesDir), StringValue("CommonFilesDir", kCommonFilesDir)}},
                    {currentVersion + "\\SharedDLLs", {}},
                    {currentVersion + "\\Uninstall", {}},
                    {"HKEY_CURRENT_USER\\Software", {}},
                    {"HKEY_CURRENT_USER\\Software\\Microsoft", {}},
                    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows", {}},
                    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion", {}},
                    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer", {}},
                    shellFolders});
    }

    // Walks the names one level at a time. Where the file holds a section for the level or below
    // it, the spelling is taken from that section: with "HKEY_CURRENT_USER\SOFTWARE\X" in the
    // file, opening "software" yields "HKEY_CURRENT_USER\SOFTWARE". An empty path opens the root
    // itself.
    std::unique_ptr<RegistryKey> OpenKey(RootKey root, const std::string& path, bool create) override {
        std::vector<std::string> names;
        if (!SplitKeyPath(path, names)) return nullptr;
        auto keys = file_.Load();
        // Each name keeps the spelling of an existing key.
        std::string full = RootName(root);
        bool created = false;
        for (const auto& name : names) {
            std::string next = full + "\\" + name;
            std::string existing;
            for (const auto& key : keys) {
                if (EqualNames(key.Path, next) || IsWithin(key.Path, next)) {
                    // The prefix of key.Path that is as long as next is that level's name as the
                    // file spells it.
                    existing = key.Path.substr(0, next.size());
                    break;
                }
            }
            if (existing.empty()) {
                // Without create, any missing level means there is no key.
                if (!create) return nullptr;
                keys.push_back({next, {}});
                created = true;
            } else {
                next = existing;
                // With create, a level present only through deeper sections is given a section of
                // its own.
                if (create && !FindKey(keys, next)) {
                    keys.push_back({next, {}});
                    created = true;
                }
            }
            full = next;
        }
        // The file is written only when a section was added, so opening an existing key leaves it
        // untouched.
        if (created && !file_.Save(keys)) return nullptr;
        return std::make_unique<HostRegistryKey>(file_, full);
    }

    bool DeleteKey(RootKey root, const std::string& path) override {
        std::vector<std::string> names;
        if (!SplitKeyPath(path, names)) return false;
        if (names.empty()) return false;  // a root key cannot go
        std::string full = RootName(root);
        for (const auto& name : names) full += "\\" + name;
        auto keys = file_.Load();
        const size_t before = keys.size();
        // Removes the key's section and every section below it. When none matched, the file is
        // left alone and the call succeeds.
        std::erase_if(keys, [&](const Key& key) { return EqualNames(key.Path, full) || IsWithin(key.Path, full); });
        return keys.size() == before || file_.Save(keys);
    }

    bool KeyExists(RootKey root, const std::string& path) override {
        std::vector<std::string> names;
        if (!SplitKeyPath(path, names)) return false;
        std::string full = RootName(root);
        for (const auto& name : names) full += "\\" + name;
        // The root alone always exists.
        if (names.empty()) return true;
        auto keys = file_.Load();
        return KeyPresent(keys, full);
    }

    // Lists the first name below path from each descendant section, once per name regardless of
    // case. Names come in the order first seen in the file and keep the first spelling, so
    // sections "A\B\C" and "A\b" under "A" give only "B".
    std::vector<std::string> SubKeyNames(RootKey root, const std::string& path) override {
        std::vector<std::string> names;
        if (!SplitKeyPath(path, names)) return {};
        std::string full = RootName(root);
        for (const auto& name : names) full += "\\" + name;
        std::vector<std::string> subkeys;
        for (const auto& key : file_.Load()) {
            if (!IsWithin(key.Path, full)) continue;
            const std::string rest = key.Path.substr(full.size() + 1);
            const std::string name = rest.substr(0, rest.find('\\'));
            const bool known = std::any_of(subkeys.begin(), subkeys.end(),
                                           [&](const std::string& other) { return EqualNames(other, name); });
            if (!name.empty() && !known) subkeys.push_back(name);
        }
        return subkeys;
    }

private:
    RegistryFile file_;
};

}  // namespace

// Constructing the registry seeds the file when it does not exist yet.
std::unique_ptr<Registry> MakeHostRegistry(const stdfs::path& file) { return std::make_unique<HostRegistry>(file); }

}  // namespace tarnwick::platform::host
