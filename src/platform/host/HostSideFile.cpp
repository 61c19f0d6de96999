#include "platform/host/HostSideFile.h"

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tarnwick::platform::host {

// Every name in folder but "." and "..": one read of the directory, far cheaper than a
// look-up per name.
std::set<std::string> FolderNames(const stdfs::path& folder) {
    std::set<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names.insert(name);
    }
    ::closedir(dir);
    return names;
}

// One line of a side file; none for a default record or an entry that went (removed
// outside the backend).
void AppendLine(std::string& out, const std::string& name, const Record& record, const std::set<std::string>& names) {
    if (!record.Attributes && record.ShortName.empty()) return;
    if (!names.count(name)) return;
    if (record.Attributes) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", *record.Attributes);
        out += hex;
    } else {
        out += '-';
    }
    out += '\t';
    out += record.ShortName;
    out += '\t';
    out += name;
    out += '\n';
}

// Reads a side file: its exact text and the records it holds.
std::string ReadRecordsFile(const stdfs::path& folder, std::map<std::string, Record>& records) {
    std::ifstream in(folder / kRecordsFileName, std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tab1 = line.find('\t');
        const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) continue;
        Record record;
        const std::string attributes = line.substr(0, tab1);
        if (attributes != "-") record.Attributes = static_cast<uint32_t>(std::stoul(attributes, nullptr, 16));
        record.ShortName = line.substr(tab1 + 1, tab2 - tab1 - 1);
        records[line.substr(tab2 + 1)] = record;
    }
    return text;
}

}  // namespace tarnwick::platform::host
