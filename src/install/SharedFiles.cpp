/*
 * Decides which installed files are counted as shared, and raises and lowers their counts. The
 * counts are values in HKEY_LOCAL_MACHINE's SharedDLLs key. SharedLocations is built once from the
 * system folders and the Common Files folder, and it keeps each folder's answer. The two count
 * functions open the key anew on each call.
 */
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

// Uses CommonFilesDir under CurrentVersion with its environment variables expanded. When that
// value is empty, unreadable or of another type, it falls back to Program Files\Common Files on
// the Windows drive.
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
    : commonFiles_(PathForms(commonFiles)) {
    for (const auto& folder : systemFolders) systemFolders_.push_back(PathForms(folder));
}

// A file with no folder part is never counted. The cache is keyed by the folder in lower case, so
// folder names differing only in letter case share one entry.
bool SharedLocations::Counts(const std::string& file) const {
    const auto folder = FolderPart(file);
    if (folder.empty()) return false;
    const auto key = LowerCaseAscii(folder);
    if (const auto known = byFolder_.find(key); known != byFolder_.end()) return known->second;
    const auto forms = PathForms(folder);
    const bool counts = !forms.empty() &&
                        (std::any_of(systemFolders_.begin(), systemFolders_.end(),
                                     [&](const std::vector<std::string>& system) { return SameForms(forms, system); }) ||
                         SameForms(forms, commonFiles_) || FormsWithin(forms, commonFiles_));
    byFolder_[key] = counts;
    return counts;
}

uint32_t RaiseSharedCount(const std::string& file, bool existedBefore) {
    auto key = CountsKey(true);
    if (!key) return 0;
    // A missing value starts at 1 for a file that was already there and at 0 otherwise. After the
    // raise, a new file therefore has 1 and an uncounted existing file has 2. The count stops at
    // 0xFFFFFFFF, and 0 means the key could not be opened.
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
    // A count of 0 or 1 removes the value and gives 0. A count of 3 is written back as 2.
    if (*count <= 1) {
        key->DeleteValue(file);
        return 0u;
    }
    key->WriteInteger(file, *count - 1);
    return *count - 1;
}

}  // namespace tarnwick::install
