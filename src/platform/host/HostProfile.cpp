// INI files of the virtual Windows, following the rules of the Windows profile functions.
// Every call reads the file afresh; a write rewrites the whole file with CR LF line ends,
// changing only the line of the key (or adding the key or the section). A file with a
// byte order mark is read in its encoding (platform/ProfileText.h) and written back as ANSI.
#include <algorithm>
#include <cstdint>
#include <fstream>

#include "platform/Exceptions.h"
#include "platform/ProfileText.h"
#include "platform/host/HostBackend.h"
#include "platform/host/WinPath.h"

namespace tarnwick::platform::host {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string TrimStart(const std::string& text) {
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    return text.substr(first);
}

std::string Trim(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// One line as the profile functions see it.
struct Line {
    enum Kind { Other, Section, Key } Kind = Other;
    std::string Name;   // section or key name, blanks dropped
    std::string Value;  // key value, blanks dropped (quotes still on)
};

Line Classify(const std::string& text) {
    Line line;
    const std::string trimmed = Trim(text);
    if (trimmed.empty()) return line;
    if (trimmed[0] == '[') {
        const size_t close = trimmed.rfind(']');
        if (close != std::string::npos && close > 0) {
            line.Kind = Line::Section;
            line.Name = Trim(trimmed.substr(1, close - 1));
            return line;
        }
    }
    // A line without "=" is no key.
    const size_t equals = trimmed.find('=');
    if (equals == std::string::npos) return line;
    line.Kind = Line::Key;
    line.Name = Trim(trimmed.substr(0, equals));
    line.Value = Trim(trimmed.substr(equals + 1));
    return line;
}

std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

class HostProfile : public Profile {
public:
    explicit HostProfile(HostFileSystem& files) : files_(files) {}

    std::string ReadString(const std::string& file, const std::string& section, const std::string& key,
                           const std::string& defaultValue) override {
        std::string value = defaultValue;
        while (!value.empty() && IsBlank(value.back())) value.pop_back();
        const auto lines = Load(file);
        const auto [first, last] = FindSection(lines, section);
        // Blanks around the key name asked for go, as they go from the names in the file.
        const std::string name = Trim(key);
        for (size_t i = first; i < last; ++i) {
            const Line line = Classify(lines[i]);
            if (line.Kind == Line::Key && EqualNames(line.Name, name)) {
                value = Unquote(line.Value);
                break;
            }
        }
        if (value.size() > kProfileValueBuffer - 1) value.resize(kProfileValueBuffer - 1);
        return value;
    }

    std::vector<std::string> ReadSectionKeys(const std::string& file, const std::string& section) override {
        return SectionKeys(file, section, static_cast<size_t>(kProfileKeysBuffer));
    }

    std::vector<std::string> ReadAllSectionKeys(const std::string& file, const std::string& section) override {
        return SectionKeys(file, section, SIZE_MAX);
    }

    std::vector<std::pair<std::string, std::string>> ReadSectionValues(const std::string& file,
                                                                       const std::string& section) override {
        const auto lines = Load(file);
        const auto [first, last] = FindSection(lines, section);
        std::vector<std::pair<std::string, std::string>> values;
        for (size_t i = first; i < last; ++i) {
            const Line line = Classify(lines[i]);
            if (line.Kind != Line::Key || line.Name.empty() || line.Name[0] == ';') continue;
            std::string value = Unquote(line.Value);
            if (value.size() > kProfileValueBuffer - 1) value.resize(kProfileValueBuffer - 1);
            values.emplace_back(line.Name, std::move(value));
        }
        return values;
    }

    void WriteString(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value) override {
        const std::string path = Resolve(file);
        auto lines = Load(file);
        const auto [first, last] = FindSection(lines, section);
        // The key is found without the blanks around its name; leading blanks are not
        // written (they would be dropped on reading anyway).
        const std::string name = Trim(key);
        const std::string newLine = TrimStart(key) + "=" + TrimStart(value);
        if (first == lines.size() + 1) {
            if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
            lines.push_back("[" + section + "]");
            lines.push_back(newLine);
        } else {
            bool replaced = false;
            size_t lastContent = first;
            for (size_t i = first; i < last; ++i) {
                const Line line = Classify(lines[i]);
                if (!Trim(lines[i]).empty()) lastContent = i + 1;
                if (line.Kind == Line::Key && EqualNames(line.Name, name)) {
                    lines[i] = line.Name + "=" + TrimStart(value);
                    replaced = true;
                    break;
                }
            }
            if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastContent), newLine);
        }
        std::string text;
        for (const auto& each : lines) text += each + "\r\n";
        if (!Store(path, text)) throw EOSError(FormatMessage("Unable to write to %s", path));
    }

private:
    // The key names that fit a buffer of room bytes.
    std::vector<std::string> SectionKeys(const std::string& file, const std::string& section, size_t room) {
        const auto lines = Load(file);
        const auto [first, last] = FindSection(lines, section);
        std::vector<std::string> keys;
        // Each name takes its length and a zero byte; one more zero ends the list.
        size_t used = 1;
        for (size_t i = first; i < last; ++i) {
            const Line line = Classify(lines[i]);
            // Comment lines (";") can be read by name but are not listed.
            if (line.Kind != Line::Key || line.Name.empty() || line.Name[0] == ';') continue;
            used += line.Name.size() + 1;
            if (used > room) break;
            keys.push_back(line.Name);
        }
        return keys;
    }

    // A new file is created like any other; an existing one is rewritten in place, so
    // that it keeps its attributes (a hidden INI file stays writable, a read-only one not).
    bool Store(const std::string& path, const std::string& text) {
        const auto where = files_.Locate(path);
        // A new file (or the NUL device, which no path locates) is made like any other.
        if (!where || !where->Exists) {
            auto out = files_.Open(path, OpenMode::Create);
            return out && out->Write(text.data(), static_cast<int32_t>(text.size())) ==
                              static_cast<int32_t>(text.size()) && out->Close();
        }
        if (where->IsDirectory || (files_.GetAttributes(path) & faReadOnly)) return false;
        auto check = files_.Open(path, OpenMode::ReadWrite);  // refused while another handle holds it
        if (!check) return false;
        check.reset();
        std::ofstream out(where->Host, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
        // Writing sets the archive attribute again, as it does for any file written.
        return files_.SetAttributes(path, (files_.GetAttributes(path) & ~faNormal) | faArchive);
    }

    // A bare file name lies in the Windows directory.
    std::string Resolve(const std::string& file) {
        if (file.find_first_of("\\/:") != std::string::npos) return file;
        return files_.GetWindowsDirectory() + "\\" + file;
    }

    std::vector<std::string> Load(const std::string& file) {
        if (file.empty()) return {};
        auto in = files_.Open(Resolve(file), OpenMode::Read);
        if (!in) return {};
        const int64_t size = in->Size();
        if (size <= 0 || size > kProfileFileLimit) return {};
        std::string text(static_cast<size_t>(size), '\0');
        const int32_t got = in->Read(text.data(), static_cast<int32_t>(size));
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return TextLinesOf(ProfileTextOf(text));
    }

    // The lines of the first section of that name: [first, last) after its header;
    // first = lines.size() + 1 when there is no such section.
    static std::pair<size_t, size_t> FindSection(const std::vector<std::string>& lines, const std::string& section) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line line = Classify(lines[i]);
            if (line.Kind != Line::Section || !EqualNames(line.Name, Trim(section))) continue;
            size_t end = i + 1;
            while (end < lines.size() && Classify(lines[end]).Kind != Line::Section) ++end;
            return {i + 1, end};
        }
        return {lines.size() + 1, lines.size() + 1};
    }

    HostFileSystem& files_;
};

}  // namespace

std::unique_ptr<Profile> MakeHostProfile(HostFileSystem& files) { return std::make_unique<HostProfile>(files); }

}  // namespace tarnwick::platform::host
