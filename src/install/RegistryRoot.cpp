/*
 * Turns the registry key names used by installation scripts and the uninstall log into a root key
 * and a path, and back again. SplitRootedKey looks the root name up in kRoots, RootKeyName uses
 * the same table in reverse, and KeyNames and JoinKeyNames move between a path and its separate
 * names. IsSharedRegistryKey takes those names and compares them, ignoring letter case, against
 * kSharedKeys and the first two levels below a root.
 */
#include "install/RegistryRoot.h"

#include <array>
#include <utility>

namespace tarnwick::install {

namespace {

// The one table of root names for both directions. The names are stored in upper case because
// SameName folds only its first argument.
constexpr std::array<std::pair<const char*, platform::RootKey>, 5> kRoots = {{
    {"HKEY_LOCAL_MACHINE", platform::RootKey::LocalMachine},
    {"HKEY_CURRENT_USER", platform::RootKey::CurrentUser},
    {"HKEY_CLASSES_ROOT", platform::RootKey::ClassesRoot},
    {"HKEY_USERS", platform::RootKey::Users},
    {"HKEY_CURRENT_CONFIG", platform::RootKey::CurrentConfig},
}};

// Compares a possibly mixed-case name with an upper-case table name. Only the letters of a are
// folded, and both strings must end at the same place. For example, "hkey_users" matches
// "HKEY_USERS", but "HKEY_USER" does not, because b[i] is not yet '\0' when a runs out.
bool SameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == '\0';
}

// Keys shared by every program, below HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER alike.
constexpr const char* kSharedKeys[] = {
    "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths",
    "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
    "Software\\Classes",
    "Software\\Policies",
    "Environment",
    "Control Panel",
    "System\\CurrentControlSet\\Control\\Session Manager\\Environment",
    "System\\CurrentControlSet\\Services",
};

// Folds both sides, since script names and table names may each be in any case. Strings of
// different lengths never match.
bool SameKeyName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// Empty pieces from doubled, leading or trailing backslashes are dropped. For example,
// "\\Software\\\\Vendor\\" gives Software and Vendor, and "" gives no names. The loop runs while
// start <= size, so the last name is taken even when no backslash follows it.
std::vector<std::string> KeyNames(const std::string& path) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::string JoinKeyNames(const std::vector<std::string>& names) {
    std::string path;
    for (const auto& name : names) {
        if (!path.empty()) path += '\\';
        path += name;
    }
    return path;
}

// The root argument is not used, so one list covers every root.
bool IsSharedRegistryKey(platform::RootKey, const std::vector<std::string>& names) {
    // The roots and their first level (Software, System, Environment, ...) belong to Windows.
    if (names.size() < 2) return true;
    for (const char* shared : kSharedKeys) {
        const auto sharedNames = KeyNames(shared);
        // A key counts as shared only when it is a shared key or one of its parents, meaning its
        // names are a prefix of the shared names. A key below a shared key is not shared. For
        // example, Software\Microsoft is shared, while
        // Software\Microsoft\Windows\CurrentVersion\Uninstall\App and Software\Vendor are not.
        if (names.size() > sharedNames.size()) continue;
        bool same = true;
        for (size_t i = 0; i < names.size() && same; ++i) same = SameKeyName(names[i], sharedNames[i]);
        if (same) return true;
    }
    return false;
}

// With no backslash, the whole name is tested as a root and the path is empty. "HKEY_CURRENT_USER"
// and "HKEY_CURRENT_USER\\" both give the root with an empty Path.
std::optional<RootedKey> SplitRootedKey(const std::string& name) {
    const size_t slash = name.find('\\');
    const std::string root = name.substr(0, slash);
    for (const auto& [rootName, key] : kRoots) {
        if (!SameName(root, rootName)) continue;
        RootedKey result{key, slash == std::string::npos ? std::string() : name.substr(slash + 1)};
        // "HKEY_LOCAL_MACHINE\\Software" and "...\Software\" name the same key.
        size_t first = 0;
        while (first < result.Path.size() && result.Path[first] == '\\') ++first;
        result.Path.erase(0, first);
        while (!result.Path.empty() && result.Path.back() == '\\') result.Path.pop_back();
        return result;
    }
    return std::nullopt;
}

// A root that is not in kRoots gives an empty string.
std::string RootKeyName(platform::RootKey root) {
    for (const auto& [rootName, key] : kRoots)
        if (key == root) return rootName;
    return {};
}

}  // namespace tarnwick::install
