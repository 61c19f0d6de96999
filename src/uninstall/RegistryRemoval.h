// Pass 4 of the uninstall run: the registry. Each log key names a root and a key path
// ("HKEY_LOCAL_MACHINE\Software\Viewer\Settings") by the same rule the install run writes
// them with. A key the installation created ("Registry") goes with all its subkeys and
// values, unless it holds subkeys the installation did not create; a value it wrote into a
// key that existed ("Values") goes alone; the parent keys it created ("Created Keys") go
// when they are empty. A key that every Windows shares (Run, Uninstall, Shell Folders, ...)
// and another program's registration are never deleted.
#pragma once

#include <string>
#include <vector>

#include "platform/Registry.h"

namespace tarnwick::uninstall {

enum class TRegistryRemoval {
    rrDeleted = 1,            // the key or value is gone (or was not there)
    rrUnknownRoot = 2,        // the name starts with no root the install run writes to
    rrShared = 3,             // a key that every Windows shares, or one above it: never deleted
    rrForeignKeys = 4,        // the key holds subkeys the installation did not create: kept
    rrFailed = 5,             // the registry refused the deletion
    rrOtherRegistration = 6,  // a program's uninstall registration: only the run's own step deletes one
    rrNotEmpty = 7,           // a created parent key that still holds values or subkeys
};

struct LoggedKey {
    platform::RootKey Root = platform::RootKey::CurrentUser;
    std::vector<std::string> Names;  // the key path's names from the root down
};

// The log keys that name a key below a known root, with their paths split into names.
std::vector<LoggedKey> LoggedKeysOf(const std::vector<std::string>& logKeys);

// Deletes the key that logKey names, with all its subkeys and values, when every key below
// it was made by the installation: each subkey is one of the logged keys (owned) or lies on
// the way to one.
TRegistryRemoval RemoveLoggedKey(const std::string& logKey, const std::vector<LoggedKey>& owned);

// Deletes the value that a "Values" key names (the key, two backslashes, the value's name).
TRegistryRemoval RemoveLoggedValue(const std::string& valueKey);

// Deletes the key when it holds neither values nor subkeys.
TRegistryRemoval RemoveKeyIfEmpty(const std::string& logKey);

// A short reason for the report ("a key every Windows shares").
std::string RemovalReason(TRegistryRemoval outcome);

}  // namespace tarnwick::uninstall
