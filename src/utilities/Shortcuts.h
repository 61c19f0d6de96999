// TShortcuts: writes the shortcut files (.lnk) of one program on the desktop, in the Start
// menu, in the Quick Launch bar and in a program group (a folder of shortcuts) in the
// Programs menu, directly in the Start menu, on the desktop or in the Quick Launch bar.
// The caller sets the properties for one program and calls CreateShortcuts; the files are
// made by the platform's shell link service (the shell's link object on Windows).
#pragma once

#include <string>
#include <vector>

namespace tarnwick::utilities {

// The Quick Launch folder below the Windows directory.
inline constexpr const char* kQuickLaunchFolder = "\\Application Data\\Microsoft\\Internet Explorer\\Quick Launch\\";

class TShortcuts {
public:
    // Fills FolderList.
    TShortcuts();

    std::string RunProgram;   // full path of the program the shortcut starts
    std::string Folder;       // group folder below the shell folder that holds the group;
                              // may hold backslashes for nested groups; empty: no group
    std::string ProgramName;  // the shortcut file is ProgramName + ".lnk"
    bool Desktop = false;            // a shortcut directly on the desktop
    bool QuickLaunch = false;        // a shortcut in the Quick Launch folder
    bool StartMenu = false;          // a shortcut directly in the Start menu
    bool FolderDesktop = false;      // the group on the desktop (and in the Programs menu)
    bool FolderQuickLaunch = false;  // the group in the Quick Launch folder
    bool FolderStartMenu = false;    // the group directly in the Start menu
    std::vector<std::string> FolderList;  // names found in the Programs menu
    std::string IconFile;     // the icon's file; the icon index is always 0

    // Empties FolderList and lists the Programs menu into it: every name that does not
    // begin with "." and, in upper case, does not contain ".LNK" (the groups, mostly).
    void FillFolderList();

    // Saves one link under every chosen name, in this order:
    //   group: FolderDesktop -> Desktop\Folder and Programs\Folder; FolderStartMenu ->
    //          Start Menu\Folder; FolderQuickLaunch -> Quick Launch\Folder; none of the
    //          three -> Programs\Folder (a group folder is created with its parents); no
    //          group shortcut at all when Folder is empty;
    //   Desktop -> Desktop; StartMenu -> Start Menu; QuickLaunch -> Quick Launch, only
    //   when that folder exists.
    // A shortcut that cannot be written is simply absent; the next one is still tried.
    // Returns the number of files written.
    int CreateShortcuts();

    // The Quick Launch folder of this Windows, ending in "\".
    static std::string QuickLaunchPath();
};

}  // namespace tarnwick::utilities
