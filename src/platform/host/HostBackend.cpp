/*
 * Builds the host backend, a virtual Windows inside a host folder, together with the free
 * functions that reach it. The constructor makes the root folder and then the file system first,
 * because the profile and shell services are built on it; the registry and the shell and restart
 * logs are files under the root. Each free function finds the host backend by a dynamic_cast of
 * the backend in use and gives an empty or false answer when another backend is installed.
 */
#include "platform/host/HostBackend.h"

#include <stdlib.h>

#include <fstream>
#include <string>

namespace tarnwick::platform {

namespace host {

HostBackend::HostBackend(stdfs::path root, bool removeRootAtEnd)
    : root_(std::move(root)), removeRootAtEnd_(removeRootAtEnd) {
    std::error_code error;
    // Creating the root is best effort, and the error code is not looked at.
    stdfs::create_directories(root_, error);
    files_ = std::make_unique<HostFileSystem>(root_);
    profile_ = MakeHostProfile(*files_);
    registry_ = MakeHostRegistry(root_ / "registry.reg");
    shell_ = MakeHostShell(*files_, root_ / "shell.log");
    system_ = MakeHostSystem(root_ / "restart.log", refusals_, programPath_);
}

HostBackend::~HostBackend() {
    // Only the temporary root made by MakeNativeBackend is deleted; a root given to
    // MakeHostBackend stays.
    if (!removeRootAtEnd_) return;
    std::error_code error;
    stdfs::remove_all(root_, error);
}

bool AppendLogLine(const stdfs::path& file, const std::string& line) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << line << '\n';
    // False when the file could not be opened or the write failed, since the stream is then in a
    // failed state.
    return static_cast<bool>(out.flush());
}

}  // namespace host

std::unique_ptr<Backend> MakeHostBackend(const std::filesystem::path& root) {
    return std::make_unique<host::HostBackend>(root, false);
}

std::unique_ptr<Backend> MakeNativeBackend() {
    std::error_code error;
    auto base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "tarnwick-XXXXXX").string();
    // When no fresh folder can be made, a fixed folder under the temporary base is used and kept,
    // so it may hold what earlier runs left there.
    if (!mkdtemp(pattern.data())) return std::make_unique<host::HostBackend>(base / "tarnwick-root", false);
    return std::make_unique<host::HostBackend>(pattern, true);
}

std::filesystem::path HostPathOf(const std::string& windowsPath) {
    auto* backend = dynamic_cast<host::HostBackend*>(&Current());
    if (!backend) return {};
    const auto where = backend->HostFiles().Locate(windowsPath);
    if (!where) return {};
    return where->Host;
}

std::optional<std::string> WindowsNameOfHost(const std::string& hostName) {
    std::string name = host::NameFromHost(hostName);
    // The name must round-trip: if converting it back does not give the same host name, some
    // character had no Windows form.
    if (host::NameToHost(name) != hostName) return std::nullopt;
    return name;
}

std::string HostNameOfWindows(const std::string& windowsName) { return host::NameToHost(windowsName); }

std::filesystem::path HostRoot() {
    auto* backend = dynamic_cast<host::HostBackend*>(&Current());
    return backend ? backend->Root() : std::filesystem::path();
}

bool MapHostDrive(char letter, const std::filesystem::path& folder, bool readOnly) {
    auto* backend = dynamic_cast<host::HostBackend*>(&Current());
    return backend && backend->HostFiles().MapDrive(letter, folder, readOnly);
}

bool SetHostProgramPath(const std::string& windowsPath) {
    auto* backend = dynamic_cast<host::HostBackend*>(&Current());
    if (!backend) return false;
    // ProgramPath() hands back the backend's stored path by reference, so this assignment replaces
    // it in place.
    backend->ProgramPath() = windowsPath;
    return true;
}

HostRefusals& CurrentHostRefusals() {
    auto* backend = dynamic_cast<host::HostBackend*>(&Current());
    // One shared static object: settings made while no host backend is in use are kept across
    // calls but belong to no backend.
    static HostRefusals unused;
    return backend ? backend->Refusals() : unused;
}

}  // namespace tarnwick::platform
