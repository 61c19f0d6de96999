// What the host backend knows of the folders it works in, kept between its calls.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/host/HostSideFile.h"
#include "platform/host/Layout.h"

namespace tarnwick::platform::host {

// What the backend knows of the folders it works in: each folder's names, the index of
// its names by folded letter case and its side file, so that finding, making and opening
// an entry does not read the whole folder again. An inotify watch on each folder kept
// reports every change made from outside (another process, a test, the user): the entry
// of that folder is then dropped and read afresh. The backend's own changes are applied
// to the entry and their events expected, so they keep it. Without inotify nothing is
// kept and every call reads the folder, as it would without this.
//
// Each call of the backend starts with NewCall. The events waiting are read once per
// call, and a folder is checked against the system (one stat: replaced or gone) once per
// call; within the call it is trusted. A change from outside that lands while a call runs
// is seen by the next call, as if it had come just after this one. The backend's own
// changes within a call are either applied to what is kept or drop it first.
class FolderCache {
public:
    struct State {
        uint64_t Id = 0;  // never the same for two states, so that one dropped is not taken for a new one
        uint64_t Checked = 0;  // the call in which the folder was last found to be this one
        dev_t Device = 0;
        ino_t Inode = 0;
        int Watch = -1;
        std::set<std::string> Names;  // every host name of the folder
        // What each of Names is, as lstat would tell: whether it is a folder (a link to
        // one is not) and, for a folder, its inode.
        struct Entry {
            bool Folder = false;
            ino_t Inode = 0;
        };
        std::unordered_map<std::string, Entry> Entries;
        // Folded Windows name -> host name, the first in the folder's order.
        std::unordered_map<std::string, std::string> ByFolded;
        std::map<std::string, Record> Records;
        std::string Written;        // the text of the side file on disk
        // Upper-case short name -> the entries whose records held it when last seen (a
        // record may have changed since: the record itself has the last word).
        std::unordered_multimap<std::string, std::string> ShortOwners;
        bool FileExists = false;    // the side file is there
        bool Canonical = false;     // Written is what the records give, line by line in order
    };

    FolderCache() { notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }
    ~FolderCache() {
        if (notify_ >= 0) ::close(notify_);
    }
    FolderCache(const FolderCache&) = delete;
    FolderCache& operator=(const FolderCache&) = delete;

    // A new call of the backend begins: what is kept is checked again before it is used.
    void NewCall() { ++call_; }

    // The folder's state, read now or kept from before; nullptr when it cannot be kept.
    State* Get(const stdfs::path& folder) {
        if (notify_ < 0) return nullptr;
        SyncOncePerCall();
        const std::string key = folder.string();
        if (const auto it = states_.find(key); it != states_.end() && it->second.Checked == call_) return &it->second;
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            Drop(key);
            return nullptr;
        }
        if (const auto it = states_.find(key); it != states_.end()) {
            if (it->second.Device == info.st_dev && it->second.Inode == info.st_ino) {
                it->second.Checked = call_;
                return &it->second;
            }
            Drop(key);
        }
        if (states_.size() >= kMaxFolders) Clear();
        const int watch = ::inotify_add_watch(notify_, folder.c_str(), kEvents);
        if (watch < 0) return nullptr;
        if (byWatch_.count(watch)) return nullptr;  // the same folder under another path: not kept
        State state;
        state.Device = info.st_dev;
        state.Inode = info.st_ino;
        state.Watch = watch;
        state.Id = ++lastId_;
        state.Checked = call_;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            ::inotify_rm_watch(notify_, watch);
            return nullptr;
        }
        bool complete = true;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            State::Entry kind;
            if (entry->d_type == DT_UNKNOWN) {
                // Some file systems leave the type out of the listing: asked for by name.
                struct stat entryInfo {};
                if (::fstatat(::dirfd(dir), name, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0) {
                    complete = false;
                    continue;
                }
                kind.Folder = S_ISDIR(entryInfo.st_mode);
            } else {
                kind.Folder = entry->d_type == DT_DIR;
            }
            if (kind.Folder) kind.Inode = entry->d_ino;
            AddName(state, name, kind);
        }
        ::closedir(dir);
        if (!complete) {
            // An entry went while the folder was read: it is not kept this time.
            ::inotify_rm_watch(notify_, watch);
            return nullptr;
        }
        state.FileExists = state.Names.count(kRecordsFileName) != 0;
        // A side file made after the listing leaves an event, which drops the folder again.
        if (state.FileExists) state.Written = ReadRecordsFile(folder, state.Records);
        std::string canonical;
        for (const auto& [name, record] : state.Records) {
            if (!record.ShortName.empty()) state.ShortOwners.emplace(UpperName(record.ShortName), name);
            AppendLine(canonical, name, record, state.Names);
        }
        state.Canonical = canonical == state.Written;
        byWatch_[watch] = key;
        auto& kept = states_[key] = std::move(state);
        // Whatever changed the folder while it was read leaves an event: drop it then.
        Sync();
        const auto it = states_.find(key);
        return it == states_.end() ? nullptr : &kept;
    }

    // The state of a folder whose parent only the backend uses (a drive's folder below the
    // root): its watch reports it being removed or moved away, so what is kept stays true
    // from call to call without a stat. Otherwise as Get.
    State* Own(const stdfs::path& folder) {
        if (notify_ < 0) return nullptr;
        SyncOncePerCall();
        if (const auto it = states_.find(folder.string()); it != states_.end()) {
            it->second.Checked = call_;
            return &it->second;
        }
        return Get(folder);
    }

    // The state of folder, an entry of a folder kept that holds it as a folder of this
    // device and inode: while that parent is kept nothing has renamed or replaced the
    // entry, so a state of the same inode is still the one of this path and no call to
    // the system is needed to tell. Otherwise as Get. Only for a parent just handed out
    // by Get or Below in the same look-up: the events waiting were read by that Get, so
    // every state left is current.
    State* Below(const stdfs::path& folder, dev_t device, ino_t inode) {
        if (notify_ < 0) return nullptr;
        if (const auto it = states_.find(folder.string());
            it != states_.end() && inode != 0 && it->second.Device == device && it->second.Inode == inode) {
            it->second.Checked = call_;
            return &it->second;
        }
        return Get(folder);
    }

    // A name the backend itself has just made in the folder (a folder when isFolder).
    void Added(const stdfs::path& folder, const std::string& name, bool isFolder) {
        const auto it = states_.find(folder.string());
        if (it == states_.end()) return;
        State::Entry kind;
        if (isFolder) {
            struct stat info {};
            if (::lstat((folder / name).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
                Drop(folder.string());
                return;
            }
            kind.Folder = true;
            kind.Inode = info.st_ino;
        }
        // Its event is taken off when the events are next read.
        Expect(it->second, IN_CREATE, name);
        AddName(it->second, name, kind);
    }
    // The backend is about to write (or remove) the side file of the folder.
    void WritingRecords(State& state, bool remove) {
        if (remove) {
            if (state.FileExists) Expect(state, IN_DELETE, kRecordsFileName);
        } else {
            if (!state.FileExists) Expect(state, IN_CREATE, kRecordsFileName);
            Expect(state, IN_CLOSE_WRITE, kRecordsFileName);
        }
    }
    // A line appended to the side file that the state holds as written.
    void RecordsAppended(State& state, const std::string& line) { state.Written += line; }
    void RecordsWritten(State& state, bool exists, std::string text) {
        const std::string name = kRecordsFileName;
        if (exists && !state.FileExists) {
            state.Names.insert(name);
            state.Entries[name] = State::Entry{};
        }
        if (!exists) {
            state.Names.erase(name);
            state.Entries.erase(name);
        }
        state.FileExists = exists;
        state.Written = std::move(text);
        state.Canonical = true;
    }
    // Whether state is still what is kept of folder.
    bool Holds(const stdfs::path& folder, uint64_t id) const {
        const auto it = states_.find(folder.string());
        return it != states_.end() && it->second.Id == id;
    }
    // Drops what is kept of a folder (after a change the backend does not follow).
    void Forget(const stdfs::path& folder) { Drop(folder.string()); }
    void Clear() {
        for (const auto& [key, state] : states_) ::inotify_rm_watch(notify_, state.Watch);
        states_.clear();
        byWatch_.clear();
        expected_.clear();
    }

private:
    static constexpr uint32_t kEvents =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    static constexpr size_t kMaxFolders = 256;

    static void AddName(State& state, const std::string& name, State::Entry kind) {
        state.Names.insert(name);
        state.Entries[name] = kind;
        const std::string windowsName = NameFromHost(name);
        if (IsValidName(windowsName)) state.ByFolded.emplace(UpperName(windowsName), name);
    }

    void Expect(const State& state, uint32_t mask, const std::string& name) {
        expected_.insert({state.Watch, mask, name});
    }

    void Drop(const std::string& key) {
        const auto it = states_.find(key);
        if (it == states_.end()) return;
        ::inotify_rm_watch(notify_, it->second.Watch);
        byWatch_.erase(it->second.Watch);
        states_.erase(it);
    }

    void SyncOncePerCall() {
        if (synced_ == call_) return;
        Sync();
        synced_ = call_;
    }

    // Reads the events waiting: an expected one (the backend's own change) is taken off
    // the list, any other drops the folder it came from.
    void Sync() {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(notify_, buffer, sizeof buffer);
            if (n <= 0) break;
            // Room was left for another event: the queue was empty when it was read.
            const bool drained = static_cast<size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    Clear();
                    continue;
                }
                const std::string name = event->len ? std::string(event->name) : std::string();
                // Files closed after writing change no name; only the side file matters.
                if ((event->mask & IN_CLOSE_WRITE) && name != kRecordsFileName) continue;
                const uint32_t kind = event->mask & (IN_CREATE | IN_DELETE | IN_CLOSE_WRITE);
                if (kind) {
                    const auto mine = expected_.find({event->wd, kind, name});
                    if (mine != expected_.end()) {
                        expected_.erase(mine);
                        continue;
                    }
                }
                const auto watched = byWatch_.find(event->wd);
                if (watched == byWatch_.end()) continue;
                if (event->mask & IN_IGNORED) {
                    states_.erase(watched->second);
                    byWatch_.erase(watched);
                    continue;
                }
                Drop(watched->second);
            }
            if (drained) break;
        }
        expected_.clear();
    }

    int notify_ = -1;
    uint64_t lastId_ = 0;
    uint64_t call_ = 1;    // the backend's calls, counted by NewCall
    uint64_t synced_ = 0;  // the call in which the events were last read
    std::map<std::string, State> states_;  // by host folder
    std::map<int, std::string> byWatch_;
    std::multiset<std::tuple<int, uint32_t, std::string>> expected_;
};

}  // namespace tarnwick::platform::host
