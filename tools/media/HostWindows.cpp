/*
 * Backs a throw-away virtual Windows with a fresh scratch folder on the host, and moves host files
 * into and out of it. The constructor picks an unused scratch folder and keeps the host backend
 * rooted there for the object's lifetime. The destructor drops that backend before it deletes the
 * folder. MapIn brings host files in as hard links or copies, MapDrive gives a host folder to a
 * drive as it stands, and MoveOut renames a Windows folder's contents into a host folder, dropping
 * the backend's colon-named side files.
 */
#include "HostWindows.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <stdexcept>

#include "platform/PathText.h"

namespace tarnwick::media {

namespace {

// Side files of the host backend hold a colon, which no Windows name can.
bool IsSideFile(const std::string& name) { return name.find(':') != std::string::npos; }
bool IsSideFile(const stdfs::path& p) { return IsSideFile(p.filename().string()); }

// Removes the backend's side files from folder and every folder below it: one read of
// each folder, with the entries' types from the listing.
void RemoveSideFiles(const stdfs::path& folder) {
    // Only one directory handle is open at a time: names are collected first, and files are
    // removed and subfolders entered only after closedir, so the listing being read never changes
    // underneath it.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) throw stdfs::filesystem_error("cannot read folder", folder, std::error_code(errno, std::generic_category()));
    std::vector<std::string> sideFiles, folders;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (IsSideFile(name)) {
            sideFiles.push_back(name);
            continue;
        }
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems report no type. fstatat then looks the entry up relative to the open
        // directory without following links, so a link to a folder is never entered.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        if (isFolder) folders.push_back(name);
    }
    ::closedir(dir);
    for (const auto& name : sideFiles) stdfs::remove(folder / name);
    for (const auto& name : folders) RemoveSideFiles(folder / name);
}

// Moves the entries of from into to: an entry that to does not hold yet moves whole (one
// rename, however many files a folder holds), a folder that to holds already is merged
// entry by entry, and a file there already is replaced.
void MoveTree(const stdfs::path& from, const stdfs::path& to) {
    // Creates the destination level when it is missing. An existing one is no error.
    stdfs::create_directories(to);
    for (const auto& entry : stdfs::directory_iterator(from)) {
        // Side files are skipped at every merged level. A folder that moves whole takes its side
        // files with it, so RemoveSideFiles cleans it afterwards.
        if (IsSideFile(entry.path())) continue;
        const auto target = to / entry.path().filename();
        const bool isFolder = entry.is_directory();
        std::error_code error;
        // symlink_status makes a dangling link at the target count as occupied instead of
        // following it.
        if (!stdfs::exists(stdfs::symlink_status(target))) {
            // A rename that fails, for example across file systems, falls through: a folder is
            // then merged entry by entry into a target that the recursive call creates, and a file
            // is copied.
            stdfs::rename(entry.path(), target, error);
            if (!error) {
                if (isFolder) RemoveSideFiles(target);
                continue;
            }
        }
        if (isFolder) {
            MoveTree(entry.path(), target);
            continue;
        }
        // The error may still hold the failed first rename. Without clearing it, a later
        // successful rename would still be followed by a copy.
        error.clear();
        if (stdfs::exists(stdfs::symlink_status(target))) stdfs::remove(target);
        stdfs::rename(entry.path(), target, error);
        // A copy across file systems leaves the source file where it was.
        if (error) stdfs::copy_file(entry.path(), target, stdfs::copy_options::overwrite_existing);
    }
}

}  // namespace

void LinkOrCopy(const stdfs::path& from, const stdfs::path& to) {
    std::error_code error;
    // Fails across file systems or when to already exists. The copy then overwrites to.
    stdfs::create_hard_link(from, to, error);
    if (error) stdfs::copy_file(from, to, stdfs::copy_options::overwrite_existing);
}

HostWindows::HostWindows(const stdfs::path& scratchParent) {
    std::random_device seed;
    // Up to 100 random names of at most nine digits are tried. create_directories returns false
    // for a folder that already exists, so a folder left by another run is never reused.
    for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
        const auto candidate = scratchParent / (".tarnwick-media-" + std::to_string(seed() % 1000000000u));
        if (stdfs::create_directories(candidate)) root_ = candidate;
    }
    if (root_.empty()) throw std::runtime_error("cannot make a scratch folder in " + scratchParent.string());
    scope_ = std::make_unique<platform::ScopedBackend>(platform::MakeHostBackend(root_));
}

HostWindows::~HostWindows() {
    // The backend goes first, so its folder is removed only after it is released.
    scope_.reset();
    std::error_code error;
    // Uses the error_code form, so the destructor never throws. A failed removal leaves the folder
    // behind.
    stdfs::remove_all(root_, error);
}

stdfs::path HostWindows::HostPath(const std::string& windowsPath) const { return platform::HostPathOf(windowsPath); }

stdfs::path HostWindows::Ensure(const std::string& windowsFolder) {
    // A drive of the virtual Windows exists when its folder below the root does.
    const auto drive = static_cast<char>(std::tolower(static_cast<unsigned char>(windowsFolder[0])));
    stdfs::create_directories(root_ / std::string(1, drive));
    std::string failed;
    if (!platform::CreateDirectoryPath(windowsFolder, &failed)) throw std::runtime_error("cannot create folder " + failed);
    return HostPath(windowsFolder);
}

std::string HostWindows::MapDrive(const stdfs::path& hostFolder, const std::string& driveRoot, bool readOnly) {
    if (!platform::MapHostDrive(driveRoot[0], hostFolder, readOnly))
        throw std::runtime_error("cannot use " + hostFolder.string() + " as drive " + driveRoot.substr(0, 2));
    return driveRoot;
}

std::string HostWindows::MakeFolder(const std::string& windowsFolder) {
    Ensure(windowsFolder);
    // For example, "C:\myapp" becomes "C:\myapp\", and "E:\" stays as it is.
    return windowsFolder.back() == '\\' ? windowsFolder : windowsFolder + "\\";
}

std::string HostWindows::MapIn(const stdfs::path& hostFolder, const std::string& windowsFolder, bool recursive,
                               const std::vector<std::string>& skip) {
    const std::string folder = MakeFolder(windowsFolder);
    const stdfs::path target = Ensure(folder);
    for (const auto& entry : stdfs::directory_iterator(hostFolder)) {
        const std::string name = entry.path().filename().string();
        // skip is applied at this level only. The recursive call passes none, so deeper entries of
        // the same name are mapped.
        if (std::any_of(skip.begin(), skip.end(), [&](const std::string& s) { return SameFileName(s, name); })) continue;
        if (entry.is_directory()) {
            if (!recursive) continue;
            // The subfolder's name must convert to a Windows name because it becomes part of the
            // Windows path of the recursive call.
            const auto windowsName = platform::WindowsNameOfHost(name);
            if (!windowsName)
                throw std::runtime_error("the name of " + entry.path().string() +
                                         " has characters that Windows-1252 cannot hold");
            MapIn(entry.path(), folder + *windowsName, true);
        } else if (entry.is_regular_file()) {
            LinkOrCopy(entry.path(), target / name);
        }
    }
    return folder;
}

void HostWindows::MoveOut(const std::string& windowsFolder, const stdfs::path& hostFolder) {
    MoveTree(HostPath(windowsFolder), hostFolder);
}

}  // namespace tarnwick::media
