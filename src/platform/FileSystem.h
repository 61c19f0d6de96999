// Files and directories, addressed by Windows paths ("C:\dir\file.txt"), with the Windows
// rules for names (letter case ignored), attributes, DOS file times and searches.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick::platform {

// File attribute bits, as Windows reports them.
inline constexpr uint32_t faReadOnly = 0x01;
inline constexpr uint32_t faHidden = 0x02;
inline constexpr uint32_t faSysFile = 0x04;
inline constexpr uint32_t faVolumeID = 0x08;
inline constexpr uint32_t faDirectory = 0x10;
inline constexpr uint32_t faArchive = 0x20;
inline constexpr uint32_t faNormal = 0x80;
// A symbolic link or junction: the entry is the link itself. With faDirectory it stands for a
// folder (RemoveDirectory removes the link, never what it points to); without, for a file
// (DeleteFile removes the link).
inline constexpr uint32_t faReparsePoint = 0x400;
inline constexpr uint32_t faAnyFile = 0x3F;
// GetAttributes' answer for a path that does not exist or cannot be read.
inline constexpr uint32_t kInvalidAttributes = 0xFFFFFFFFu;

// One entry of a directory search. Time is the last-write time as a DOS date-time in local
// time (date in the high 16 bits, time in the low 16 bits).
struct SearchRec {
    std::string Name;
    int64_t Size = 0;
    int32_t Time = 0;
    uint32_t Attr = 0;
};

// Every handle lets others read but not write: a writer needs the file to itself, a
// reader fails while a writer holds it, and an open file cannot be deleted or renamed.
enum class OpenMode {
    Read,       // existing file, read only
    ReadWrite,  // existing file, read and write; fails on a read-only file
    Create,     // new or truncated file, read and write, default attributes; fails over a
                // read-only, hidden or system file
};

enum class SeekOrigin { Begin, Current, End };

// An open file. Destruction closes it; Close() reports whether closing worked.
class File {
public:
    virtual ~File() = default;
    // Read or write up to count bytes; the result is the count done, -1 on an error.
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    // The new position from the start of the file; -1 on an error.
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual int64_t Size() = 0;
    // Last-write time as a DOS date-time in local time.
    virtual bool SetDosTime(int32_t dosTime) = 0;
    virtual int32_t GetDosTime() = 0;
    virtual bool Close() = 0;
    // The system's text for the last failed write ("No space left on device"); empty when
    // none failed or the backend cannot tell.
    virtual std::string LastErrorText() const { return {}; }
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // nullptr when the file cannot be opened or created. A path ending in a backslash never
    // names a file; paths longer than MAX_PATH less one fail. A name of a DOS device
    // (NUL, CON, COM1, "nul.txt" ...) in an existing folder is the device: NUL takes writes.
    // Writing sets the file's archive attribute.
    virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode) = 0;

    // kInvalidAttributes when the path does not exist.
    virtual uint32_t GetAttributes(const std::string& path) = 0;
    virtual bool SetAttributes(const std::string& path, uint32_t attributes) = 0;

    // Gives an existing file these attributes and last-write time (a DOS date-time in local
    // time); true when both were set. Works on a read-only file. This default takes the
    // steps one by one; a backend that sets both in one call through a handle overrides it.
    virtual bool SetAttributesAndDosTime(const std::string& path, uint32_t attributes, int32_t dosTime) {
        // The date needs the file opened for writing: read-only comes last.
        if (!SetAttributes(path, attributes & ~faReadOnly)) return false;
        auto file = Open(path, OpenMode::ReadWrite);
        if (!file) return false;
        const bool dated = file->SetDosTime(dosTime);
        if (!file->Close() || !dated) return false;
        return !(attributes & faReadOnly) || SetAttributes(path, attributes);
    }
    // Finishes a file written through file, opened at path: sets its last-write time,
    // closes it, and gives it these attributes, which may make it read-only. True when all
    // three worked; the attributes are set even when the time is not. The default sets them
    // by path after the close; a backend that can set both through the open handle does.
    virtual bool FinishFile(File& file, const std::string& path, int32_t dosTime, uint32_t attributes) {
        const bool dated = file.SetDosTime(dosTime);
        const bool closed = file.Close();
        return SetAttributes(path, attributes) && dated && closed;
    }

    virtual bool DeleteFile(const std::string& path) = 0;
    // Never over an existing file.
    virtual bool RenameFile(const std::string& from, const std::string& to) = 0;
    // Renames from to to (a name no file holds) and gives the moved file these attributes
    // and last-write time (as SetAttributesAndDosTime). False when the rename failed: from is
    // as it was. stamped tells whether the attributes and the time were set. This default
    // takes the steps one by one; a backend that renames through an open handle sets both
    // through the same handle.
    virtual bool RenameAndStamp(const std::string& from, const std::string& to, uint32_t attributes, int32_t dosTime,
                                bool& stamped) {
        stamped = false;
        if (!RenameFile(from, to)) return false;
        stamped = SetAttributesAndDosTime(to, attributes, dosTime);
        return true;
    }
    // One level; fails when the parent is missing or the name exists.
    virtual bool CreateDirectory(const std::string& path) = 0;
    // Only an empty directory.
    virtual bool RemoveDirectory(const std::string& path) = 0;

    // No trailing backslash, except for a drive root ("C:\").
    virtual std::string GetCurrentDirectory() = 0;
    virtual bool SetCurrentDirectory(const std::string& path) = 0;

    // Entries matching the pattern's last component (wildcards * and ?, letter case ignored,
    // "*.*" matches every name). Ordinary files are always admitted; entries that carry
    // faHidden, faSysFile, faDirectory or faVolumeID are admitted only when the filter holds
    // that bit too. A directory search also yields "." and ".." (not for a drive root).
    // As on Windows NT, a wildcard mask also matches an entry's short name ("*.htm" finds
    // "page.html"), "?" stands for one character or for nothing before a dot and at the
    // end, a dot before a wildcard also matches a missing extension ("noext.*", "*.*.*"),
    // and trailing dots and blanks of the mask are dropped ("noext." finds "noext"); a
    // mask without wildcards names one entry by the path rules ("dir\." is the folder).
    // Results come in no promised order.
    virtual std::vector<SearchRec> Find(const std::string& pattern, uint32_t attributeFilter) = 0;

    // Free bytes available on the drive that holds path; false when it cannot be told.
    virtual bool GetDiskFreeSpace(const std::string& path, int64_t& freeBytes) = 0;

    // The short (8.3) form of an existing path, each name converted where it stands
    // (relative stays relative, "." and ".." and forward slashes stay); empty when the
    // call fails. A name that already is 8.3 stays as it is. Short names are handed out
    // as entries are made.
    virtual std::string GetShortPathName(const std::string& path) = 0;
    // The short form of the last name of path (an entry below a folder, not a root), as
    // GetShortPathName gives that name; empty when the entry does not exist. A backend
    // that can looks up only that entry, where GetShortPathName looks up every name on the
    // way.
    virtual std::string GetShortName(const std::string& path) {
        const auto full = GetShortPathName(path);
        const auto slash = full.find_last_of("\\/");
        return slash == std::string::npos ? full : full.substr(slash + 1);
    }
    // The path made absolute against the current directory, "." and ".." resolved, a final
    // backslash kept; empty when the result would not fit MAX_PATH.
    virtual std::string GetFullPathName(const std::string& path) = 0;

    // As reported by the system: normally without a trailing backslash ("C:\WINDOWS").
    virtual std::string GetWindowsDirectory() = 0;
};

}  // namespace tarnwick::platform
