// `tarnwick-media build`: install media from an application folder and its two scripts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Signing.h"
#include "compress/Compress.h"

namespace tarnwick::media {

struct BuildOptions {
    std::filesystem::path AppDir;
    std::filesystem::path OutDir;
    std::filesystem::path InstallCfg;   // default AppDir/install.cfg
    std::filesystem::path FinstallCfg;  // default AppDir/finstall.cfg
    std::filesystem::path Setup;        // setup.exe to put on the media; empty: none found
    SignOptions Sign;                   // signs setup.exe when enabled
    std::string AuthorDir;              // the application's folder on the author's machine, "C:\myapp\"
    compress::TCompressionMethod Method = compress::coLZH5;
    int32_t SegSize = 1440000;
};

// One file of the application: its entry name (relative, backslashes) and host path.
struct AppFile {
    std::string Name;
    std::filesystem::path Host;
    uintmax_t Size = 0;
};

// Every file below the folder, empty files first (the reader stops at the archive's total
// size, so an empty entry after the last non-empty one would never be expanded), then by
// name; top-level names in skip are left out.
std::vector<AppFile> CollectAppFiles(const std::filesystem::path& appDir, const std::vector<std::string>& skip);

// Builds the media; throws with a one-line message on failure. The scripts are the caller's
// to check first (ScriptCheck.h: byte order marks, blank plan lines, names not packed).
void BuildMedia(const BuildOptions& options);

}  // namespace tarnwick::media
