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

bool CopyIntoPlace(const std::string& source, const std::string& target, std::string* why, bool* leftAlone) {
    auto& files = platform::Files();
    if (leftAlone) *leftAlone = false;
    const auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    const auto folder = FolderPart(target);
    if (folder.empty() || FileNamePart(target).empty()) return fail("the target names no file in a folder");

    const auto attributes = files.GetAttributes(target);
    const bool exists = attributes != platform::kInvalidAttributes;
    constexpr uint32_t kUntouchable =
        platform::faReadOnly | platform::faHidden | platform::faSysFile | platform::faDirectory;
    if (exists && (attributes & kUntouchable)) {
        if (leftAlone) *leftAlone = true;
        return fail((attributes & platform::faDirectory) ? "a folder of that name exists"
                                                         : "the existing file is read-only, hidden or a system file");
    }

    const auto temporary = FreeName(folder, ".tmp");
    try {
        utilities::CopyFileTo(source, temporary);
    } catch (const Exception& error) {
        files.DeleteFile(temporary);
        return fail(error.what());
    }
    if (!exists) {
        if (files.RenameFile(temporary, target)) return true;
        files.DeleteFile(temporary);
        return fail("the copy could not take the file's name");
    }
    // The old file steps aside first, so that it can come back if the new one cannot take
    // its name (a file in use cannot be renamed).
    const auto aside = FreeName(folder, ".old");
    if (!files.RenameFile(target, aside)) {
        files.DeleteFile(temporary);
        return fail("the existing file is in use");
    }
    if (!files.RenameFile(temporary, target)) {
        files.RenameFile(aside, target);
        files.DeleteFile(temporary);
        return fail("the copy could not take the file's name");
    }
    files.DeleteFile(aside);
    return true;
}

}  // namespace tarnwick::install
