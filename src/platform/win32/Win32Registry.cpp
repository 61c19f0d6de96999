/*
 * Implements the platform registry over the ANSI Win32 registry functions. Win32Registry resolves
 * one of five roots and a path with its leading backslashes stripped, then hands each opened key
 * to a Win32RegistryKey, which owns the handle until it is destroyed. Values are read as strings
 * or 32-bit DWORDs: a failed read comes back empty or absent, while a wrong string type or a
 * failed write throws ERegistryException. Deleting a key removes its subkeys depth first before
 * the key itself.
 */
#include "platform/win32/WinApi.h"

#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/win32/Win32Backend.h"

namespace tarnwick::platform::win32 {

namespace {

// A value outside the five named cases falls through to HKEY_CURRENT_USER.
HKEY RootHandle(RootKey root) {
    switch (root) {
        case RootKey::LocalMachine: return HKEY_LOCAL_MACHINE;
        case RootKey::CurrentUser: return HKEY_CURRENT_USER;
        case RootKey::ClassesRoot: return HKEY_CLASSES_ROOT;
        case RootKey::Users: return HKEY_USERS;
        case RootKey::CurrentConfig: return HKEY_CURRENT_CONFIG;
    }
    return HKEY_CURRENT_USER;
}

// The registry functions take key paths without a leading backslash.
std::string Relative(const std::string& path) {
    // Every leading backslash is skipped, not just one: "\\Software\A" gives "Software\A", and a
    // path of only backslashes gives "", which DeleteKey refuses.
    size_t first = 0;
    while (first < path.size() && path[first] == '\\') ++first;
    return path.substr(first);
}

class Win32RegistryKey : public RegistryKey {
public:
    explicit Win32RegistryKey(HKEY key) : key_(key) {}

    std::string ReadString(const std::string& name) override {
        DWORD type = 0;
        DWORD size = 0;
        // The first query asks only for the type and byte size; a missing value and any failed
        // query both read as "", so callers cannot tell them apart.
        if (RegQueryValueExA(key_.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return "";
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            throw ERegistryException(FormatMessage("Invalid data type for '%s'", name));
        // One byte beyond the reported size leaves room for a terminator when the stored string
        // lacks one; size is then reset to the whole buffer for the second query.
        std::string data(size + 1, '\0');
        size = static_cast<DWORD>(data.size());
        if (RegQueryValueExA(key_.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
            ERROR_SUCCESS)
            return "";
        // The returned size may count the stored terminator, so the string is cut at its first
        // zero: stored "ab\0" of size 3 gives "ab".
        data.resize(size);
        const size_t zero = data.find('\0');
        if (zero != std::string::npos) data.resize(zero);
        return data;
    }

    void WriteString(const std::string& name, const std::string& value) override {
        // The size counts the terminating zero, so "abc" is stored as four bytes.
        Set(name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
    }

    void WriteInteger(const std::string& name, uint32_t value) override {
        const DWORD data = value;
        Set(name, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    }

    std::optional<uint32_t> ReadInteger(const std::string& name) override {
        DWORD type = 0;
        DWORD data = 0;
        DWORD size = sizeof data;
        // A failed query, any type other than REG_DWORD, or a size other than four bytes all read
        // as no value; a larger value fails the query itself.
        if (RegQueryValueExA(key_.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD || size != sizeof data)
            return std::nullopt;
        return data;
    }

    bool ValueExists(const std::string& name) override {
        return RegQueryValueExA(key_.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }

    bool DeleteValue(const std::string& name) override {
        const LONG result = RegDeleteValueA(key_.get(), name.c_str());
        // A value that is already gone counts as deleted, so a second delete also returns true.
        return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
    }

    std::vector<std::string> ValueNames() override {
        std::vector<std::string> names;
        char name[16384];
        for (DWORD index = 0;; ++index) {
            DWORD size = sizeof name;
            // Enumeration stops at the first failure of any kind, which includes the normal end of
            // the list and a name too long for the buffer.
            if (RegEnumValueA(key_.get(), index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            names.emplace_back(name, size);
        }
        return names;
    }

private:
    // Any failure throws, including a write to a key that OpenKey could open only for reading.
    void Set(const std::string& name, DWORD type, const BYTE* data, DWORD size) {
        if (RegSetValueExA(key_.get(), name.c_str(), 0, type, data, size) != ERROR_SUCCESS)
            throw ERegistryException(FormatMessage("Failed to set data for '%s'", name));
    }

    UniqueKey key_;
};

class Win32Registry : public Registry {
public:
    // With create, a missing key is made; otherwise a missing key, or any other failure after the
    // read-only retry, returns nullptr rather than throwing.
    std::unique_ptr<RegistryKey> OpenKey(RootKey root, const std::string& path, bool create) override {
        const std::string relative = Relative(path);
        HKEY key = nullptr;
        LONG result;
        if (create) {
            result = RegCreateKeyExA(RootHandle(root), relative.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
        } else {
            result = RegOpenKeyExA(RootHandle(root), relative.c_str(), 0, KEY_READ | KEY_WRITE, &key);
            // A key the user may read but not change still opens; writes to it then fail.
            if (result == ERROR_ACCESS_DENIED)
                result = RegOpenKeyExA(RootHandle(root), relative.c_str(), 0, KEY_READ, &key);
        }
        if (result != ERROR_SUCCESS) return nullptr;
        return std::make_unique<Win32RegistryKey>(key);
    }

    bool DeleteKey(RootKey root, const std::string& path) override {
        const std::string relative = Relative(path);
        // An empty relative path would name the root itself.
        if (relative.empty()) return false;
        return DeleteTree(RootHandle(root), relative);
    }

    bool KeyExists(RootKey root, const std::string& path) override {
        HKEY key = nullptr;
        if (RegOpenKeyExA(RootHandle(root), Relative(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }

    std::vector<std::string> SubKeyNames(RootKey root, const std::string& path) override {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(RootHandle(root), Relative(path).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return {};
        UniqueKey key(opened);
        std::vector<std::string> names;
        char name[256];
        for (DWORD index = 0;; ++index) {
            DWORD size = sizeof name;
            if (RegEnumKeyExA(key.get(), index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            names.emplace_back(name, size);
        }
        return names;
    }

private:
    // Subkeys first, depth first, then the key itself.
    static bool DeleteTree(HKEY parent, const std::string& path) {
        HKEY opened = nullptr;
        const LONG result = RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ | KEY_WRITE, &opened);
        if (result == ERROR_FILE_NOT_FOUND) return true;
        if (result != ERROR_SUCCESS) return false;
        UniqueKey key(opened);
        char name[256];
        for (;;) {
            DWORD size = sizeof name;
            // Index 0 every time: deleting a subkey shifts the others down, so the loop ends once
            // none is left; a failed child delete stops it with the tree partly removed.
            if (RegEnumKeyExA(key.get(), 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            if (!DeleteTree(key.get(), std::string(name, size))) return false;
        }
        // The key's own handle is released, then the key is deleted by name through its parent;
        // this only succeeds now that its subkeys are gone.
        key.reset();
        return RegDeleteKeyA(parent, path.c_str()) == ERROR_SUCCESS;
    }
};

}  // namespace

std::unique_ptr<Registry> MakeRegistry() { return std::make_unique<Win32Registry>(); }

}  // namespace tarnwick::platform::win32
