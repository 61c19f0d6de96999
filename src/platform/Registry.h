// The Windows registry: keys below one of the root keys, string values.
// Key paths have backslashes between names; a leading backslash means "from the root".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::platform {

enum class RootKey { LocalMachine = 1, CurrentUser = 2, ClassesRoot = 3, Users = 4, CurrentConfig = 5 };

// An open key. Destruction closes it.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    // A missing value gives "". A value of another type than REG_SZ or REG_EXPAND_SZ throws
    // ERegistryException "Invalid data type for '<name>'". The empty name is the key's
    // default value.
    virtual std::string ReadString(const std::string& name) = 0;
    // REG_SZ with its terminating zero; a refused write (the key was deleted meanwhile, say)
    // throws ERegistryException "Failed to set data for '<name>'".
    virtual void WriteString(const std::string& name, const std::string& value) = 0;
    // REG_DWORD (the uninstall registration's sizes and flags).
    virtual void WriteInteger(const std::string& name, uint32_t value) = 0;
    // A REG_DWORD value; std::nullopt when the value is missing or of another type.
    virtual std::optional<uint32_t> ReadInteger(const std::string& name) = 0;
    virtual bool ValueExists(const std::string& name) = 0;
    // Removes one value; true when it is gone (also when it was not there).
    virtual bool DeleteValue(const std::string& name) = 0;
    // The names of the key's values, in no promised order ("" for the default value).
    virtual std::vector<std::string> ValueNames() = 0;
};

class Registry {
public:
    virtual ~Registry() = default;
    // nullptr when the key is missing (create false) or cannot be created (create true);
    // create makes every missing parent. Key names longer than 255 characters fail.
    virtual std::unique_ptr<RegistryKey> OpenKey(RootKey root, const std::string& path, bool create) = 0;
    // The key with all its subkeys and values, deepest first. A missing key is not an error
    // (true); false when something could not be deleted.
    virtual bool DeleteKey(RootKey root, const std::string& path) = 0;
    virtual bool KeyExists(RootKey root, const std::string& path) = 0;
    // The names of the key's direct subkeys, in no promised order; empty when the key is
    // missing or has none.
    virtual std::vector<std::string> SubKeyNames(RootKey root, const std::string& path) = 0;
};

}  // namespace tarnwick::platform
