// The files of the virtual Windows: drive X: is the folder <root>/x/, names are found
// without regard to letter case, and what a Linux folder cannot hold (the attributes
// read-only, hidden, system and archive, and the short names handed out) is kept per folder
// in a side file whose name no Windows path can reach (it holds a colon).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/FileSystem.h"
#include "platform/host/DosTime.h"
#include "platform/host/WinPath.h"

namespace tarnwick::platform::host {

namespace stdfs = std::filesystem;

// The side file of every folder.
inline constexpr const char* kRecordsFileName = ":attributes";

class FolderCache;

// What one Windows path stands for on the host.
struct Located {
    WinPath Full;          // the absolute Windows path as given (spelling kept)
    stdfs::path Host;      // existing names in their stored spelling, the rest as given
    bool Exists = false;
    bool IsDirectory = false;
    bool ParentIsDirectory = false;
    bool TrailingSeparator = false;  // the path was written with a final backslash
};

// Files open through the backend, so that sharing and deletion follow the Windows rules:
// a writer excludes every other handle, readers exclude writers, an open file cannot be
// deleted or renamed.
struct OpenFiles {
    struct Count {
        int Readers = 0;
        int Writers = 0;
        uint64_t AttributeSets = 0;  // how often the attributes were set while it was open
    };
    std::map<std::string, Count> ByPath;
};

class HostFileSystem : public FileSystem {
public:
    explicit HostFileSystem(stdfs::path root);

    std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
    uint32_t GetAttributes(const std::string& path) override;
    bool SetAttributes(const std::string& path, uint32_t attributes) override;
    bool DeleteFile(const std::string& path) override;
    bool RenameFile(const std::string& from, const std::string& to) override;
    bool CreateDirectory(const std::string& path) override;
    bool RemoveDirectory(const std::string& path) override;
    std::string GetCurrentDirectory() override;
    bool SetCurrentDirectory(const std::string& path) override;
    std::vector<SearchRec> Find(const std::string& pattern, uint32_t attributeFilter) override;
    bool GetDiskFreeSpace(const std::string& path, int64_t& freeBytes) override;
    std::string GetShortPathName(const std::string& path) override;
    std::string GetFullPathName(const std::string& path) override;
    std::string GetWindowsDirectory() override;

    // The host location of a Windows path (existing or not); nullopt for a path that
    // cannot name a file (bad syntax, invalid names, longer than MAX_PATH). The result
    // always lies below the root.
    std::optional<Located> Locate(const std::string& path);
    const stdfs::path& Root() const { return root_; }

    // Gives drive letter (A to Z) to a host folder in place of <root>/<letter>/: the files
    // are used where they lie, with no link or copy. A read-only drive (media on a CD or a
    // USB stick) refuses every change: files open for reading only, nothing is created,
    // deleted, renamed or given attributes, and no side file is written (short names are
    // worked out without being kept). False when the letter or the folder is not usable.
    bool MapDrive(char letter, const stdfs::path& folder, bool readOnly);

private:
    // The host folder of a drive, and whether that drive refuses changes.
    stdfs::path DriveFolder(char drive) const;
    bool ReadOnlyDrive(char drive) const;
    bool ReadOnlyHost(const stdfs::path& host) const;

    std::optional<Located> LocateFull(const WinPath& full);
    // The full path when its last name stands for a device (NUL, CON, ...).
    std::optional<WinPath> DevicePath(const std::string& path);
    uint32_t AttributesOf(const Located& where);
    // Removes a file or link of the host and its record of attributes and short name.
    bool RemoveEntry(const stdfs::path& host);
    bool IsOpen(const stdfs::path& host) const;
    std::string ShortNameOf(const stdfs::path& folder, const std::string& hostName);

    struct MappedDrive {
        stdfs::path Folder;
        bool ReadOnly = false;
    };
    std::map<char, MappedDrive> mapped_;  // by upper-case letter
    stdfs::path root_;
    WinPath current_;
    std::shared_ptr<OpenFiles> open_;
    std::shared_ptr<FolderCache> cache_;  // the folders' names and side files, kept between calls
};

}  // namespace tarnwick::platform::host
