// The process-wide platform backend: the Windows the program runs on. The win32 backend
// forwards to the real Windows API; the host backend is a virtual Windows inside a folder.
// Tests install a fresh backend for their own scope with ScopedBackend.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/System.h"

namespace tarnwick::platform {

class Backend {
public:
    virtual ~Backend() = default;
    virtual FileSystem& Files() = 0;
    virtual Profile& Profiles() = 0;
    virtual Registry& Reg() = 0;
    virtual Shell& ShellServices() = 0;
    virtual System& Sys() = 0;
};

// The backend in use. Before any is installed: the native one (win32 on Windows; on the
// host a virtual Windows in a fresh temporary folder).
Backend& Current();
// Replaces the backend in use and gives back the previous one.
std::unique_ptr<Backend> Install(std::unique_ptr<Backend> backend);

inline FileSystem& Files() { return Current().Files(); }
inline Profile& Profiles() { return Current().Profiles(); }
inline Registry& Reg() { return Current().Reg(); }
inline Shell& ShellServices() { return Current().ShellServices(); }
inline System& Sys() { return Current().Sys(); }

// Creates folder with every missing parent through the file system in use, parents first
// (a trailing "\" is allowed; drive roots and names shorter than "C:\" are taken as there).
// True when every missing folder was made; otherwise failedFolder, when given, receives the
// first one that could not be.
bool CreateDirectoryPath(const std::string& folder, std::string* failedFolder = nullptr);

// Installs a backend for the lifetime of this object, then puts the previous one back.
class ScopedBackend {
public:
    explicit ScopedBackend(std::unique_ptr<Backend> backend) : previous_(Install(std::move(backend))) {}
    ~ScopedBackend() { Install(std::move(previous_)); }
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;

private:
    std::unique_ptr<Backend> previous_;
};

// The native backend of this build.
std::unique_ptr<Backend> MakeNativeBackend();

#ifdef _WIN32
// The command line of this process exactly as Windows keeps it (program name included).
std::string ProcessCommandLine();
#endif

#ifndef _WIN32
// A virtual Windows below root: C:\ is root/c/, the Windows directory C:\WINDOWS, the
// registry the REGEDIT4 file root/registry.reg. The folders are created when missing.
std::unique_ptr<Backend> MakeHostBackend(const std::filesystem::path& root);
// The host folder that a Windows path of the current host backend stands for (tests and
// the Linux front end use it to look at results).
std::filesystem::path HostPathOf(const std::string& windowsPath);
// Host file names are UTF-8, Windows names single bytes of code page 1252 (Windows-1252),
// converted as the host backend maps its paths. WindowsNameOfHost is empty when the code
// page cannot hold a character of the host name (or the name is no valid UTF-8).
std::optional<std::string> WindowsNameOfHost(const std::string& hostName);
std::string HostNameOfWindows(const std::string& windowsName);
// The root folder of the current host backend (its logs lie there: shell.log, restart.log);
// empty when the backend in use is not a host backend.
std::filesystem::path HostRoot();

// Gives drive letter of the current host backend to a host folder, used where it lies (no
// link, no copy); readOnly for media: the drive then refuses every change. False when the
// backend in use is not a host backend, or the letter or folder is not usable.
bool MapHostDrive(char letter, const std::filesystem::path& folder, bool readOnly);

// Names the program that runs in the current host backend, as a Windows path: what
// System::ProgramPath gives (setup.exe on the install media, say). False when the backend in
// use is not a host backend.
bool SetHostProgramPath(const std::string& windowsPath);

// Requests that the current host backend is told to refuse, so that tests reach the
// failure paths of their callers. A refused request is not recorded.
struct HostRefusals {
    bool ExitWindows = false;  // ExitWindowsEx answers false
    bool Privileges = false;   // SetPrivilege answers false
};
// The refusals of the current host backend (a dummy when the backend is not a host one).
HostRefusals& CurrentHostRefusals();
#endif

}  // namespace tarnwick::platform
