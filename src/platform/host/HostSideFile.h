// The side file of a host folder: per entry its attributes when they differ from the
// default and the short name handed out to it, one line each.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/host/HostFileSystem.h"

namespace tarnwick::platform::host {

struct Record {
    std::optional<uint32_t> Attributes;
    std::string ShortName;
};

// Every name in folder but "." and "..": one read of the directory, far cheaper than a
// look-up per name.
std::set<std::string> FolderNames(const stdfs::path& folder);

// One line of a side file; none for a default record or an entry that went (removed
// outside the backend).
void AppendLine(std::string& out, const std::string& name, const Record& record, const std::set<std::string>& names);

// Reads a side file: its exact text and the records it holds.
std::string ReadRecordsFile(const stdfs::path& folder, std::map<std::string, Record>& records);

}  // namespace tarnwick::platform::host
