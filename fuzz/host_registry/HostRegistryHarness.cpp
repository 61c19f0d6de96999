/*
 * Writes the fuzz bytes over the host backend's registry.reg, walks the keys of three roots
 * reading three value names on each, then writes one string value and reads it back. A listed key
 * that KeyExists denies, or a value read back different, calls std::abort.
 */
#include "HostRegistryHarness.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Platform.h"

namespace tarnwick::fuzz {

namespace {

using platform::RootKey;

constexpr size_t kMostKeys = 200;

void Walk(RootKey root, const std::string& path, int depth, size_t& keys) {
    // One counter serves all three roots, so at most 200 keys are walked in total; depth 0 lists
    // the root's children, so keys down to nine levels are visited.
    if (depth > 8 || keys >= kMostKeys) return;
    for (const auto& name : platform::Reg().SubKeyNames(root, path)) {
        if (++keys >= kMostKeys) return;
        const std::string child = path.empty() ? name : path + "\\" + name;
        if (!platform::Reg().KeyExists(root, child)) std::abort();  // a listed key is there
        if (auto key = platform::Reg().OpenKey(root, child, false)) {
            for (const char* value : {"", "Name", "Count"}) {
                try {
                    (void)key->ReadString(value);
                } catch (const ERegistryException&) {
                }
                (void)key->ReadInteger(value);
                (void)key->ValueExists(value);
            }
        }
        Walk(root, child, depth + 1, keys);
    }
}

}  // namespace

HostRegistryRunResult RunHostRegistryInput(const uint8_t* data, size_t size, const std::filesystem::path& root) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // walk.
    std::ofstream(root / "registry.reg", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    HostRegistryRunResult result;
    for (const RootKey rootKey : {RootKey::LocalMachine, RootKey::CurrentUser, RootKey::ClassesRoot})
        Walk(rootKey, "", 0, result.keys);

    // A write goes into whatever the file held, and reads back.
    const std::string path = "Software\\Fuzz\\Check";
    auto key = platform::Reg().OpenKey(RootKey::CurrentUser, path, true);
    if (!key) return result;  // the file cannot be written back (a folder of that name, say)
    const std::string value = "a \"quoted\" \\ value\twith a tab";
    try {
        key->WriteString("Fuzz Value", value);
    } catch (const ERegistryException&) {
        return result;
    }
    // Releases the writing handle so the check goes through a fresh OpenKey.
    key.reset();
    auto again = platform::Reg().OpenKey(RootKey::CurrentUser, path, false);
    if (!again || again->ReadString("Fuzz Value") != value) std::abort();
    return result;
}

}  // namespace tarnwick::fuzz
