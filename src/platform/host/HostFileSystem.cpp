// The files of the virtual Windows: paths located below the root, entries found without
// regard to letter case, the calls of the file system service. The folder cache, the side
// files, open files and DOS times live in files of their own.
#include "platform/host/HostFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "platform/host/DosTime.h"
#include "platform/host/HostFolderRecords.h"
#include "platform/host/HostOpenFile.h"
#include "platform/host/Layout.h"

namespace tarnwick::platform::host {

namespace {

// The attribute bits a side-file record can hold; SetAttributes masks what it is given with these,
// so faDirectory, faVolumeID and any other bit are never stored.
constexpr uint32_t kStoredBits = faReadOnly | faHidden | faSysFile | faArchive;
// Find leaves out an entry that has any of these bits the caller's filter lacks: with a filter of
// 0, folders and hidden or system entries are skipped, while plain files (faArchive, faReadOnly)
// always pass.
constexpr uint32_t kSpecialBits = faHidden | faSysFile | faDirectory | faVolumeID;

// Both slash kinds count; an empty path has no separator.
bool EndsWithSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

}  // namespace

// drive C: is set as current before the folders are made. CreateDirectory makes one level at a
// time and fails on a folder already there, so the Windows directory comes first and a second
// start over the same root leaves things as they are.
HostFileSystem::HostFileSystem(stdfs::path root) : root_(std::move(root)), open_(std::make_shared<OpenFiles>()), cache_(std::make_shared<FolderCache>()) {
    std::error_code error;
    stdfs::create_directories(root_ / "c", error);
    current_.Drive = 'C';
    // The folders of a fresh Windows 9x, the shell folders included.
    CreateDirectory(kWindowsDirectory);
    for (const auto& folder : kShellFolders) CreateDirectory(std::string(kWindowsDirectory) + "\\" + folder.Below);
    for (const char* folder : kWindowsFolders) CreateDirectory(std::string(kWindowsDirectory) + "\\" + folder);
    CreateDirectory(kProgramFilesDir);
    CreateDirectory(kCommonFilesDir);
}

// The letter is folded before the range test, so 'd' maps drive D:. Mapping a letter again
// replaces the earlier folder.
bool HostFileSystem::MapDrive(char letter, const stdfs::path& folder, bool readOnly) {
    const char drive = static_cast<char>(FoldCase(letter));
    std::error_code error;
    if (drive < 'A' || drive > 'Z' || !stdfs::is_directory(folder, error)) return false;
    // With its links resolved: the drive's folder itself is never a link, whatever the path
    // it was given by.
    const auto resolved = stdfs::canonical(folder, error);
    if (error) return false;
    mapped_[drive] = {resolved, readOnly};
    return true;
}

// A mapped drive wins; otherwise the letter is lowered below the root, so 'd' or 'D' gives
// <root>/d.
stdfs::path HostFileSystem::DriveFolder(char drive) const {
    const char upper = static_cast<char>(FoldCase(drive));
    if (const auto it = mapped_.find(upper); it != mapped_.end()) return it->second.Folder;
    return root_ / std::string(1, static_cast<char>(upper - 'A' + 'a'));
}

// A drive that is not mapped is never read-only, the folders below the root included.
bool HostFileSystem::ReadOnlyDrive(char drive) const {
    const auto it = mapped_.find(static_cast<char>(FoldCase(drive)));
    return it != mapped_.end() && it->second.ReadOnly;
}

// True when host lies in or below a read-only mapped folder. For folder /media/cd, /media/cd/a
// gives "a" and the folder itself gives ".", both inside; /media/other gives "../other" and is
// skipped.
bool HostFileSystem::ReadOnlyHost(const stdfs::path& host) const {
    for (const auto& [letter, drive] : mapped_) {
        if (!drive.ReadOnly) continue;
        const auto rel = host.lexically_relative(drive.Folder);
        if (!rel.empty() && *rel.begin() != "..") return true;
    }
    return false;
}

// The length is checked on the text as given here and on the formatted full path in LocateFull.
std::optional<Located> HostFileSystem::Locate(const std::string& path) {
    if (path.size() > kMaxPath) return std::nullopt;
    const auto full = MakeFullPath(path, current_);
    if (!full) return std::nullopt;
    auto where = LocateFull(*full);
    // The drive root is exempt, since "C:\" always names a folder.
    if (where && EndsWithSeparator(path) && !where->Full.IsRoot()) {
        // "name\" names a folder: a file of that name is not found, nor made.
        where->TrailingSeparator = true;
        if (where->Exists && !where->IsDirectory) {
            where->Exists = false;
            where->ParentIsDirectory = false;
        }
    }
    return where;
}

// Each call counts as a new backend call for the cache, so RenameFile's two look-ups each read the
// waiting events and check the folders afresh.
std::optional<Located> HostFileSystem::LocateFull(const WinPath& full) {
    // A device name stands for no file, in any folder.
    for (const auto& name : full.Names)
        if (!IsValidName(name) || DeviceOf(name) != DeviceKind::None) return std::nullopt;
    if (full.Format().size() > kMaxPath) return std::nullopt;

    // Needed before any Get, Own or Below: without it a kept state would be trusted as checked in
    // an earlier call.
    cache_->NewCall();
    Located where;
    where.Full = full;
    where.Host = DriveFolder(full.Drive);
    // The folder kept of where.Host: its entries tell what each name is, so a path whose
    // folders are all kept needs no look-up per name.
    FolderCache::State* state = mapped_.count(static_cast<char>(FoldCase(full.Drive))) ? cache_->Get(where.Host)
                                                                                        : cache_->Own(where.Host);
    // Mapped drives lie in folders others may change, so Get stats them; a drive below the root
    // uses Own, which trusts its watch. Either way a state means the folder exists.
    bool existing = state || IsFolder(where.Host);
    // Whether where.Host is a folder, when that is known without asking the system.
    std::optional<bool> folder;
    // Known to be a folder, so the first step asks no question of the system.
    if (existing) folder = true;
    bool parentIsDirectory = false;
    // Walks one name at a time. Once a name is missing, existing turns false and the rest are
    // appended as given. For C:\WINDOWS\foo\bar with foo absent, "bar" gets ParentIsDirectory
    // false, so nothing can be made there.
    for (const auto& name : full.Names) {
        parentIsDirectory = existing && (folder ? *folder : IsFolder(where.Host));
        folder.reset();
        if (parentIsDirectory) {
            if (!state) state = cache_->Get(where.Host);
            bool absent = false;
            if (state) {
                std::optional<std::string> found;
                // The exact host spelling is tried first, then the case-folded index: "windows"
                // finds "WINDOWS" through ByFolded.
                if (const std::string direct = NameToHost(name); state->Names.count(direct)) {
                    found = direct;
                } else if (const auto it = state->ByFolded.find(UpperName(name)); it != state->ByFolded.end()) {
                    found = it->second;
                }
                if (found) {
                    const auto entry = state->Entries.find(*found);
                    where.Host /= *found;
                    // A name without an entry kind leaves folder unknown, so the next step or the
                    // final test asks IsFolder.
                    if (entry == state->Entries.end()) {
                        state = nullptr;
                    } else {
                        folder = entry->second.Folder;
                        // A child folder's state comes through Below, matched by device and inode,
                        // with no stat; a file ends the use of kept states.
                        state = *folder ? cache_->Below(where.Host, state->Device, entry->second.Inode) : nullptr;
                    }
                    // Found: existing stays true and the walk goes on.
                    continue;
                }
                // Not among the names kept: only a short name handed out earlier can still
                // stand for an entry (such a name holds a tilde), and the side file tells.
                absent = name.find('~') == std::string::npos;
                state = nullptr;
            }
            // Reached with no state, or with a tilde name the state does not hold: FindEntry
            // searches the folder itself.
            if (!absent) {
                if (const auto found = FindEntry(where.Host, name, cache_.get())) {
                    where.Host /= *found;
                    continue;
                }
            }
        }
        // Not found: from here on nothing is kept or known to exist.
        state = nullptr;
        existing = false;
        where.Host /= NameToHost(name);
    }
    where.Exists = existing && (folder || Present(where.Host));
    where.IsDirectory = where.Exists && (folder ? *folder : IsFolder(where.Host));
    where.ParentIsDirectory = parentIsDirectory;
    return where;
}

// A symbolic link on the host stands for a Windows link: faReparsePoint, with faDirectory
// when it points at a folder. It is never followed.
std::optional<uint32_t> LinkAttributes(const stdfs::path& host) {
    // lstat does not follow the link, while is_directory does, so a link to a folder gets
    // faDirectory and a link to a file, or one whose target is gone, gets faArchive.
    struct stat info {};
    if (::lstat(host.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::nullopt;
    std::error_code error;
    return faReparsePoint | (stdfs::is_directory(host, error) ? faDirectory : faArchive);
}

// A folder's result always includes faDirectory plus any recorded bits. A file without a record is
// faArchive, and a stored 0 is reported as faNormal: SetAttributes(file, 0) reads back as
// faNormal.
uint32_t HostFileSystem::AttributesOf(const Located& where) {
    if (where.Full.IsRoot()) return faDirectory;
    // The cache lists a link to a folder as no folder, so such a link reaches this test and
    // reports as a link.
    if (!where.IsDirectory)
        if (const auto link = LinkAttributes(where.Host)) return *link;
    const FolderRecords records(where.Host.parent_path(), cache_.get());
    const auto* record = records.Find(where.Host.filename().string());
    if (where.IsDirectory) return faDirectory | (record && record->Attributes ? *record->Attributes : 0);
    const uint32_t attributes = record && record->Attributes ? *record->Attributes : faArchive;
    return attributes == 0 ? faNormal : attributes;
}

// Keyed by the host path string, the same key Open counts under.
bool HostFileSystem::IsOpen(const stdfs::path& host) const { return open_->ByPath.count(host.string()) != 0; }

// A trailing separator, or a last name that is no device, gives nullopt; the device may sit in any
// folder, such as C:\x\NUL.
std::optional<WinPath> HostFileSystem::DevicePath(const std::string& path) {
    if (path.size() > kMaxPath || EndsWithSeparator(path)) return std::nullopt;
    auto full = MakeFullPath(path, current_);
    if (!full || full->Names.empty() || DeviceOf(full->Names.back()) == DeviceKind::None) return std::nullopt;
    return full;
}

std::unique_ptr<File> HostFileSystem::Open(const std::string& path, OpenMode mode) {
    // NUL takes writes in any existing folder and makes no file; the other devices are
    // refused.
    if (const auto device = DevicePath(path)) {
        // Only NUL is opened, and only when its folder exists: C:\missing\NUL fails.
        if (DeviceOf(device->Names.back()) != DeviceKind::Null) return nullptr;
        const auto folder = LocateFull(device->Parent());
        return folder && folder->IsDirectory ? MakeNullFile() : nullptr;
    }
    const auto where = Locate(path);
    // A path ending in a separator names a folder: no file is opened or made under it.
    if (!where || where->Full.IsRoot() || where->IsDirectory || where->TrailingSeparator) return nullptr;
    const bool writer = mode != OpenMode::Read;
    if (writer && ReadOnlyDrive(where->Full.Drive)) return nullptr;
    const std::string key = where->Host.string();
    const auto open = open_->ByPath.find(key);
    // A writer is refused while any handle is open; a reader is refused only while a writer holds
    // the file.
    if (open != open_->ByPath.end() && (writer || open->second.Writers > 0)) return nullptr;

    int flags = O_CLOEXEC | (writer ? O_RDWR : O_RDONLY);
    if (mode == OpenMode::Create) {
        if (!where->ParentIsDirectory) return nullptr;
        // Like Windows, recreating an existing read-only, hidden or system file fails.
        if (where->Exists && (AttributesOf(*where) & (faReadOnly | faHidden | faSysFile))) return nullptr;
        flags |= O_CREAT | O_TRUNC;
    } else {
        if (!where->Exists) return nullptr;
        // An existing read-only file opens for reading only.
        if (writer && (AttributesOf(*where) & faReadOnly)) return nullptr;
    }
    // O_TRUNC with O_CREAT empties an existing file; mode 0666 is reduced by the process umask.
    const int fd = ::open(key.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    bool recordDefault = false;
    if (mode == OpenMode::Create) {
        // Registered after the file exists, so the folder kept expects the creation event instead
        // of being dropped.
        if (!where->Exists) cache_->Added(where->Host.parent_path(), where->Host.filename().string(), false);
        FolderRecords records(where->Host.parent_path(), cache_.get());
        const std::string name = where->Host.filename().string();
        std::string shortName;
        // Only a new entry gets a short name; a recreated file keeps the one it had.
        if (!where->Exists) shortName = ShortNameForNew(records, where->Host.parent_path(), name);
        // The side file is written only when the entry's record changes.
        const auto* record = records.Find(name);
        // Unchanged means no record text would change: an existing file with no stored attributes,
        // or a new one needing no short name and having no leftover record.
        const bool unchanged = where->Exists ? !record || !record->Attributes
                                             : shortName.empty() && (!record || (!record->Attributes && record->ShortName.empty()));
        recordDefault = unchanged;
        if (!unchanged) {
            if (!where->Exists) records.At(name).ShortName = shortName;
            // Recreating resets the file to the usual faArchive, dropping any stored attributes.
            records.At(name).Attributes.reset();
            recordDefault = records.Save();
        }
    }
    // Counted only after the descriptor is open, so a failed open leaves no count behind.
    auto& count = open_->ByPath[key];
    (writer ? count.Writers : count.Readers) += 1;
    return MakeHostFile(fd, key, writer, recordDefault, open_, cache_);
}

uint32_t HostFileSystem::GetAttributes(const std::string& path) {
    const auto where = Locate(path);
    // A missing path gives kInvalidAttributes, not 0.
    if (!where || !where->Exists) return kInvalidAttributes;
    return AttributesOf(*where);
}

bool HostFileSystem::SetAttributes(const std::string& path, uint32_t attributes) {
    const auto where = Locate(path);
    if (!where || !where->Exists || ReadOnlyDrive(where->Full.Drive)) return false;
    // The root takes any attributes, but nothing is stored.
    if (where->Full.IsRoot()) return true;
    if (const auto open = open_->ByPath.find(where->Host.string()); open != open_->ByPath.end())
        ++open->second.AttributeSets;
    FolderRecords records(where->Host.parent_path(), cache_.get());
    auto& record = records.At(where->Host.filename().string());
    const uint32_t stored = attributes & kStoredBits;
    const uint32_t usual = where->IsDirectory ? 0 : faArchive;
    // The usual value is kept as no record at all: faArchive alone on a file, or 0 on a folder.
    // faReadOnly|faArchive on a file is stored; faDirectory passed in is masked away.
    const std::optional<uint32_t> wanted = stored == usual ? std::nullopt : std::optional<uint32_t>(stored);
    // Nothing to write when the record holds these attributes already.
    if (record.Attributes == wanted) return true;
    record.Attributes = wanted;
    return records.Save();
}

bool HostFileSystem::DeleteFile(const std::string& path) {
    const auto where = Locate(path);
    // Folders go through RemoveDirectory.
    if (!where || !where->Exists || where->IsDirectory || ReadOnlyDrive(where->Full.Drive)) return false;
    // A link to a folder is removed as a folder, as on Windows.
    if (const auto link = LinkAttributes(where->Host); link && (*link & faDirectory)) return false;
    if ((AttributesOf(*where) & faReadOnly) || IsOpen(where->Host)) return false;
    // Read-only or open files stay.
    return RemoveEntry(where->Host);
}

bool HostFileSystem::RemoveEntry(const stdfs::path& host) {
    std::error_code error;
    // Dropped before removing, since this change is neither applied to the folder kept nor
    // expected.
    cache_->Forget(host.parent_path());
    if (!stdfs::remove(host, error)) return false;
    FolderRecords records(host.parent_path(), cache_.get());
    records.Forget(host.filename().string());
    // The save result is not checked: once the entry is gone the call reports success.
    records.Save();
    return true;
}

bool HostFileSystem::RenameFile(const std::string& from, const std::string& to) {
    const auto source = Locate(from);
    const auto target = Locate(to);
    if (!source || !target || !source->Exists || source->Full.IsRoot() || target->Full.IsRoot()) return false;
    if (ReadOnlyDrive(source->Full.Drive) || ReadOnlyDrive(target->Full.Drive)) return false;
    if (!target->ParentIsDirectory || IsOpen(source->Host)) return false;
    // Renaming "a.txt" to "A.TXT" locates both to one host entry; this is allowed and changes only
    // the spelling.
    const bool sameEntry = target->Exists && target->Host == source->Host;
    if (target->Exists && !sameEntry) return false;
    // The new name is spelled as the caller wrote it, not as any existing entry is stored.
    const stdfs::path destination = target->Host.parent_path() / NameToHost(target->Full.Names.back());
    if (source->IsDirectory) {
        // A folder cannot move into itself.
        const auto inside = std::mismatch(source->Host.begin(), source->Host.end(), destination.begin(), destination.end());
        if (inside.first == source->Host.end() && !sameEntry) return false;
    }
    // What is kept of both folders (and of the folders below one moved) is read afresh.
    if (source->IsDirectory) cache_->Clear();
    cache_->Forget(source->Host.parent_path());
    cache_->Forget(destination.parent_path());
    std::error_code error;
    stdfs::rename(source->Host, destination, error);
    if (error) return false;

    FolderRecords from_records(source->Host.parent_path(), cache_.get());
    std::optional<uint32_t> attributes;
    // The attributes go with the entry; the short name is worked out afresh for the new name.
    if (const auto* record = from_records.Find(source->Host.filename().string())) attributes = record->Attributes;
    from_records.Forget(source->Host.filename().string());
    const std::string name = destination.filename().string();
    if (source->Host.parent_path() == destination.parent_path()) {
        from_records.At(name) = {attributes, ShortNameForNew(from_records, destination.parent_path(), name)};
        return from_records.Save();
    }
    // Across folders the source's side file is saved first and its result not checked; only the
    // target's save decides.
    from_records.Save();
    FolderRecords to_records(destination.parent_path(), cache_.get());
    to_records.At(name) = {attributes, ShortNameForNew(to_records, destination.parent_path(), name)};
    return to_records.Save();
}

bool HostFileSystem::CreateDirectory(const std::string& path) {
    const auto where = Locate(path);
    // Fails on an existing name, the root, or a missing parent; parents are never made.
    if (!where || where->Exists || where->Full.IsRoot() || !where->ParentIsDirectory) return false;
    if (ReadOnlyDrive(where->Full.Drive)) return false;
    std::error_code error;
    if (!stdfs::create_directory(where->Host, error)) return false;
    cache_->Added(where->Host.parent_path(), where->Host.filename().string(), true);
    FolderRecords records(where->Host.parent_path(), cache_.get());
    const std::string name = where->Host.filename().string();
    // A leftover record of this name, for example of an entry removed outside the backend, is
    // discarded before the new folder's record is set.
    records.Forget(name);
    if (std::string shortName = ShortNameForNew(records, where->Host.parent_path(), name); !shortName.empty())
        records.At(name).ShortName = std::move(shortName);
    records.Save();
    return true;
}

bool HostFileSystem::RemoveDirectory(const std::string& path) {
    const auto where = Locate(path);
    if (!where || !where->Exists || where->Full.IsRoot() || ReadOnlyDrive(where->Full.Drive)) return false;
    if (!where->IsDirectory) {
        // A link to a folder goes as the link; what it points at stays as it is.
        const auto link = LinkAttributes(where->Host);
        // A name that is neither a folder nor a link to one is refused.
        if (!link || !(*link & faDirectory)) return false;
        return RemoveEntry(where->Host);
    }
    // The current directory is in use, as it is for a Windows process.
    const auto current = LocateFull(current_);
    // Compared by host path, whatever spelling the current directory was set with.
    if (current && current->Exists && current->Host == where->Host) return false;
    std::error_code error;
    for (stdfs::directory_iterator it(where->Host, error), end; !error && it != end; it.increment(error))
        if (it->path().filename() != kRecordsFileName) return false;
    if (error) return false;
    // Both the folder and its parent are dropped: neither removal is expected by the cache.
    cache_->Forget(where->Host);
    cache_->Forget(where->Host.parent_path());
    // The side file goes first so that the folder can be removed as empty.
    stdfs::remove(where->Host / kRecordsFileName, error);
    if (!stdfs::remove(where->Host, error)) return false;
    FolderRecords records(where->Host.parent_path(), cache_.get());
    records.Forget(where->Host.filename().string());
    records.Save();
    return true;
}

std::string HostFileSystem::GetCurrentDirectory() { return current_.Format(); }

bool HostFileSystem::SetCurrentDirectory(const std::string& path) {
    const auto where = Locate(path);
    // IsDirectory implies Exists; the path is kept with the caller's spelling.
    if (!where || !where->IsDirectory) return false;
    current_ = where->Full;
    return true;
}

std::vector<SearchRec> HostFileSystem::Find(const std::string& pattern, uint32_t attributeFilter) {
    // The mask is the text after the last separator; the folder part goes through the
    // usual path rules.
    const size_t cut = pattern.find_last_of("\\/");
    std::string folderText;
    std::string mask;
    // "C:\dir\*.txt" gives folder "C:\dir\" and mask "*.txt"; "D:*.*" gives "D:" and "*.*";
    // "*.txt" searches ".".
    if (cut != std::string::npos) {
        folderText = pattern.substr(0, cut + 1);
        mask = pattern.substr(cut + 1);
    } else if (pattern.size() >= 2 && pattern[1] == ':') {
        folderText = pattern.substr(0, 2);
        mask = pattern.substr(2);
    } else {
        folderText = ".";
        mask = pattern;
    }
    // "C:\dir\" has an empty mask and finds nothing.
    if (mask.empty()) return {};
    std::string plainMask;
    for (char c : mask)
        if (c != '*' && c != '?') plainMask += c;
    // With wildcards taken out the rest must form a valid name: "*.*" leaves ".", which is
    // allowed, while a mask holding a character not allowed in names finds nothing.
    if (!plainMask.empty() && !IsValidName(plainMask) && plainMask != "." && plainMask != "..") return {};

    const auto folder = Locate(folderText);
    if (!folder || !folder->IsDirectory) return {};

    std::vector<SearchRec> found;
    auto admit = [&](const std::string& name, const Located& where) {
        SearchRec rec;
        rec.Name = name;
        rec.Attr = AttributesOf(where);
        if ((rec.Attr & kSpecialBits) & ~attributeFilter) return;
        struct stat info {};
        // lstat reports a link's own size and time; a folder's size is 0. When lstat fails both
        // stay at their defaults.
        if (::lstat(where.Host.c_str(), &info) == 0) {
            rec.Size = where.IsDirectory ? 0 : static_cast<int64_t>(info.st_size);
            rec.Time = DosTimeFromUnix(static_cast<int64_t>(info.st_mtime));
        }
        found.push_back(std::move(rec));
    };
    // Builds the Located of a listed entry directly, with no path look-up.
    auto entry = [&](const std::string& hostName) {
        Located where;
        where.Full = folder->Full;
        where.Full.Names.push_back(NameFromHost(hostName));
        where.Host = folder->Host / hostName;
        where.Exists = true;
        where.IsDirectory = IsFolder(where.Host);
        where.ParentIsDirectory = true;
        return where;
    };

    if (!HasWildcards(mask)) {
        // A plain name follows the path rules: trailing dots and blanks go ("noext." finds
        // "noext"), and "dir\." names the folder itself.
        const auto where = Locate(pattern);
        // The root is never reported; the name comes back in its stored spelling.
        if (where && where->Exists && !where->Full.IsRoot())
            admit(NameFromHost(where->Host.filename().string()), *where);
        return found;
    }

    // A drive root lists no "." or "..". ".." of a folder on the root gets the root, which
    // AttributesOf reports as faDirectory.
    if (!folder->Full.IsRoot()) {
        for (const char* dots : {".", ".."}) {
            if (!MatchesMask(dots, mask)) continue;
            Located where = *folder;
            if (std::string(dots) == "..") {
                where.Full = folder->Full.Parent();
                where.Host = folder->Host.parent_path();
            }
            admit(dots, where);
        }
    }
    auto names = FolderEntries(folder->Host);
    // Sorted by folded Windows name so the order does not depend on the host's listing order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return UpperName(NameFromHost(a)) < UpperName(NameFromHost(b));
    });
    for (const auto& hostName : names) {
        const std::string name = NameFromHost(hostName);
        // Windows also matches the short name, so "*.htm" finds "page.html".
        const bool matches = MatchesMask(name, mask) ||
                             (!IsShortName(name) && MatchesMask(ShortNameOf(folder->Host, hostName), mask));
        if (matches) admit(name, entry(hostName));
    }
    return found;
}

bool HostFileSystem::GetDiskFreeSpace(const std::string& path, int64_t& freeBytes) {
    const auto where = Locate(path);
    if (!where) return false;
    const auto drive = DriveFolder(where->Full.Drive);
    if (!IsFolder(drive)) return false;
    // A read-only drive reports no free space, whatever its medium holds.
    if (ReadOnlyDrive(where->Full.Drive)) {
        freeBytes = 0;
        return true;
    }
    struct statvfs info {};
    if (::statvfs(drive.c_str(), &info) != 0) return false;
    // Blocks free to unprivileged users times the fragment size: 1000 blocks of 4096 bytes give
    // 4096000.
    freeBytes = static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
    return true;
}

std::string HostFileSystem::ShortNameOf(const stdfs::path& folder, const std::string& hostName) {
    const std::string name = NameFromHost(hostName);
    if (IsShortName(name)) return name;
    FolderRecords records(folder, cache_.get());
    if (const auto* record = records.Find(hostName); record && !record->ShortName.empty()) return record->ShortName;
    // An entry made outside the backend gets its short name when it is first asked for.
    std::string shortName = NextShortName(records, folder, hostName);
    if (ReadOnlyHost(folder)) return shortName;
    records.At(hostName).ShortName = shortName;
    records.Save();
    return shortName;
}

std::string HostFileSystem::GetShortPathName(const std::string& path) {
    if (path.empty() || path.size() > kMaxPath) return "";
    // Each name is replaced by its short form where it stands; the drive, the separators
    // (forward slashes too), "." and ".." stay as given, so a relative path stays relative.
    std::string text;
    // "C:" is copied as it is; the rest is walked one character or name at a time.
    size_t at = 0;
    if (path.size() >= 2 && path[1] == ':') {
        text = path.substr(0, 2);
        at = 2;
    }
    while (at < path.size()) {
        if (path[at] == '\\' || path[at] == '/') {
            text += path[at++];
            continue;
        }
        size_t end = path.find_first_of("\\/", at);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(at, end - at);
        at = end;
        if (name == "." || name == "..") {
            text += name;
            continue;
        }
        // Each name is located under the short text built so far: for "C:\Program Files\x" the
        // second name is looked up as "C:\Program Files".
        const auto where = Locate(text + name);
        // Any missing name, or one resolving to the root (through ".."), makes the result empty.
        if (!where || !where->Exists || where->Full.IsRoot()) return "";
        text += ShortNameOf(where->Host.parent_path(), where->Host.filename().string());
    }
    // "." and ".." are copied without a check, so the whole path is located again before the text
    // is given.
    const auto whole = Locate(path);
    return whole && whole->Exists ? text : "";
}

std::string HostFileSystem::GetFullPathName(const std::string& path) {
    if (path.size() > kMaxPath) return "";
    // The path need not exist; only its syntax and length count.
    const auto full = MakeFullPath(path, current_);
    if (!full) return "";
    std::string text = full->Format();
    // "C:\dir\" keeps its final backslash, while "C:\" is not given a second one.
    if (!full->IsRoot() && EndsWithSeparator(path)) text += "\\";
    return text.size() > kMaxPath ? "" : text;
}

std::string HostFileSystem::GetWindowsDirectory() { return kWindowsDirectory; }

}  // namespace tarnwick::platform::host
