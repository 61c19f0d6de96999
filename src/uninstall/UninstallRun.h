// The uninstall run: the handler of the uninstaller page's start button. It reads the
// installation's log and takes away what it lists, in four passes (installed files, the
// folders that held them, shortcut folders and created folders, registry keys), then the
// uninstall registration and what is left of the installation directory, and closes the
// wizard. It reports to the page through UninstallPage and asks there before it deletes a
// file that Windows may use.
#pragma once

#include <string>
#include <vector>

#include "uninstall/UninstallPage.h"
#include "uninstall/UninstallStart.h"

namespace tarnwick::uninstall {

// Status texts (the item follows the first three).
inline constexpr const char* kStatusDeleting = "Deleteing ";
inline constexpr const char* kStatusSkipping = "Skipping ";
inline constexpr const char* kStatusRemoving = "Removing ";
inline constexpr const char* kStatusNoLog = "Unable to Find uninstall.cfg!!";
// The question before a file below the Windows directory is deleted: these lines, with
// the file between them, separated by carriage returns.
inline constexpr const char* kConfirmLine1 = "File Possible used by Windows.";
inline constexpr const char* kConfirmLine3 = "Delete Anyway?";
// The start button's caption and the banner's second line at the end of the run.
inline constexpr const char* kRemoveCaptionDone = "Close";
inline constexpr const char* kRunDoneBannerLine2 = "All Files,Folders and Icons Removed";

// Something the run left in place on purpose, and why ("a folder of Windows or of the user",
// "still used by 1 other installation(s)", ...). Damaged: the log key could not have come
// from an install run.
struct KeptItem {
    std::string Item;
    std::string Why;
    bool Damaged = false;

    bool operator==(const KeptItem&) const = default;
};

// What the run did, for the caller and for tests; the page has shown it as it went.
struct UninstallResult {
    // The "Files" list held keys, so the four passes ran.
    bool PassesRan = false;
    // ProgressBar2's maximum: two steps per "Files" key, one in each of the first two
    // passes, so that the bar fills exactly.
    int ProgressMaximum = 0;
    // What the rules left alone, in the order the run met it.
    std::vector<KeptItem> Kept;
    bool RegistrationDeleted = false;
    // The installation directory (which the installation created) was removed.
    bool TreeRemoved = false;
    // The installation directory is a folder of Windows or of the user (or holds one):
    // nothing in it was touched, its registration stays, and no self-removal script may run.
    bool InstallDirSpared = false;

    // Kept items as "item: why" lines.
    std::vector<std::string> KeptLines() const;
};

// The text of the confirmation box for file key.
std::string ConfirmDeleteText(const std::string& key);

// Runs the uninstall of target and closes the wizard at its end; it always reaches its
// end (every failed deletion or removal is passed over).
UninstallResult removeClick(UninstallPage& page, const UninstallTarget& target);

}  // namespace tarnwick::uninstall
