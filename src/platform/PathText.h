// Small text operations on Windows paths, as the whole system cuts them: a path's file
// name is what follows its last "\" or ":", its folder what comes before, that separator
// included.
#pragma once

#include <string>

namespace tarnwick {

// The part after the last "\" or ":"; empty for a folder ("C:\dir\") or a drive ("D:").
std::string FileNamePart(const std::string& path);
// The part up to and including the last "\" or ":"; empty when there is neither.
std::string FolderPart(const std::string& path);
// The path with "\" appended when its last character is not one (also for "").
std::string WithTrailingBackslash(const std::string& path);
// The path without one trailing "\".
std::string WithoutTrailingBackslash(const std::string& path);
// Letter case ignored for the ASCII letters, as Windows compares file names.
bool SameFileName(const std::string& a, const std::string& b);
// The ASCII letters in lower case, as the segment reader keeps its folder and file names.
std::string LowerCaseAscii(std::string text);

}  // namespace tarnwick
