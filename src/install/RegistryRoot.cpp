#include "install/RegistryRoot.h"

#include <array>
#include <utility>

namespace tarnwick::install {

namespace {

constexpr std::array<std::pair<const char*, platform::RootKey>, 5> kRoots = {{
    {"HKEY_LOCAL_MACHINE", platform::RootKey::LocalMachine},
    {"HKEY_CURRENT_USER", platform::RootKey::CurrentUser},
    {"HKEY_CLASSES_ROOT", platform::RootKey::ClassesRoot},
    {"HKEY_USERS", platform::RootKey::Users},
    {"HKEY_CURRENT_CONFIG", platform::RootKey::CurrentConfig},
}};

bool SameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == '\0';
}

}  // namespace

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

std::string RootKeyName(platform::RootKey root) {
    for (const auto& [rootName, key] : kRoots)
        if (key == root) return rootName;
    return {};
}

}  // namespace tarnwick::install
