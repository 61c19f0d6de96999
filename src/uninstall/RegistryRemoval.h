// Pass 4 of the uninstall run: the registry keys of the log's "Registry" section. Each log
// key names a root and a key path ("HKEY_LOCAL_MACHINE\Software\Viewer\Settings") by the
// same rule the install run writes them with; the key goes with all its subkeys and
// values, unless deleting it would take what is not the installation's.
#pragma once

#include <string>
#include <vector>

#include "platform/Registry.h"

namespace tarnwick::uninstall {

enum class TRegistryRemoval {
    rrDeleted = 1,       // the key is gone (or was not there)
    rrUnknownRoot = 2,   // the name starts with no root the install run writes to
    rrTooShallow = 3,    // a root or a first-level key (Software): never deleted
    rrForeignKeys = 4,   // the key holds subkeys the installation did not create: kept
    rrFailed = 5,        // the registry refused the deletion
};

struct LoggedKey {
    platform::RootKey Root = platform::RootKey::CurrentUser;
    std::vector<std::string> Names;  // the key path's names from the root down
};

// The log keys that name a key below a known root, with their paths split into names.
std::vector<LoggedKey> LoggedKeysOf(const std::vector<std::string>& logKeys);

// Deletes the key that logKey names, with all its subkeys and values, when every key below
// it was made by the installation: each subkey is one of the logged keys or lies on the way
// to one. Keys of only one name below their root are never deleted.
TRegistryRemoval RemoveLoggedKey(const std::string& logKey, const std::vector<LoggedKey>& logged);

}  // namespace tarnwick::uninstall
