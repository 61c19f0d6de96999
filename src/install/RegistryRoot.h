// Registry key names as installation scripts and the uninstall log write them: the root
// key's name, a backslash and the key path ("HKEY_LOCAL_MACHINE\Software\Vendor"). The
// install run and the uninstall run read them by this one rule.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace tarnwick::install {

struct RootedKey {
    platform::RootKey Root = platform::RootKey::CurrentUser;
    std::string Path;  // below the root, no leading backslash; empty for the root itself
};

// Splits a key name at its first backslash. The root names HKEY_LOCAL_MACHINE,
// HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_USERS and HKEY_CURRENT_CONFIG (letter case
// ignored, as the registry ignores it) give their own roots; any other root name gives
// nothing, and the caller skips the entry. Callers that delete must refuse an empty Path.
std::optional<RootedKey> SplitRootedKey(const std::string& name);

// "HKEY_LOCAL_MACHINE" and so on.
std::string RootKeyName(platform::RootKey root);

// The non-empty names of a key path ("Software\\Vendor\" gives Software, Vendor).
std::vector<std::string> KeyNames(const std::string& path);
std::string JoinKeyNames(const std::vector<std::string>& names);

// A key that every Windows has and many programs keep values in (Run, RunOnce, Uninstall,
// App Paths, Shell Folders, Environment, CurrentVersion, ...), or a key above one of them:
// an installation writes values into it but never owns it whole. The names are compared
// without regard to letter case.
bool IsSharedRegistryKey(platform::RootKey root, const std::vector<std::string>& names);

}  // namespace tarnwick::install
