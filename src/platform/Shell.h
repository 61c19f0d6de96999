// The Windows shell: shortcut files, opening documents, the system image list, and
// starting programs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tarnwick::platform {

// Show commands (the values of the Windows SW_ constants).
inline constexpr int kSwHide = 0;
inline constexpr int kSwShowNormal = 1;
inline constexpr int kSwShowMinimized = 2;
inline constexpr int kSwShowMaximized = 3;
inline constexpr int kSwShow = 5;

// The window that a shell call names as its owner (the parent of the shell's own boxes).
enum class ShellOwner { None, Desktop, MainWindow };

// The platform knows no windows: the window toolkit installs a lookup that answers the
// native handle (HWND) of each owner. Without one, and for None, the owner is nullptr.
void SetShellOwnerLookup(std::function<void*(ShellOwner)> lookup);
void* ShellOwnerWindow(ShellOwner owner);

// What a shortcut file records. No arguments, description, hot key or show command.
struct ShellLink {
    std::string Target;
    std::string WorkingDirectory;
    std::string IconFile;
    int IconIndex = 0;
};

class Shell {
public:
    virtual ~Shell() = default;
    // Writes (replaces) a .lnk file; false when it cannot be written (the folder must exist;
    // a read-only, hidden or system file is not replaced). The target is kept as a full
    // path; an icon index without an icon file is not kept.
    virtual bool SaveShellLink(const std::string& linkPath, const ShellLink& link) = 0;
    // Index of the path's small icon in the system image list; -1 when the shell knows nothing
    // (the host backend: -1 for a missing path, small fixed numbers otherwise).
    virtual int SysIconIndex(const std::string& path) = 0;
    // ShellExecute: verb empty for the default verb. Result above 32 on success, 31
    // (SE_ERR_NOASSOC) for a document of a type without a program, 2 for a missing file.
    // The host backend starts nothing: it records the request and answers as Windows would
    // (a name without extension is tried as a program, ".exe" first).
    // The owner window is found through ShellOwnerWindow.
    virtual intptr_t ShellExecute(const std::string& verb, const std::string& file, const std::string& params,
                                  const std::string& directory, int showCommand,
                                  ShellOwner owner = ShellOwner::None) = 0;
    // CreateProcess with a new console, waiting without limit when wait is set.
    // False when the process cannot be started. An unquoted program path with blanks is
    // tried up to each blank in turn ("C:\Program Files\App\app.exe -x"). The host backend
    // records the request and succeeds when the program exists (as given, or as a bare name
    // in the current directory or the system folders, ".exe" added to a name without one).
    virtual bool RunProcess(const std::string& commandLine, uint16_t showWindow, bool wait) = 0;
};

}  // namespace tarnwick::platform
