#include "platform/host/HostFolderRecords.h"

#include <dirent.h>

#include <cstring>

namespace tarnwick::platform::host {

bool Present(const stdfs::path& path) {
    std::error_code error;
    return stdfs::exists(stdfs::symlink_status(path, error));
}

bool IsFolder(const stdfs::path& path) {
    std::error_code error;
    return stdfs::is_directory(stdfs::symlink_status(path, error));
}

// The host names of a folder that stand for Windows names (the side file and names that
// Windows could not spell are left out).
std::vector<std::string> FolderEntries(const stdfs::path& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (IsValidName(NameFromHost(name))) names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

// The stored entry of folder that the Windows name stands for: the name itself, the name
// in another letter case, or a short name handed out earlier.
std::optional<std::string> FindEntry(const stdfs::path& folder, const std::string& windowsName, FolderCache* cache) {
    const std::string direct = NameToHost(windowsName);
    if (Present(folder / direct)) return direct;
    if (const auto* state = cache ? cache->Get(folder) : nullptr) {
        // The index holds the first name of the folder's order in each letter case.
        if (const auto it = state->ByFolded.find(UpperName(windowsName)); it != state->ByFolded.end()) return it->second;
    } else {
        for (const auto& name : FolderEntries(folder))
            if (EqualNames(NameFromHost(name), windowsName)) return name;
    }
    // Short names handed out always hold a tilde ("PROGRA~1"): no other name can be one.
    if (windowsName.find('~') == std::string::npos) return std::nullopt;
    const FolderRecords records(folder, cache);
    for (const auto& [name, record] : records.All())
        if (!record.ShortName.empty() && EqualNames(record.ShortName, windowsName) && Present(folder / name))
            return name;
    return std::nullopt;
}

// The short name for a new entry of folder whose long name is not 8.3: the first free
// "~N" of its base. Windows hands them out as entries are made, so the folder made first
// gets "~1".
std::string NextShortName(FolderRecords& records, const stdfs::path& folder, const std::string& hostName) {
    std::string base;
    std::string extension;
    if (const auto* state = records.State()) {
        // From the folder kept: a candidate is taken by a present name of that spelling
        // (such a name is itself 8.3) or by the record of another present entry.
        ShortNameParts(NameFromHost(hostName), base, extension);
        for (int number = 1;; ++number) {
            std::string shortName = MakeShortName(base, extension, number);
            if (!state->ByFolded.count(shortName) && !records.ShortNameTaken(shortName, hostName)) return shortName;
        }
    }
    std::set<std::string> used;
    const std::set<std::string>& present = records.Names();
    for (const auto& other : present) {
        const std::string otherName = NameFromHost(other);
        if (IsValidName(otherName) && IsShortName(otherName)) used.insert(UpperName(otherName));
    }
    for (const auto& [other, record] : records.All())
        if (other != hostName && !record.ShortName.empty() && present.count(other))
            used.insert(UpperName(record.ShortName));
    ShortNameParts(NameFromHost(hostName), base, extension);
    for (int number = 1;; ++number) {
        std::string shortName = MakeShortName(base, extension, number);
        if (!used.count(shortName)) return shortName;
    }
}

// The short name a new entry keeps: handed out now when its long name is not 8.3.
std::string ShortNameForNew(FolderRecords& records, const stdfs::path& folder, const std::string& hostName) {
    return IsShortName(NameFromHost(hostName)) ? "" : NextShortName(records, folder, hostName);
}

// Writing a file sets its archive attribute again.
void MarkArchived(const stdfs::path& host, FolderCache* cache) {
    if (cache) cache->NewCall();
    FolderRecords records(host.parent_path(), cache);
    const std::string name = host.filename().string();
    const auto* record = records.Find(name);
    if (!record || !record->Attributes || (*record->Attributes & faArchive)) return;
    const uint32_t attributes = *record->Attributes | faArchive;
    if (attributes == faArchive)
        records.At(name).Attributes.reset();
    else
        records.At(name).Attributes = attributes;
    records.Save();
}

}  // namespace tarnwick::platform::host
