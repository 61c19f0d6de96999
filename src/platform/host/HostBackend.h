// The virtual Windows of the host backend: every service works below one root folder.
//
//   <root>/c/            drive C: (any other drive letter: <root>/<letter>/ when present)
//   <root>/c/WINDOWS/    the Windows directory, with Temp, System, System32 and the shell
//                        folders of a fresh Windows 9x (Layout.h: Desktop, Start Menu and its
//                        Programs and StartUp, Fonts, Application Data with the Quick Launch
//                        folder, ...); C:\Program Files with Common Files beside it
//   <root>/registry.reg  the registry, a REGEDIT4 text file, seeded when new with the keys
//                        that name those folders
//   <root>/shell.log     what was handed to ShellExecute and CreateProcess (never run)
//   <root>/restart.log   the ExitWindowsEx requests (never carried out)
#pragma once

#include <filesystem>
#include <memory>

#include "platform/Platform.h"
#include "platform/host/HostFileSystem.h"

namespace tarnwick::platform::host {

class HostBackend : public Backend {
public:
    // removeRootAtEnd: the root is a throw-away folder that goes with the backend.
    HostBackend(stdfs::path root, bool removeRootAtEnd);
    ~HostBackend() override;

    FileSystem& Files() override { return *files_; }
    Profile& Profiles() override { return *profile_; }
    Registry& Reg() override { return *registry_; }
    Shell& ShellServices() override { return *shell_; }
    System& Sys() override { return *system_; }

    HostFileSystem& HostFiles() { return *files_; }
    const stdfs::path& Root() const { return root_; }
    HostRefusals& Refusals() { return refusals_; }
    // The Windows path that System::ProgramPath gives (empty: not known).
    std::string& ProgramPath() { return programPath_; }

private:
    stdfs::path root_;
    bool removeRootAtEnd_;
    HostRefusals refusals_;
    std::string programPath_;
    std::unique_ptr<HostFileSystem> files_;
    std::unique_ptr<Profile> profile_;
    std::unique_ptr<Registry> registry_;
    std::unique_ptr<Shell> shell_;
    std::unique_ptr<System> system_;
};

std::unique_ptr<Profile> MakeHostProfile(HostFileSystem& files);
std::unique_ptr<Registry> MakeHostRegistry(const stdfs::path& file);
std::unique_ptr<Shell> MakeHostShell(HostFileSystem& files, const stdfs::path& log);
std::unique_ptr<System> MakeHostSystem(const stdfs::path& restartLog, const HostRefusals& refusals,
                                       const std::string& programPath);

// Appends one line to a log file of the root; false when it cannot be written.
bool AppendLogLine(const stdfs::path& file, const std::string& line);

}  // namespace tarnwick::platform::host
