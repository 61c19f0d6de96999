// Creating a folder with every missing parent.
#pragma once

#include <string>
#include <vector>

namespace tarnwick::utilities {

// Creates Dir (a full Windows path, with or without final backslash) and every missing
// parent. True when the folder exists afterwards. When created is given, each folder this
// call made is appended to it, parents first, each ending in "\".
bool ForceDirectories(const std::string& Dir, std::vector<std::string>* created = nullptr);

}  // namespace tarnwick::utilities
