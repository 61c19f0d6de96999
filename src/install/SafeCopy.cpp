#include "install/SafeCopy.h"

#include "platform/Exceptions.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::install {

namespace {

// A name in folder that no file holds yet.
std::string FreeName(const std::string& folder, const char* extension) {
    auto& files = platform::Files();
    for (int n = 0;; ++n) {
        const auto name = folder + "~twk" + std::to_string(n) + extension;
        if (files.GetAttributes(name) == platform::kInvalidAttributes) return name;
    }
}

}  // namespace

bool CopyIntoPlace(const std::string& source, const std::string& target) {
    auto& files = platform::Files();
    const auto folder = FolderPart(target);
    if (folder.empty() || FileNamePart(target).empty()) return false;

    const auto attributes = files.GetAttributes(target);
    const bool exists = attributes != platform::kInvalidAttributes;
    constexpr uint32_t kUntouchable =
        platform::faReadOnly | platform::faHidden | platform::faSysFile | platform::faDirectory;
    if (exists && (attributes & kUntouchable)) return false;

    const auto temporary = FreeName(folder, ".tmp");
    try {
        utilities::CopyFileTo(source, temporary);
    } catch (const Exception&) {
        files.DeleteFile(temporary);
        return false;
    }
    if (!exists) {
        if (files.RenameFile(temporary, target)) return true;
        files.DeleteFile(temporary);
        return false;
    }
    // The old file steps aside first, so that it can come back if the new one cannot take
    // its name (a file in use cannot be renamed).
    const auto aside = FreeName(folder, ".old");
    if (!files.RenameFile(target, aside)) {
        files.DeleteFile(temporary);
        return false;
    }
    if (!files.RenameFile(temporary, target)) {
        files.RenameFile(aside, target);
        files.DeleteFile(temporary);
        return false;
    }
    files.DeleteFile(aside);
    return true;
}

}  // namespace tarnwick::install
