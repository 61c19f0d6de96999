/*
 * Creates a folder by first recursing to its parent, so missing ancestors are made top down and
 * each new one is appended to the optional list in that order.
 */
#include "utilities/ForceDirectories.h"

#include "platform/FileSystem.h"
#include "platform/Platform.h"

namespace tarnwick::utilities {

namespace {

bool IsFolder(const std::string& path) {
    const auto attributes = platform::Files().GetAttributes(path);
    return attributes != platform::kInvalidAttributes && (attributes & platform::faDirectory);
}

}  // namespace

bool ForceDirectories(const std::string& Dir, std::vector<std::string>* created) {
    std::string dir = Dir;
    while (dir.size() > 1 && dir.back() == '\\') dir.pop_back();
    if (dir.empty()) return false;
    // A bare drive such as "C:" is never created; it counts only when "C:\" already exists as a
    // folder.
    if (dir.size() == 2 && dir[1] == ':') return IsFolder(dir + "\\");
    if (IsFolder(dir)) return true;
    // The parent first; a path without a parent part cannot be made.
    const size_t slash = dir.rfind('\\');
    if (slash == std::string::npos) return false;
    if (!ForceDirectories(dir.substr(0, slash + 1), created)) return false;
    // A failed create still returns true when the folder exists afterwards anyway, but such a
    // folder is not appended to created.
    if (!platform::Files().CreateDirectory(dir)) return IsFolder(dir);
    if (created) created->push_back(dir + "\\");
    return true;
}

}  // namespace tarnwick::utilities
