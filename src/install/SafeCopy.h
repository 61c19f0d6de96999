// Installing one file without ever leaving a half-written one in place of a working one.
#pragma once

#include <string>

namespace tarnwick::install {

// Copies source to target through a temporary file beside the target, which takes the
// target's name only when the copy is complete. An existing target that is read-only,
// hidden, a system file or a folder is left alone (as a plain copy over it would be
// refused). On any failure the target is as it was and no temporary file is left.
// True when target now holds the copy. On failure, why (when given) says what stopped it,
// and leftAlone (when given) tells whether it was an existing target kept by the rule
// above rather than a copy that failed.
bool CopyIntoPlace(const std::string& source, const std::string& target, std::string* why = nullptr,
                   bool* leftAlone = nullptr);

// The same result as CopyIntoPlace for a source that is not needed afterwards: the source is
// renamed into place (no data is copied on one volume), then given what a copy would have
// (the default attributes and the time it was put in place). An existing target follows the
// same rules. When the rename fails (a target folder on another volume that refuses it),
// the file is copied instead and the source stays. On success the source is gone.
bool MoveIntoPlace(const std::string& source, const std::string& target, std::string* why = nullptr,
                   bool* leftAlone = nullptr);

}  // namespace tarnwick::install
