#include "uninstall/RegistryRemoval.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "install/RegistryRoot.h"
#include "install/UninstallLog.h"
#include "platform/PathText.h"
#include "platform/Platform.h"

namespace tarnwick::uninstall {

namespace {

constexpr const char* kUninstallParent = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The log key as a root and the non-empty names of its path ("Software\\Viewer\" and
// "Software\Viewer" are the same key).
std::optional<LoggedKey> ParseLoggedKey(const std::string& logKey) {
    const auto rooted = install::SplitRootedKey(logKey);
    if (!rooted) return std::nullopt;
    return LoggedKey{rooted->Root, install::KeyNames(rooted->Path)};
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
                        const std::vector<LoggedKey>& owned) {
    return std::any_of(owned.begin(), owned.end(),
                       [&](const LoggedKey& key) { return key.Root == root && BeginsWith(key.Names, names); });
}

bool HoldsOnlyOwnKeys(platform::RootKey root, const std::vector<std::string>& names,
                      const std::vector<LoggedKey>& owned) {
    for (const auto& subkey : platform::Reg().SubKeyNames(root, install::JoinKeyNames(names))) {
        auto child = names;
        child.push_back(subkey);
        if (!MadeByInstallation(root, child, owned) || !HoldsOnlyOwnKeys(root, child, owned)) return false;
    }
    return true;
}

// Why a key may not go; rrDeleted when it may. A key that the installation created on the
// way to its entries may go once it is empty, even one that Windows shares (RunOnce made
// for one value) or a file type of HKEY_CLASSES_ROOT (".viewer"); never a root or a first
// level key such as Software.
TRegistryRemoval Untouchable(const LoggedKey& key, bool whenEmpty) {
    if (whenEmpty) {
        const bool ownFileType = key.Root == platform::RootKey::ClassesRoot && key.Names.size() == 1;
        if (key.Names.size() < 2 && !ownFileType) return TRegistryRemoval::rrShared;
    } else if (install::IsSharedRegistryKey(key.Root, key.Names)) {
        return TRegistryRemoval::rrShared;
    }
    const auto uninstall = install::KeyNames(kUninstallParent);
    if (key.Names.size() > uninstall.size() && BeginsWith(key.Names, uninstall))
        return TRegistryRemoval::rrOtherRegistration;
    return TRegistryRemoval::rrDeleted;
}

}  // namespace

std::vector<LoggedKey> LoggedKeysOf(const std::vector<std::string>& logKeys) {
    std::vector<LoggedKey> keys;
    for (const auto& logKey : logKeys)
        if (auto key = ParseLoggedKey(logKey)) keys.push_back(std::move(*key));
    return keys;
}

TRegistryRemoval RemoveLoggedKey(const std::string& logKey, const std::vector<LoggedKey>& owned) {
    const auto key = ParseLoggedKey(logKey);
    if (!key) return TRegistryRemoval::rrUnknownRoot;
    if (const auto refusal = Untouchable(*key, false); refusal != TRegistryRemoval::rrDeleted) return refusal;
    try {
        if (!HoldsOnlyOwnKeys(key->Root, key->Names, owned)) return TRegistryRemoval::rrForeignKeys;
        return platform::Reg().DeleteKey(key->Root, install::JoinKeyNames(key->Names)) ? TRegistryRemoval::rrDeleted
                                                                                      : TRegistryRemoval::rrFailed;
    } catch (const std::exception&) {
        return TRegistryRemoval::rrFailed;
    }
}

TRegistryRemoval RemoveLoggedValue(const std::string& valueKey) {
    std::string keyName, valueName;
    if (!install::SplitValueLogKey(valueKey, keyName, valueName)) return TRegistryRemoval::rrUnknownRoot;
    const auto key = ParseLoggedKey(keyName);
    if (!key || key->Names.empty()) return TRegistryRemoval::rrUnknownRoot;
    try {
        auto opened = platform::Reg().OpenKey(key->Root, install::JoinKeyNames(key->Names), false);
        if (!opened) return TRegistryRemoval::rrDeleted;
        return opened->DeleteValue(valueName) ? TRegistryRemoval::rrDeleted : TRegistryRemoval::rrFailed;
    } catch (const std::exception&) {
        return TRegistryRemoval::rrFailed;
    }
}

TRegistryRemoval RemoveKeyIfEmpty(const std::string& logKey) {
    const auto key = ParseLoggedKey(logKey);
    if (!key) return TRegistryRemoval::rrUnknownRoot;
    if (const auto refusal = Untouchable(*key, true); refusal != TRegistryRemoval::rrDeleted) return refusal;
    try {
        const auto path = install::JoinKeyNames(key->Names);
        auto opened = platform::Reg().OpenKey(key->Root, path, false);
        if (!opened) return TRegistryRemoval::rrDeleted;
        if (!opened->ValueNames().empty() || !platform::Reg().SubKeyNames(key->Root, path).empty())
            return TRegistryRemoval::rrNotEmpty;
        opened.reset();
        return platform::Reg().DeleteKey(key->Root, path) ? TRegistryRemoval::rrDeleted : TRegistryRemoval::rrFailed;
    } catch (const std::exception&) {
        return TRegistryRemoval::rrFailed;
    }
}

std::string RemovalReason(TRegistryRemoval outcome) {
    switch (outcome) {
        case TRegistryRemoval::rrDeleted: return "removed";
        case TRegistryRemoval::rrUnknownRoot: return "names no root key the installation writes to";
        case TRegistryRemoval::rrShared: return "a key that Windows and other programs share";
        case TRegistryRemoval::rrForeignKeys: return "holds keys this installation did not create";
        case TRegistryRemoval::rrFailed: return "the registry refused the deletion";
        case TRegistryRemoval::rrOtherRegistration: return "a program's uninstall registration";
        case TRegistryRemoval::rrNotEmpty: return "still holds values or keys";
    }
    return {};
}

}  // namespace tarnwick::uninstall
