#include "platform/Platform.h"

#include <vector>

#include "platform/PathText.h"

namespace tarnwick::platform {

namespace {
std::unique_ptr<Backend>& Slot() {
    static std::unique_ptr<Backend> backend;
    return backend;
}
}  // namespace

Backend& Current() {
    auto& slot = Slot();
    if (!slot) slot = MakeNativeBackend();
    return *slot;
}

std::unique_ptr<Backend> Install(std::unique_ptr<Backend> backend) {
    auto previous = std::move(Slot());
    Slot() = std::move(backend);
    return previous;
}

bool CreateDirectoryPath(const std::string& folder, std::string* failedFolder) {
    auto& files = Files();
    const auto isFolder = [&](const std::string& path) {
        const uint32_t attributes = files.GetAttributes(path);
        return attributes != kInvalidAttributes && (attributes & faDirectory) != 0;
    };
    // The folders to create, deepest first, as prefix lengths of folder.
    std::vector<size_t> missing;
    std::string current = folder;
    while (!current.empty()) {
        if (current.back() == '\\') current.pop_back();
        if (current.size() < 3 || isFolder(current)) break;
        missing.push_back(current.size());
        // The parent: up to the separator before the last name. A folder that ends in a
        // colon ("C:\a\b:") would be its own folder part, so look before that colon.
        current = FolderPart(current.back() == ':' ? current.substr(0, current.size() - 1) : current);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const std::string path = folder.substr(0, *it);
        // Made by someone else meanwhile counts as made.
        if (!files.CreateDirectory(path) && !isFolder(path)) {
            if (failedFolder) *failedFolder = path;
            return false;
        }
    }
    return true;
}

}  // namespace tarnwick::platform

namespace tarnwick::platform {

namespace {
std::function<void*(ShellOwner)>& OwnerLookup() {
    static std::function<void*(ShellOwner)> lookup;
    return lookup;
}
}  // namespace

void SetShellOwnerLookup(std::function<void*(ShellOwner)> lookup) { OwnerLookup() = std::move(lookup); }

void* ShellOwnerWindow(ShellOwner owner) {
    const auto& lookup = OwnerLookup();
    if (owner == ShellOwner::None || !lookup) return nullptr;
    return lookup(owner);
}

}  // namespace tarnwick::platform
