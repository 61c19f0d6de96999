// What a fresh virtual Windows holds: the folders below C:\ and the Windows directory, and
// the shell folders that the registry names. One table serves the file system, which makes
// the folders, and the registry, which points at them.
#pragma once

namespace tarnwick::platform::host {

inline constexpr const char* kWindowsDirectory = "C:\\WINDOWS";
inline constexpr const char* kProgramFilesDir = "C:\\Program Files";
inline constexpr const char* kCommonFilesDir = "C:\\Program Files\\Common Files";

// A shell folder: its value name under HKEY_CURRENT_USER\...\Explorer\Shell Folders and
// its folder below the Windows directory (as on a fresh Windows 9x).
struct ShellFolder {
    const char* ValueName;
    const char* Below;
};

inline constexpr ShellFolder kShellFolders[] = {
    {"Desktop", "Desktop"},
    {"Start Menu", "Start Menu"},
    {"Programs", "Start Menu\\Programs"},
    {"Startup", "Start Menu\\Programs\\StartUp"},
    {"Fonts", "Fonts"},
    {"AppData", "Application Data"},
    {"Favorites", "Favorites"},
    {"Recent", "Recent"},
    {"SendTo", "SendTo"},
    {"Templates", "ShellNew"},
    {"NetHood", "NetHood"},
    {"PrintHood", "PrintHood"},
    {"Cookies", "Cookies"},
    {"History", "History"},
    {"Cache", "Temporary Internet Files"},
};

// Folders below the Windows directory that are no shell folders of the table, parents
// before their children.
inline constexpr const char* kWindowsFolders[] = {
    "Temp", "System", "System32", "Application Data\\Microsoft", "Application Data\\Microsoft\\Internet Explorer",
    "Application Data\\Microsoft\\Internet Explorer\\Quick Launch"};

}  // namespace tarnwick::platform::host
