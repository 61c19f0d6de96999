// The install plan: each line of finstall.cfg names a destination folder by a chain of
// folder tokens, then the author's full path of a packed file. BuildInstallPlan turns the
// lines into SourcePaths (the expanded copy inside WorkDir) and TargetPaths (where it
// goes). The path prefixes of install.cfg values ("<InstallDir>\...") resolve through
// ResolvePrefixedPath.
//
// Plan line: field { sep field } sep source      sep: a tab or a comma; tabs are taken
//                                                first, then commas.
//   field   a base token below (sets the folder) or any other text (a subfolder of the
//           folder so far; the empty field adds a lone "\")
//   source  "C:\path\file" (a file) or "C:\path\" (a folder to create)
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace tarnwick::startup {

// The folders that the base tokens and path prefixes stand for.
enum class BaseFolder {
    bfInstallDir = 1,    // the installation directory (Main_Dir)
    bfProgramFiles,      // WindowsDrive + "Program Files\"
    bfWindows,           // Windows directory + "\"
    bfSystem,            // Windows directory + "\System\"
    bfSystem32,          // Windows directory + "\System32\"
    bfFonts,             // Windows directory + "\Fonts\"
    bfRoot,              // WindowsDrive
};

struct FolderToken {
    const char* Token;
    BaseFolder Folder;
};

// Base tokens of a plan line, compared exactly (letter case counts).
inline constexpr std::array<FolderToken, 7> FolderTokens{{
    {"Installation Directory", BaseFolder::bfInstallDir},
    {"Program Files", BaseFolder::bfProgramFiles},
    {"Windows", BaseFolder::bfWindows},
    {"System", BaseFolder::bfSystem},
    {"System32", BaseFolder::bfSystem32},
    {"Fonts", BaseFolder::bfFonts},
    {"Root", BaseFolder::bfRoot},
}};

// Path prefixes of install.cfg values, in the order they are tried. "<Windows>\" comes
// before the three longer prefixes that begin with it, so those never match; their paths
// resolve through "<Windows>\" to the same file.
inline constexpr std::array<FolderToken, 7> PathPrefixes{{
    {"<InstallDir>\\", BaseFolder::bfInstallDir},
    {"<ProgramFiles>\\", BaseFolder::bfProgramFiles},
    {"<Windows>\\", BaseFolder::bfWindows},
    {"<Windows>\\System\\", BaseFolder::bfSystem},
    {"<Windows>\\System32\\", BaseFolder::bfSystem32},
    {"<Windows>\\Fonts", BaseFolder::bfFonts},
    {"<Root>\\", BaseFolder::bfRoot},
}};

// An author's path without its drive, as it lies below WorkDir: "C:\dir\file" and
// "\dir\file" give "dir\file"; a path without drive ("dir\file") stays whole.
std::string PathBelowDrive(const std::string& path);

// The root of the Windows directory's drive: its first three characters, such as "C:\".
std::string WindowsDrive();

// The folder a base token stands for, ending in "\" (the installation directory as given).
std::string BaseFolderPath(BaseFolder folder, const std::string& installDir);

// Rebuilds SourcePaths and TargetPaths from InstallFiles, WorkDir and Main_Dir; first makes
// Main_Dir end with "\". Both lists get one entry per non-empty line, in line order, so
// that entry i of each belongs to the same line; empty lines are passed over.
void BuildInstallPlan();

// The real path of an install.cfg value: each prefix of PathPrefixes, in order, that the
// (shortened) value begins with is cut off and its folder put in front. A value without
// prefix is a name in the installation directory (README.TXT gives Main_Dir\README.TXT),
// unless it is a full path already (C:\..., \\server\...), which stays as it is. The empty
// value gives the installation directory itself (Main_Dir unchanged).
std::string ResolvePrefixedPath(const std::string& path);

// True when path equals an entry of TargetPaths after position index.
bool IsTargetRepeated(std::ptrdiff_t index, const std::string& path);

}  // namespace tarnwick::startup
