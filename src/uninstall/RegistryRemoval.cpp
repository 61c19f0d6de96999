#include "uninstall/RegistryRemoval.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "install/RegistryRoot.h"
#include "platform/PathText.h"
#include "platform/Platform.h"

namespace tarnwick::uninstall {

namespace {

// The log key as a root and the non-empty names of its path ("Software\\Viewer\" and
// "Software\Viewer" are the same key).
std::optional<LoggedKey> ParseLoggedKey(const std::string& logKey) {
    const auto rooted = install::SplitRootedKey(logKey);
    if (!rooted) return std::nullopt;
    LoggedKey key{rooted->Root, {}};
    std::string rest = rooted->Path;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos) end = rest.size();
        if (end > start) key.Names.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    return key;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string path;
    for (const auto& name : names) path += (path.empty() ? "" : "\\") + name;
    return path;
}

// The names of path begin with all of prefix's names (letter case ignored).
bool BeginsWith(const std::vector<std::string>& names, const std::vector<std::string>& prefix) {
    if (names.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (!SameFileName(names[i], prefix[i])) return false;
    return true;
}

// The key is one the installation made: it was logged, or a logged key lies below it (the
// install run created it as that key's parent).
bool MadeByInstallation(platform::RootKey root, const std::vector<std::string>& names,
                        const std::vector<LoggedKey>& logged) {
    return std::any_of(logged.begin(), logged.end(),
                       [&](const LoggedKey& key) { return key.Root == root && BeginsWith(key.Names, names); });
}

bool HoldsOnlyOwnKeys(platform::RootKey root, const std::vector<std::string>& names,
                      const std::vector<LoggedKey>& logged) {
    for (const auto& subkey : platform::Reg().SubKeyNames(root, JoinNames(names))) {
        auto child = names;
        child.push_back(subkey);
        if (!MadeByInstallation(root, child, logged) || !HoldsOnlyOwnKeys(root, child, logged)) return false;
    }
    return true;
}

}  // namespace

std::vector<LoggedKey> LoggedKeysOf(const std::vector<std::string>& logKeys) {
    std::vector<LoggedKey> keys;
    for (const auto& logKey : logKeys)
        if (auto key = ParseLoggedKey(logKey)) keys.push_back(std::move(*key));
    return keys;
}

TRegistryRemoval RemoveLoggedKey(const std::string& logKey, const std::vector<LoggedKey>& logged) {
    const auto key = ParseLoggedKey(logKey);
    if (!key) return TRegistryRemoval::rrUnknownRoot;
    if (key->Names.size() < 2) return TRegistryRemoval::rrTooShallow;
    try {
        if (!HoldsOnlyOwnKeys(key->Root, key->Names, logged)) return TRegistryRemoval::rrForeignKeys;
        return platform::Reg().DeleteKey(key->Root, JoinNames(key->Names)) ? TRegistryRemoval::rrDeleted
                                                                            : TRegistryRemoval::rrFailed;
    } catch (const std::exception&) {
        return TRegistryRemoval::rrFailed;
    }
}

}  // namespace tarnwick::uninstall
