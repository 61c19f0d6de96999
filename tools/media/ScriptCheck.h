// `tarnwick-media check`: reads install.cfg and finstall.cfg as setup reads them and reports
// what setup would pass over, misread or take a default for, each with its file, line and
// the fix. The keys, values and fields it knows come from wizard/ScriptKeys.h, the table
// that the script reader is held to.
//
// The list sections ([Autoexec.bat], [Launch Applications], [Desktop]) are read line by line
// from the file, so that every entry is seen with its line, also one the profile functions
// would pass over.
//
// Errors: unknown sections and keys, values setup does not understand (numbers, colours,
// font styles, display styles, logo positions), plan lines with unknown tokens, missing
// sources or blanks only, [Desktop] entries with other than eight fields, without name or
// program, [INI\Registry] entries that are empty, name an unknown root or lack fields, a
// Count that does not match the entries, [Launch Applications] and [Desktop] entries that
// hold "=", shortcuts, shortcut icons and the launch program that the plan never installs,
// launch-list programs that are not packed, byte order marks. Warnings: writes into places that Windows and other
// programs share (a key every Windows shares, the Windows folders, the drive's root), which
// the uninstall keeps or asks about, paths without path prefix (setup takes a name in the
// installation folder), and entries that work but hardly as meant.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick::media {

struct ScriptFinding {
    std::string File;  // the script's path as given
    int Line = 0;      // 1-based; 0 for the file as a whole
    bool Error = true;
    std::string Message;  // what is wrong, what setup does instead, and the fix

    bool operator==(const ScriptFinding&) const = default;
};

struct ScriptCheckInput {
    std::filesystem::path InstallCfg;
    std::filesystem::path FinstallCfg;
    // The application's folder on the author's machine ("C:\myapp\") and the author paths
    // of every packed file ("C:\myapp\sub\a.exe").
    std::string AuthorDir;
    std::vector<std::string> Packed;
};

// The findings in file and line order.
std::vector<ScriptFinding> CheckScriptFiles(const ScriptCheckInput& input);

// "install.cfg:12: error: ..."
std::string FormatFinding(const ScriptFinding& finding);

// The candidate closest to name (letter case and blanks around ignored) when it is close
// enough to be a misspelling of it; empty otherwise.
std::string NearestName(const std::string& name, const std::vector<std::string>& candidates);

}  // namespace tarnwick::media
