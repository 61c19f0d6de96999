// Files that several installations share, counted as Windows installers count them: each
// installation that puts such a file in place raises its count, a value named by the file's
// full path under HKEY_LOCAL_MACHINE\...\CurrentVersion\SharedDLLs, and each uninstall
// lowers it; the file may go only when no installation counts it any more.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::install {

inline constexpr const char* kSharedDllsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The folders whose files are counted: the Windows directory with its System, System32 and
// Fonts folders (each ending in "\"), and the Common Files folder with everything below it.
class SharedLocations {
public:
    static SharedLocations OfThisMachine();
    SharedLocations(std::vector<std::string> systemFolders, std::string commonFiles);

    // The file lies directly in one of the system folders, or anywhere below Common Files.
    // The answer for a folder is kept: a plan puts many files into few folders.
    bool Counts(const std::string& file) const;

private:
    std::vector<std::vector<std::string>> systemFolders_;  // PathForms of each
    std::vector<std::string> commonFiles_;
    mutable std::map<std::string, bool> byFolder_;
};

// Raises the file's count and gives the new count. A file that was there before without a
// count gets one for the installation that put it there, so it outlives this one.
uint32_t RaiseSharedCount(const std::string& file, bool existedBefore);

// Lowers the file's count and gives what is left (the value goes at zero); nullopt when the
// file has no count.
std::optional<uint32_t> LowerSharedCount(const std::string& file);

}  // namespace tarnwick::install
