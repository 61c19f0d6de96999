#include "platform/win32/WinApi.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/Exceptions.h"
#include "platform/win32/Win32Backend.h"

namespace tarnwick::platform::win32 {

namespace {

// The profile functions take file names up to MAX_PATH; Wine fails badly (reads a stray
// pointer) on longer ones, so those are answered here.
bool FitsPath(const std::string& file) { return !file.empty() && file.size() < MAX_PATH; }

// A list of zero-ended strings from a profile function, the buffer growing until the list
// fits (the platform answers its size less 2, cutting the last string, when it does not):
// the key names of a section (sectionLines false) or its "key=value" lines. The strings
// end at the length the call answered. A list that does not fit kProfileFileLimit reads as
// empty, as the host reads a file of that size: a cut list would end in a wrong name.
std::vector<std::string> ProfileList(const std::string& file, const std::string& section, bool sectionLines) {
    std::string buffer(kProfileKeysBuffer, '\0');
    DWORD length = 0;
    for (;;) {
        const auto size = static_cast<DWORD>(buffer.size());
        length = sectionLines ? GetPrivateProfileSectionA(section.c_str(), buffer.data(), size, file.c_str())
                              : GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer.data(), size, file.c_str());
        if (length + 2 < buffer.size()) break;
        if (static_cast<int64_t>(buffer.size()) >= kProfileFileLimit) return {};
        buffer.assign(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(buffer.size()) * 4, kProfileFileLimit)), '\0');
    }
    std::vector<std::string> list;
    for (size_t at = 0; at < length;) {
        const size_t end = std::min<size_t>(buffer.find('\0', at), length);
        list.push_back(buffer.substr(at, end - at));
        at = end + 1;
    }
    return list;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

class Win32Profile : public Profile {
public:
    std::string ReadString(const std::string& file, const std::string& section, const std::string& key,
                           const std::string& defaultValue) override {
        std::string value = defaultValue;
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        if (!FitsPath(file)) return value.substr(0, kProfileValueBuffer - 1);
        char buffer[kProfileValueBuffer];
        const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer,
                                                      sizeof buffer, file.c_str());
        return std::string(buffer, length);
    }

    std::vector<std::string> ReadSectionKeys(const std::string& file, const std::string& section) override {
        return SectionKeys(file, section, static_cast<size_t>(kProfileKeysBuffer));
    }

    std::vector<std::string> ReadAllSectionKeys(const std::string& file, const std::string& section) override {
        return SectionKeys(file, section, SIZE_MAX);
    }

    std::vector<std::pair<std::string, std::string>> ReadSectionValues(const std::string& file,
                                                                       const std::string& section) override {
        std::vector<std::pair<std::string, std::string>> values;
        if (!FitsPath(file)) return values;
        for (const auto& entry : ProfileList(file, section, true)) {
            const size_t equals = entry.find('=');
            if (equals == std::string::npos) continue;
            std::string name = Trimmed(entry.substr(0, equals));
            if (name.empty() || name[0] == ';') continue;
            std::string value = Trimmed(entry.substr(equals + 1));
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            if (value.size() > kProfileValueBuffer - 1) value.resize(kProfileValueBuffer - 1);
            values.emplace_back(std::move(name), std::move(value));
        }
        return values;
    }

    void WriteString(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value) override {
        // The file as the profile functions find it: a bare name lies in the Windows directory.
        std::string named = file;
        if (file.find_first_of("\\/:") == std::string::npos) {
            char windows[MAX_PATH + 1] = {};
            GetWindowsDirectoryA(windows, sizeof windows);
            named = std::string(windows) + "\\" + file;
        }
        // A read-only file is refused as Windows refuses it (Wine run as root would write).
        const DWORD attributes = FitsPath(named) ? GetFileAttributesA(named.c_str()) : INVALID_FILE_ATTRIBUTES;
        const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
        if (!FitsPath(named) || readOnly ||
            !WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()))
            throw EOSError(FormatMessage("Unable to write to %s", named));
    }

private:
    // The key names that fit a buffer of room bytes.
    static std::vector<std::string> SectionKeys(const std::string& file, const std::string& section, size_t room) {
        if (!FitsPath(file)) return {};
        // The whole list first, then the names that fit room. A line "=x" gives an empty
        // name in the middle of the list, which is no key but does not end it.
        std::vector<std::string> keys;
        size_t used = 1;
        for (auto& name : ProfileList(file, section, false)) {
            if (name.empty()) continue;
            used += name.size() + 1;
            if (used > room) break;
            keys.push_back(std::move(name));
        }
        return keys;
    }
};

}  // namespace

std::unique_ptr<Profile> MakeProfile() { return std::make_unique<Win32Profile>(); }

}  // namespace tarnwick::platform::win32
