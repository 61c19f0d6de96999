// `tarnwick-setup verify MEDIA_DIR`: the round trip of install media in a fresh temporary
// virtual Windows, for an author's CI. Three runs of this same program on that root, each
// as a process of its own, as Windows would start them:
//
//   1. a silent install from the media on D: (/S, /LOG=, /D= when --dir is given);
//   2. a silent uninstall through the registration's QuietUninstallString, started in the
//      Windows folder;
//   3. the verdict, from listings of the virtual Windows (files with sizes and contents,
//      folders, registry keys and values) taken before, between and after the runs:
//      what the install made (files, folders, shortcuts with their targets, INI and
//      registry values, the registration), what the uninstall left and why (the kept lines
//      of its install log: shared files, files below the Windows folder answered No,
//      folders of the user, ...), and what changed that was there before.
//
// The round trip is clean when everything the install made is gone again, or kept by a rule
// of the uninstall (then listed with its reason), and nothing that was there before changed.
// Nothing outside the temporary folder is touched; it is removed at the end.
#pragma once

#include <string>
#include <vector>

namespace tarnwick::app {

// Runs `verify` with the words after it; the exit status: 0 clean, 1 not clean (or a run
// failed), 2 usage.
int RunVerify(const std::vector<std::string>& words);

// The target of a shortcut file's bytes (its LinkInfo's local base path and common path
// suffix, in the Windows shell link format); empty when it records none.
std::string ShortcutTarget(const std::string& bytes);

}  // namespace tarnwick::app
