#include "install/SharedFiles.h"

#include <algorithm>
#include <exception>

#include "install/InstallRun.h"
#include "install/ProtectedFolders.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/InstallPlan.h"

namespace tarnwick::install {

namespace {

constexpr const char* kCurrentVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion";

std::string CommonFilesFolder() {
    try {
        if (auto key = platform::Reg().OpenKey(platform::RootKey::LocalMachine, kCurrentVersionKey, false)) {
            const auto folder = platform::Sys().ExpandEnvironment(key->ReadString("CommonFilesDir"));
            if (!folder.empty()) return WithTrailingBackslash(folder);
        }
    } catch (const std::exception&) {
        // A value of another type names no folder.
    }
    return startup::WindowsDrive() + "Program Files\\Common Files\\";
}

std::unique_ptr<platform::RegistryKey> CountsKey(bool create) {
    return platform::Reg().OpenKey(platform::RootKey::LocalMachine, kSharedDllsKey, create);
}

}  // namespace

SharedLocations SharedLocations::OfThisMachine() { return SharedLocations(SystemFolders(), CommonFilesFolder()); }

SharedLocations::SharedLocations(std::vector<std::string> systemFolders, std::string commonFiles)
    : systemFolders_(std::move(systemFolders)), commonFiles_(std::move(commonFiles)) {}

bool SharedLocations::Counts(const std::string& file) const {
    const auto folder = FolderPart(NormalPath(file));
    if (folder.empty()) return false;
    if (std::any_of(systemFolders_.begin(), systemFolders_.end(),
                    [&](const std::string& system) { return SameFolder(folder, system); }))
        return true;
    return PathWithin(file, commonFiles_);
}

uint32_t RaiseSharedCount(const std::string& file, bool existedBefore) {
    auto key = CountsKey(true);
    if (!key) return 0;
    uint32_t count = key->ReadInteger(file).value_or(existedBefore ? 1u : 0u);
    if (count < 0xFFFFFFFFu) ++count;
    key->WriteInteger(file, count);
    return count;
}

std::optional<uint32_t> LowerSharedCount(const std::string& file) {
    auto key = CountsKey(false);
    if (!key) return std::nullopt;
    const auto count = key->ReadInteger(file);
    if (!count) return std::nullopt;
    if (*count <= 1) {
        key->DeleteValue(file);
        return 0u;
    }
    key->WriteInteger(file, *count - 1);
    return *count - 1;
}

}  // namespace tarnwick::install
