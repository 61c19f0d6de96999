// The uninstall log fuzz harness: arbitrary bytes as uninstaller.cfg in the directory of
// an installation on a fresh virtual Windows of its own. The log's reader reads the title
// and the three lists, then the uninstall run (removeClick) decides on each item, answering
// every question with Yes. Nothing outside that virtual Windows is touched: it lies in a
// folder of its own below the temporary folder, beside a sentinel file that must survive.
// Shared by the fuzz target and the replay test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnwick::fuzz {

struct UninstallLogRunResult {
    std::string title;       // "Title" of [Name]
    size_t files = 0;        // keys of [Files]
    size_t folders = 0;      // keys of [Folder]
    size_t registryKeys = 0; // keys of [Registry]
    bool passesRan = false;  // the run found files to take away
};

// Aborts when the run took away a folder an uninstall must never take (the drive, the
// Windows folders, Program Files, the shell folders) or touched the sentinel.
UninstallLogRunResult RunUninstallLogInput(const uint8_t* data, size_t size);

}  // namespace tarnwick::fuzz
