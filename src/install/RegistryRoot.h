// Registry key names as installation scripts and the uninstall log write them: the root
// key's name, a backslash and the key path ("HKEY_LOCAL_MACHINE\Software\Vendor"). The
// install run and the uninstall run read them by this one rule.
#pragma once

#include <optional>
#include <string>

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

}  // namespace tarnwick::install
