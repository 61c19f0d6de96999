#include "install/SafeCopy.h"

#include <functional>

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

// The local time now as a DOS date-time (2-second steps).
int32_t DosTimeNow() {
    const auto now = platform::Sys().Now();
    const uint32_t date = static_cast<uint32_t>(((now.Year - 1980) << 9) | (now.Month << 5) | now.Day);
    const uint32_t time = static_cast<uint32_t>((now.Hour << 11) | (now.Minute << 5) | (now.Second / 2));
    return static_cast<int32_t>((date << 16) | time);
}

// What a file made anew by a copy has: the archive attribute only, and the time now.
bool LikeANewCopy(const std::string& target) {
    return platform::Files().SetAttributesAndDosTime(target, platform::faArchive, DosTimeNow());
}

// The checks shared by the copy and the move: false (with why) when target is no file in a
// folder or an existing target must be left alone.
bool MayReplace(const std::string& target, bool& exists, const std::function<bool(const std::string&)>& fail,
                bool* leftAlone) {
    auto& files = platform::Files();
    if (FolderPart(target).empty() || FileNamePart(target).empty()) return fail("the target names no file in a folder");
    const auto attributes = files.GetAttributes(target);
    exists = attributes != platform::kInvalidAttributes;
    constexpr uint32_t kUntouchable =
        platform::faReadOnly | platform::faHidden | platform::faSysFile | platform::faDirectory;
    if (exists && (attributes & kUntouchable)) {
        if (leftAlone) *leftAlone = true;
        return fail((attributes & platform::faDirectory) ? "a folder of that name exists"
                                                         : "the existing file is read-only, hidden or a system file");
    }
    return true;
}

// Puts the file prepared at temporary in place of target. An existing target steps aside
// first, so that it can come back if the new one cannot take its name (a file in use cannot
// be renamed). On failure the target is as it was; temporary is left to the caller.
bool TakeName(const std::string& temporary, const std::string& target, bool exists,
              const std::function<bool(const std::string&)>& fail) {
    auto& files = platform::Files();
    if (!exists) return files.RenameFile(temporary, target) || fail("the file could not take its name");
    const auto aside = FreeName(FolderPart(target), ".old");
    if (!files.RenameFile(target, aside)) return fail("the existing file is in use");
    if (!files.RenameFile(temporary, target)) {
        files.RenameFile(aside, target);
        return fail("the file could not take its name");
    }
    files.DeleteFile(aside);
    return true;
}

// What a failed call returns: false, with the reason where the caller asked for one.
std::function<bool(const std::string&)> Failing(std::string* why) {
    return [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
}

}  // namespace

bool MoveIntoPlace(const std::string& source, const std::string& target, std::string* why, bool* leftAlone) {
    if (leftAlone) *leftAlone = false;
    const auto fail = Failing(why);
    if (FolderPart(target).empty() || FileNamePart(target).empty()) return fail("the target names no file in a folder");
    // Most targets are new. A rename never replaces a file, so it is tried first, without a
    // look at the target (one less look-up per file), and stamps the file as a new copy on
    // the way; a target that is there gets the checks and steps aside as for a copy.
    bool stamped = false;
    if (!platform::Files().RenameAndStamp(source, target, platform::faArchive, DosTimeNow(), stamped)) {
        bool exists = false;
        if (!MayReplace(target, exists, fail, leftAlone)) return false;
        // A rename that fails leaves the source where it was: the copy takes over.
        if (!TakeName(source, target, exists, fail)) return CopyIntoPlace(source, target, why, leftAlone);
    }
    if (!stamped && !LikeANewCopy(target)) return fail("the moved file could not be given its attributes and date");
    return true;
}

bool CopyIntoPlace(const std::string& source, const std::string& target, std::string* why, bool* leftAlone) {
    auto& files = platform::Files();
    if (leftAlone) *leftAlone = false;
    const auto fail = Failing(why);
    bool exists = false;
    if (!MayReplace(target, exists, fail, leftAlone)) return false;
    const auto temporary = FreeName(FolderPart(target), ".tmp");
    try {
        utilities::CopyFileTo(source, temporary);
    } catch (const Exception& error) {
        files.DeleteFile(temporary);
        return fail(error.what());
    }
    if (TakeName(temporary, target, exists, fail)) return true;
    files.DeleteFile(temporary);
    return false;
}

}  // namespace tarnwick::install
