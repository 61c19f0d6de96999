#include "platform/host/HostFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_map>

#include "platform/host/Layout.h"

namespace tarnwick::platform::host {

namespace {

constexpr uint32_t kStoredBits = faReadOnly | faHidden | faSysFile | faArchive;
constexpr uint32_t kSpecialBits = faHidden | faSysFile | faDirectory | faVolumeID;

// Every name in folder but "." and "..": one read of the directory, far cheaper than a
// look-up per name.
std::set<std::string> FolderNames(const stdfs::path& folder) {
    std::set<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names.insert(name);
    }
    ::closedir(dir);
    return names;
}

struct Record {
    std::optional<uint32_t> Attributes;
    std::string ShortName;
};

// One line of a side file; none for a default record or an entry that went (removed
// outside the backend).
void AppendLine(std::string& out, const std::string& name, const Record& record, const std::set<std::string>& names) {
    if (!record.Attributes && record.ShortName.empty()) return;
    if (!names.count(name)) return;
    if (record.Attributes) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", *record.Attributes);
        out += hex;
    } else {
        out += '-';
    }
    out += '\t';
    out += record.ShortName;
    out += '\t';
    out += name;
    out += '\n';
}

// Reads a side file: its exact text and the records it holds.
std::string ReadRecordsFile(const stdfs::path& folder, std::map<std::string, Record>& records) {
    std::ifstream in(folder / kRecordsFileName, std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tab1 = line.find('\t');
        const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) continue;
        Record record;
        const std::string attributes = line.substr(0, tab1);
        if (attributes != "-") record.Attributes = static_cast<uint32_t>(std::stoul(attributes, nullptr, 16));
        record.ShortName = line.substr(tab1 + 1, tab2 - tab1 - 1);
        records[line.substr(tab2 + 1)] = record;
    }
    return text;
}

}  // namespace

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

namespace {

// The side file of one folder: per entry (by host name) its attributes when they differ
// from the default and the short name handed out to it. Lines: attributes in hex ("-" for
// the default), a tab, the short name (may be empty), a tab, the host name.
class FolderRecords {
public:
    FolderRecords(stdfs::path folder, FolderCache* cache) : folder_(std::move(folder)), cache_(cache) {
        state_ = cache_ ? cache_->Get(folder_) : nullptr;
        if (state_) {
            id_ = state_->Id;
            records_ = &state_->Records;
        } else {
            ReadRecordsFile(folder_, own_);
            records_ = &own_;
        }
    }

    const Record* Find(const std::string& hostName) const {
        const auto it = records_->find(hostName);
        return it == records_->end() ? nullptr : &it->second;
    }
    FolderRecords(const FolderRecords&) = delete;
    FolderRecords& operator=(const FolderRecords&) = delete;
    ~FolderRecords() {
        // The short names given through this object join the index of the folder kept.
        if (!state_ || !cache_->Holds(folder_, id_)) return;
        for (const auto& name : touched_) {
            const auto* record = Find(name);
            if (!record || record->ShortName.empty()) continue;
            const std::string upper = UpperName(record->ShortName);
            const auto [first, last] = state_->ShortOwners.equal_range(upper);
            if (std::none_of(first, last, [&](const auto& owner) { return owner.second == name; }))
                state_->ShortOwners.emplace(upper, name);
        }
    }

    Record& At(const std::string& hostName) {
        if (state_) touched_.push_back(hostName);
        return (*records_)[hostName];
    }
    void Forget(const std::string& hostName) {
        if (state_) touched_.push_back(hostName);
        records_->erase(hostName);
    }
    // Whether upperShort is the short name of a present entry other than hostName.
    bool ShortNameTaken(const std::string& upperShort, const std::string& hostName) {
        auto owns = [&](const std::string& other) {
            if (other == hostName || !Names().count(other)) return false;
            const auto* record = Find(other);
            return record && !record->ShortName.empty() && UpperName(record->ShortName) == upperShort;
        };
        const auto [first, last] = state_->ShortOwners.equal_range(upperShort);
        for (auto it = first; it != last; ++it)
            if (owns(it->second)) return true;
        return std::any_of(touched_.begin(), touched_.end(), owns);
    }
    // The folder kept by the cache, when it is.
    const FolderCache::State* State() const { return state_; }
    const std::map<std::string, Record>& All() const { return *records_; }

    bool Save() {
        const auto file = folder_ / kRecordsFileName;
        // A record added after every other to a side file this backend wrote: its line is
        // appended, and the text of the others is neither built nor compared.
        bool whole = false;
        if (std::string line; AddedAtEnd(line)) {
            cache_->WritingRecords(*state_, false);
            const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            bool good = fd >= 0;
            if (good) {
                good = WriteAll(fd, line);
                good = ::close(fd) == 0 && good;
            }
            if (good) {
                cache_->RecordsAppended(*state_, line);
                return true;
            }
            // Something went wrong: written whole below, and the folder read afresh later.
            whole = true;
        }
        std::string out;
        if (whole || !ChangedAtEnd(out)) {
            out.clear();
            for (const auto& [name, record] : *records_) AppendLine(out, name, record, Names());
        }
        if (whole) {
            cache_->Forget(folder_);
            state_ = nullptr;
        }
        std::error_code error;
        if (out.empty()) {
            if (state_) cache_->WritingRecords(*state_, true);
            stdfs::remove(file, error);
            if (state_ && !error) cache_->RecordsWritten(*state_, false, "");
            if (state_ && error) cache_->Forget(folder_);
            return !error;
        }
        if (state_) {
            // The file on disk already holds the start of the new text (a record added
            // at the end): only the rest is appended.
            if (state_->FileExists && !state_->Written.empty() && out.size() > state_->Written.size() &&
                out.compare(0, state_->Written.size(), state_->Written) == 0) {
                cache_->WritingRecords(*state_, false);
                const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                bool good = fd >= 0;
                if (good) {
                    const std::string rest = out.substr(state_->Written.size());
                    good = WriteAll(fd, rest);
                    good = ::close(fd) == 0 && good;
                }
                if (good) {
                    cache_->RecordsWritten(*state_, true, std::move(out));
                    return true;
                }
                // Something went wrong: write it whole below, and read the folder afresh later.
                cache_->Forget(folder_);
                state_ = nullptr;
            } else if (state_->FileExists && out == state_->Written) {
                return true;
            }
        }
        if (state_) cache_->WritingRecords(*state_, false);
        std::ofstream stream(file, std::ios::binary | std::ios::trunc);
        stream << out;
        const bool good = static_cast<bool>(stream.flush());
        stream.close();
        if (state_) {
            if (good) cache_->RecordsWritten(*state_, true, std::move(out));
            else cache_->Forget(folder_);
        }
        return good;
    }

    // The names in the folder, read once. Every caller changes the folder before it makes
    // its FolderRecords, so the list read later is never older than the change.
    const std::set<std::string>& Names() {
        if (state_) return state_->Names;
        if (!names_) names_ = FolderNames(folder_);
        return *names_;
    }

private:
    // The one entry whose record was changed through this object, if there is one.
    const std::string* OnlyTouched() const {
        if (touched_.empty()) return nullptr;
        const std::string& name = touched_.front();
        if (std::any_of(touched_.begin(), touched_.end(), [&](const std::string& other) { return other != name; }))
            return nullptr;
        return &name;
    }

    // Whether the name of the last line of text is name.
    static bool LastLineIsFor(const std::string& text, const std::string& name) {
        if (text.size() < 2) return false;
        const size_t start = text.rfind('\n', text.size() - 2);
        const size_t lineStart = start == std::string::npos ? 0 : start + 1;
        const size_t tab1 = text.find('\t', lineStart);
        const size_t tab2 = tab1 == std::string::npos ? tab1 : text.find('\t', tab1 + 1);
        if (tab2 == std::string::npos || tab2 >= text.size() - 1) return false;
        return text.compare(tab2 + 1, text.size() - 1 - (tab2 + 1), name) == 0;
    }

    // The line to append when the side file on disk is the one this backend wrote and the
    // only change is a record, after every other, that had no line: false otherwise.
    bool AddedAtEnd(std::string& line) {
        if (!state_ || !state_->Canonical || !state_->FileExists || state_->Written.empty()) return false;
        const std::string* name = OnlyTouched();
        if (!name) return false;
        const auto it = records_->find(*name);
        if (it == records_->end() || std::next(it) != records_->end() || LastLineIsFor(state_->Written, *name))
            return false;
        line.clear();
        AppendLine(line, *name, it->second, Names());
        return !line.empty();
    }

    // The text of the side file when only the last entry's record changed and the text on
    // disk is the one this backend wrote: the text on disk with its last line replaced
    // (no need to write out every record again). False when that does not hold.
    bool ChangedAtEnd(std::string& out) {
        if (!state_ || !state_->Canonical) return false;
        const std::string* only = OnlyTouched();
        if (!only) return false;
        const std::string& name = *only;
        const auto it = records_->find(name);
        const bool last = it == records_->end() ? records_->empty() || records_->rbegin()->first < name
                                                : std::next(it) == records_->end();
        if (!last) return false;
        out = state_->Written;
        if (LastLineIsFor(out, name)) {
            // The last line goes: it is this entry's.
            const size_t start = out.rfind('\n', out.size() - 2);
            out.erase(start == std::string::npos ? 0 : start + 1);
        }
        if (it != records_->end()) AppendLine(out, name, it->second, Names());
        return true;
    }

    static bool WriteAll(int fd, const std::string& text) {
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    stdfs::path folder_;
    FolderCache* cache_;
    FolderCache::State* state_ = nullptr;
    uint64_t id_ = 0;
    std::vector<std::string> touched_;  // entries whose records were changed through this object
    std::map<std::string, Record>* records_ = nullptr;
    std::map<std::string, Record> own_;
    std::optional<std::set<std::string>> names_;
};

bool Present(const stdfs::path& path) {
    std::error_code error;
    return stdfs::exists(stdfs::symlink_status(path, error));
}

bool IsFolder(const stdfs::path& path) {
    std::error_code error;
    return stdfs::is_directory(stdfs::symlink_status(path, error));
}

// The host names of a folder that stand for Windows names (the side file and names that
// Windows could not spell are left out).
std::vector<std::string> FolderEntries(const stdfs::path& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (IsValidName(NameFromHost(name))) names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

// The stored entry of folder that the Windows name stands for: the name itself, the name
// in another letter case, or a short name handed out earlier.
std::optional<std::string> FindEntry(const stdfs::path& folder, const std::string& windowsName, FolderCache* cache) {
    const std::string direct = NameToHost(windowsName);
    if (Present(folder / direct)) return direct;
    if (const auto* state = cache ? cache->Get(folder) : nullptr) {
        // The index holds the first name of the folder's order in each letter case.
        if (const auto it = state->ByFolded.find(UpperName(windowsName)); it != state->ByFolded.end()) return it->second;
    } else {
        for (const auto& name : FolderEntries(folder))
            if (EqualNames(NameFromHost(name), windowsName)) return name;
    }
    // Short names handed out always hold a tilde ("PROGRA~1"): no other name can be one.
    if (windowsName.find('~') == std::string::npos) return std::nullopt;
    const FolderRecords records(folder, cache);
    for (const auto& [name, record] : records.All())
        if (!record.ShortName.empty() && EqualNames(record.ShortName, windowsName) && Present(folder / name))
            return name;
    return std::nullopt;
}

// The short name for a new entry of folder whose long name is not 8.3: the first free
// "~N" of its base. Windows hands them out as entries are made, so the folder made first
// gets "~1".
std::string NextShortName(FolderRecords& records, const stdfs::path& folder, const std::string& hostName) {
    std::string base;
    std::string extension;
    if (const auto* state = records.State()) {
        // From the folder kept: a candidate is taken by a present name of that spelling
        // (such a name is itself 8.3) or by the record of another present entry.
        ShortNameParts(NameFromHost(hostName), base, extension);
        for (int number = 1;; ++number) {
            std::string shortName = MakeShortName(base, extension, number);
            if (!state->ByFolded.count(shortName) && !records.ShortNameTaken(shortName, hostName)) return shortName;
        }
    }
    std::set<std::string> used;
    const std::set<std::string>& present = records.Names();
    for (const auto& other : present) {
        const std::string otherName = NameFromHost(other);
        if (IsValidName(otherName) && IsShortName(otherName)) used.insert(UpperName(otherName));
    }
    for (const auto& [other, record] : records.All())
        if (other != hostName && !record.ShortName.empty() && present.count(other))
            used.insert(UpperName(record.ShortName));
    ShortNameParts(NameFromHost(hostName), base, extension);
    for (int number = 1;; ++number) {
        std::string shortName = MakeShortName(base, extension, number);
        if (!used.count(shortName)) return shortName;
    }
}

// The short name a new entry keeps: handed out now when its long name is not 8.3.
std::string ShortNameForNew(FolderRecords& records, const stdfs::path& folder, const std::string& hostName) {
    return IsShortName(NameFromHost(hostName)) ? "" : NextShortName(records, folder, hostName);
}

// Writing a file sets its archive attribute again.
void MarkArchived(const stdfs::path& host, FolderCache* cache) {
    if (cache) cache->NewCall();
    FolderRecords records(host.parent_path(), cache);
    const std::string name = host.filename().string();
    const auto* record = records.Find(name);
    if (!record || !record->Attributes || (*record->Attributes & faArchive)) return;
    const uint32_t attributes = *record->Attributes | faArchive;
    if (attributes == faArchive)
        records.At(name).Attributes.reset();
    else
        records.At(name).Attributes = attributes;
    records.Save();
}

bool EndsWithSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

class HostFile : public File {
public:
    // recordDefault: the file was just made and its record holds the usual attributes
    // (archive set), so that a first write needs no look at the side file unless the
    // attributes are set in the meantime.
    HostFile(int fd, std::string key, bool writer, bool recordDefault, std::shared_ptr<OpenFiles> open,
             std::shared_ptr<FolderCache> cache)
        : fd_(fd), key_(std::move(key)), writer_(writer), recordDefault_(recordDefault), open_(std::move(open)),
          cache_(std::move(cache)) {
        if (recordDefault_) attributeSets_ = open_->ByPath[key_].AttributeSets;
        // A reader takes the file from the system in large blocks: callers read a few
        // kilobytes at a time, and each read of the system costs far more than a copy.
        if (!writer_) readAhead_ = std::make_unique<char[]>(kReadAhead);
    }
    ~HostFile() override { Close(); }

    int32_t Read(void* buffer, int32_t count) override {
        if (fd_ < 0 || count < 0) return -1;
        auto* out = static_cast<char*>(buffer);
        int32_t done = 0;
        while (done < count) {
            if (bufferedStart_ < bufferedEnd_) {
                const auto n = static_cast<int32_t>(std::min<int64_t>(count - done, bufferedEnd_ - bufferedStart_));
                std::memcpy(out + done, readAhead_.get() + bufferedStart_, static_cast<size_t>(n));
                bufferedStart_ += n;
                done += n;
                continue;
            }
            // A large request goes straight to its destination; a small one fills the block.
            const bool direct = !readAhead_ || count - done >= kReadAhead;
            char* into = direct ? out + done : readAhead_.get();
            const size_t want = direct ? static_cast<size_t>(count - done) : static_cast<size_t>(kReadAhead);
            const ssize_t n = ::read(fd_, into, want);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return done > 0 ? done : -1;
            if (n == 0) break;
            fdPosition_ += n;
            if (direct) {
                done += static_cast<int32_t>(n);
            } else {
                bufferedStart_ = 0;
                bufferedEnd_ = n;
            }
        }
        return done;
    }

    int32_t Write(const void* buffer, int32_t count) override {
        if (fd_ < 0 || count < 0 || !writer_) return -1;
        if (!archived_ && count > 0) {
            if (!recordDefault_ || open_->ByPath[key_].AttributeSets != attributeSets_) MarkArchived(key_, cache_.get());
            archived_ = true;
        }
        int32_t done = 0;
        while (done < count) {
            const ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) lastError_ = errno;
            if (n <= 0) return done > 0 ? done : -1;
            done += static_cast<int32_t>(n);
            fdPosition_ += n;
        }
        return done;
    }

    int64_t Seek(int64_t offset, SeekOrigin origin) override {
        if (fd_ < 0) return -1;
        // The position the caller sees lies before the bytes read ahead.
        const int64_t logical = fdPosition_ - (bufferedEnd_ - bufferedStart_);
        if (origin != SeekOrigin::End) {
            const int64_t target = origin == SeekOrigin::Begin ? offset : logical + offset;
            if (target >= fdPosition_ - bufferedEnd_ && target <= fdPosition_ && bufferedEnd_ > 0) {
                // Inside the block read ahead: no call to the system.
                bufferedStart_ = target - (fdPosition_ - bufferedEnd_);
                return target;
            }
            if (target < 0) return -1;
            bufferedStart_ = bufferedEnd_ = 0;
            const off_t position = ::lseek(fd_, static_cast<off_t>(target), SEEK_SET);
            if (position < 0) {
                fdPosition_ = ::lseek(fd_, 0, SEEK_CUR);
                return -1;
            }
            fdPosition_ = position;
            return position;
        }
        bufferedStart_ = bufferedEnd_ = 0;
        const off_t position = ::lseek(fd_, static_cast<off_t>(offset), SEEK_END);
        if (position < 0) {
            fdPosition_ = ::lseek(fd_, 0, SEEK_CUR);
            return -1;
        }
        fdPosition_ = position;
        return position;
    }

    int64_t Size() override {
        struct stat info {};
        if (fd_ < 0 || ::fstat(fd_, &info) != 0) return -1;
        return static_cast<int64_t>(info.st_size);
    }

    std::string LastErrorText() const override { return lastError_ ? std::strerror(lastError_) : ""; }

    bool SetDosTime(int32_t dosTime) override {
        // Setting a file's time needs write access, as on Windows.
        if (fd_ < 0 || !writer_) return false;
        const int64_t seconds = UnixFromDosTime(dosTime);
        if (seconds < 0) return false;
        struct timespec times[2] = {};
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(seconds);
        return ::futimens(fd_, times) == 0;
    }

    int32_t GetDosTime() override {
        struct stat info {};
        if (fd_ < 0 || ::fstat(fd_, &info) != 0) return -1;
        return DosTimeFromUnix(static_cast<int64_t>(info.st_mtime));
    }

    bool Close() override {
        if (fd_ < 0) return true;
        auto& count = open_->ByPath[key_];
        (writer_ ? count.Writers : count.Readers) -= 1;
        if (count.Readers <= 0 && count.Writers <= 0) open_->ByPath.erase(key_);
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        return closed;
    }

private:
    static constexpr int32_t kReadAhead = 128 * 1024;

    int fd_;
    std::string key_;
    bool writer_;
    bool recordDefault_;
    uint64_t attributeSets_ = 0;
    bool archived_ = false;
    std::shared_ptr<OpenFiles> open_;
    std::shared_ptr<FolderCache> cache_;
    int64_t fdPosition_ = 0;  // the position of the descriptor, after the block read ahead
    std::unique_ptr<char[]> readAhead_;
    int64_t bufferedStart_ = 0;  // the unread part of the block read ahead
    int64_t bufferedEnd_ = 0;
    int lastError_ = 0;  // errno of the last failed write
};

// The NUL device: takes every write, reads as empty, and is no file anywhere.
class NullFile : public File {
public:
    int32_t Read(void*, int32_t count) override { return count < 0 ? -1 : 0; }
    int32_t Write(const void*, int32_t count) override { return count < 0 ? -1 : count; }
    int64_t Seek(int64_t, SeekOrigin) override { return 0; }
    int64_t Size() override { return 0; }
    bool SetDosTime(int32_t) override { return false; }
    int32_t GetDosTime() override { return -1; }
    bool Close() override { return true; }
};

}  // namespace

int32_t DosTimeFromUnix(int64_t seconds) {
    const auto t = static_cast<time_t>(seconds);
    struct tm local {};
    if (!localtime_r(&t, &local)) return 0;
    int year = local.tm_year + 1900;
    if (year < 1980) return (1 << 5 | 1) << 16;  // 1 January 1980, the first DOS date
    if (year > 2107) year = 2107;
    const auto date = static_cast<uint32_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const auto time = static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return static_cast<int32_t>((date << 16) | time);
}

int64_t UnixFromDosTime(int32_t dosTime) {
    const auto value = static_cast<uint32_t>(dosTime);
    const uint32_t date = value >> 16;
    const uint32_t time = value & 0xFFFF;
    struct tm local {};
    local.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    local.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    local.tm_mday = static_cast<int>(date & 0x1F);
    local.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    local.tm_min = static_cast<int>((time >> 5) & 0x3F);
    local.tm_sec = static_cast<int>((time & 0x1F) * 2);
    local.tm_isdst = -1;
    if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 || local.tm_hour > 23 || local.tm_min > 59 ||
        local.tm_sec > 59)
        return -1;
    // mktime looks at the system's zone file again on every call, one system call per file
    // whose date is set. Away from a change of the zone's offset (none within a day either
    // side) the time is the same figure as UTC less that offset, which localtime_r gives
    // without a look at the file; near a change mktime settles it.
    struct tm asUtc = local;
    const time_t guess = timegm(&asUtc);
    const auto offsetAt = [](time_t t, long& offset) {
        struct tm probe {};
        if (!localtime_r(&t, &probe)) return false;
        offset = probe.tm_gmtoff;
        return true;
    };
    long offset = 0, before = 0, after = 0;
    if (guess != static_cast<time_t>(-1) && offsetAt(guess, offset)) {
        const time_t t = guess - offset;
        constexpr time_t kDay = 86400;
        if (offsetAt(t - kDay, before) && offsetAt(t + kDay, after) && before == offset && after == offset)
            return static_cast<int64_t>(t);
    }
    return static_cast<int64_t>(mktime(&local));
}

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

stdfs::path HostFileSystem::DriveFolder(char drive) const {
    const char upper = static_cast<char>(FoldCase(drive));
    if (const auto it = mapped_.find(upper); it != mapped_.end()) return it->second.Folder;
    return root_ / std::string(1, static_cast<char>(upper - 'A' + 'a'));
}

bool HostFileSystem::ReadOnlyDrive(char drive) const {
    const auto it = mapped_.find(static_cast<char>(FoldCase(drive)));
    return it != mapped_.end() && it->second.ReadOnly;
}

bool HostFileSystem::ReadOnlyHost(const stdfs::path& host) const {
    for (const auto& [letter, drive] : mapped_) {
        if (!drive.ReadOnly) continue;
        const auto rel = host.lexically_relative(drive.Folder);
        if (!rel.empty() && *rel.begin() != "..") return true;
    }
    return false;
}

std::optional<Located> HostFileSystem::Locate(const std::string& path) {
    if (path.size() > kMaxPath) return std::nullopt;
    const auto full = MakeFullPath(path, current_);
    if (!full) return std::nullopt;
    auto where = LocateFull(*full);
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

std::optional<Located> HostFileSystem::LocateFull(const WinPath& full) {
    // A device name stands for no file, in any folder.
    for (const auto& name : full.Names)
        if (!IsValidName(name) || DeviceOf(name) != DeviceKind::None) return std::nullopt;
    if (full.Format().size() > kMaxPath) return std::nullopt;

    cache_->NewCall();
    Located where;
    where.Full = full;
    where.Host = DriveFolder(full.Drive);
    // The folder kept of where.Host: its entries tell what each name is, so a path whose
    // folders are all kept needs no look-up per name.
    FolderCache::State* state = mapped_.count(static_cast<char>(FoldCase(full.Drive))) ? cache_->Get(where.Host)
                                                                                        : cache_->Own(where.Host);
    bool existing = state || IsFolder(where.Host);
    // Whether where.Host is a folder, when that is known without asking the system.
    std::optional<bool> folder;
    if (existing) folder = true;
    bool parentIsDirectory = false;
    for (const auto& name : full.Names) {
        parentIsDirectory = existing && (folder ? *folder : IsFolder(where.Host));
        folder.reset();
        if (parentIsDirectory) {
            if (!state) state = cache_->Get(where.Host);
            bool absent = false;
            if (state) {
                std::optional<std::string> found;
                if (const std::string direct = NameToHost(name); state->Names.count(direct)) {
                    found = direct;
                } else if (const auto it = state->ByFolded.find(UpperName(name)); it != state->ByFolded.end()) {
                    found = it->second;
                }
                if (found) {
                    const auto entry = state->Entries.find(*found);
                    where.Host /= *found;
                    if (entry == state->Entries.end()) {
                        state = nullptr;
                    } else {
                        folder = entry->second.Folder;
                        state = *folder ? cache_->Below(where.Host, state->Device, entry->second.Inode) : nullptr;
                    }
                    continue;
                }
                // Not among the names kept: only a short name handed out earlier can still
                // stand for an entry (such a name holds a tilde), and the side file tells.
                absent = name.find('~') == std::string::npos;
                state = nullptr;
            }
            if (!absent) {
                if (const auto found = FindEntry(where.Host, name, cache_.get())) {
                    where.Host /= *found;
                    continue;
                }
            }
        }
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
    struct stat info {};
    if (::lstat(host.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::nullopt;
    std::error_code error;
    return faReparsePoint | (stdfs::is_directory(host, error) ? faDirectory : faArchive);
}

uint32_t HostFileSystem::AttributesOf(const Located& where) {
    if (where.Full.IsRoot()) return faDirectory;
    if (!where.IsDirectory)
        if (const auto link = LinkAttributes(where.Host)) return *link;
    const FolderRecords records(where.Host.parent_path(), cache_.get());
    const auto* record = records.Find(where.Host.filename().string());
    if (where.IsDirectory) return faDirectory | (record && record->Attributes ? *record->Attributes : 0);
    const uint32_t attributes = record && record->Attributes ? *record->Attributes : faArchive;
    return attributes == 0 ? faNormal : attributes;
}

bool HostFileSystem::IsOpen(const stdfs::path& host) const { return open_->ByPath.count(host.string()) != 0; }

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
        if (DeviceOf(device->Names.back()) != DeviceKind::Null) return nullptr;
        const auto folder = LocateFull(device->Parent());
        return folder && folder->IsDirectory ? std::make_unique<NullFile>() : nullptr;
    }
    const auto where = Locate(path);
    // A path ending in a separator names a folder: no file is opened or made under it.
    if (!where || where->Full.IsRoot() || where->IsDirectory || where->TrailingSeparator) return nullptr;
    const bool writer = mode != OpenMode::Read;
    if (writer && ReadOnlyDrive(where->Full.Drive)) return nullptr;
    const std::string key = where->Host.string();
    const auto open = open_->ByPath.find(key);
    if (open != open_->ByPath.end() && (writer || open->second.Writers > 0)) return nullptr;

    int flags = O_CLOEXEC | (writer ? O_RDWR : O_RDONLY);
    if (mode == OpenMode::Create) {
        if (!where->ParentIsDirectory) return nullptr;
        if (where->Exists && (AttributesOf(*where) & (faReadOnly | faHidden | faSysFile))) return nullptr;
        flags |= O_CREAT | O_TRUNC;
    } else {
        if (!where->Exists) return nullptr;
        if (writer && (AttributesOf(*where) & faReadOnly)) return nullptr;
    }
    const int fd = ::open(key.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    bool recordDefault = false;
    if (mode == OpenMode::Create) {
        if (!where->Exists) cache_->Added(where->Host.parent_path(), where->Host.filename().string(), false);
        FolderRecords records(where->Host.parent_path(), cache_.get());
        const std::string name = where->Host.filename().string();
        std::string shortName;
        if (!where->Exists) shortName = ShortNameForNew(records, where->Host.parent_path(), name);
        // The side file is written only when the entry's record changes.
        const auto* record = records.Find(name);
        const bool unchanged = where->Exists ? !record || !record->Attributes
                                             : shortName.empty() && (!record || (!record->Attributes && record->ShortName.empty()));
        recordDefault = unchanged;
        if (!unchanged) {
            if (!where->Exists) records.At(name).ShortName = shortName;
            records.At(name).Attributes.reset();
            recordDefault = records.Save();
        }
    }
    auto& count = open_->ByPath[key];
    (writer ? count.Writers : count.Readers) += 1;
    return std::make_unique<HostFile>(fd, key, writer, recordDefault, open_, cache_);
}

uint32_t HostFileSystem::GetAttributes(const std::string& path) {
    const auto where = Locate(path);
    if (!where || !where->Exists) return kInvalidAttributes;
    return AttributesOf(*where);
}

bool HostFileSystem::SetAttributes(const std::string& path, uint32_t attributes) {
    const auto where = Locate(path);
    if (!where || !where->Exists || ReadOnlyDrive(where->Full.Drive)) return false;
    if (where->Full.IsRoot()) return true;
    if (const auto open = open_->ByPath.find(where->Host.string()); open != open_->ByPath.end())
        ++open->second.AttributeSets;
    FolderRecords records(where->Host.parent_path(), cache_.get());
    auto& record = records.At(where->Host.filename().string());
    const uint32_t stored = attributes & kStoredBits;
    const uint32_t usual = where->IsDirectory ? 0 : faArchive;
    const std::optional<uint32_t> wanted = stored == usual ? std::nullopt : std::optional<uint32_t>(stored);
    // Nothing to write when the record holds these attributes already.
    if (record.Attributes == wanted) return true;
    record.Attributes = wanted;
    return records.Save();
}

bool HostFileSystem::DeleteFile(const std::string& path) {
    const auto where = Locate(path);
    if (!where || !where->Exists || where->IsDirectory || ReadOnlyDrive(where->Full.Drive)) return false;
    // A link to a folder is removed as a folder, as on Windows.
    if (const auto link = LinkAttributes(where->Host); link && (*link & faDirectory)) return false;
    if ((AttributesOf(*where) & faReadOnly) || IsOpen(where->Host)) return false;
    return RemoveEntry(where->Host);
}

bool HostFileSystem::RemoveEntry(const stdfs::path& host) {
    std::error_code error;
    cache_->Forget(host.parent_path());
    if (!stdfs::remove(host, error)) return false;
    FolderRecords records(host.parent_path(), cache_.get());
    records.Forget(host.filename().string());
    records.Save();
    return true;
}

bool HostFileSystem::RenameFile(const std::string& from, const std::string& to) {
    const auto source = Locate(from);
    const auto target = Locate(to);
    if (!source || !target || !source->Exists || source->Full.IsRoot() || target->Full.IsRoot()) return false;
    if (ReadOnlyDrive(source->Full.Drive) || ReadOnlyDrive(target->Full.Drive)) return false;
    if (!target->ParentIsDirectory || IsOpen(source->Host)) return false;
    const bool sameEntry = target->Exists && target->Host == source->Host;
    if (target->Exists && !sameEntry) return false;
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
    if (const auto* record = from_records.Find(source->Host.filename().string())) attributes = record->Attributes;
    from_records.Forget(source->Host.filename().string());
    const std::string name = destination.filename().string();
    if (source->Host.parent_path() == destination.parent_path()) {
        from_records.At(name) = {attributes, ShortNameForNew(from_records, destination.parent_path(), name)};
        return from_records.Save();
    }
    from_records.Save();
    FolderRecords to_records(destination.parent_path(), cache_.get());
    to_records.At(name) = {attributes, ShortNameForNew(to_records, destination.parent_path(), name)};
    return to_records.Save();
}

bool HostFileSystem::CreateDirectory(const std::string& path) {
    const auto where = Locate(path);
    if (!where || where->Exists || where->Full.IsRoot() || !where->ParentIsDirectory) return false;
    if (ReadOnlyDrive(where->Full.Drive)) return false;
    std::error_code error;
    if (!stdfs::create_directory(where->Host, error)) return false;
    cache_->Added(where->Host.parent_path(), where->Host.filename().string(), true);
    FolderRecords records(where->Host.parent_path(), cache_.get());
    const std::string name = where->Host.filename().string();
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
        if (!link || !(*link & faDirectory)) return false;
        return RemoveEntry(where->Host);
    }
    // The current directory is in use, as it is for a Windows process.
    const auto current = LocateFull(current_);
    if (current && current->Exists && current->Host == where->Host) return false;
    std::error_code error;
    for (stdfs::directory_iterator it(where->Host, error), end; !error && it != end; it.increment(error))
        if (it->path().filename() != kRecordsFileName) return false;
    if (error) return false;
    cache_->Forget(where->Host);
    cache_->Forget(where->Host.parent_path());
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
    if (mask.empty()) return {};
    std::string plainMask;
    for (char c : mask)
        if (c != '*' && c != '?') plainMask += c;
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
        if (::lstat(where.Host.c_str(), &info) == 0) {
            rec.Size = where.IsDirectory ? 0 : static_cast<int64_t>(info.st_size);
            rec.Time = DosTimeFromUnix(static_cast<int64_t>(info.st_mtime));
        }
        found.push_back(std::move(rec));
    };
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
        if (where && where->Exists && !where->Full.IsRoot())
            admit(NameFromHost(where->Host.filename().string()), *where);
        return found;
    }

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
    if (ReadOnlyDrive(where->Full.Drive)) {
        freeBytes = 0;
        return true;
    }
    struct statvfs info {};
    if (::statvfs(drive.c_str(), &info) != 0) return false;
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
        const auto where = Locate(text + name);
        if (!where || !where->Exists || where->Full.IsRoot()) return "";
        text += ShortNameOf(where->Host.parent_path(), where->Host.filename().string());
    }
    const auto whole = Locate(path);
    return whole && whole->Exists ? text : "";
}

std::string HostFileSystem::GetFullPathName(const std::string& path) {
    if (path.size() > kMaxPath) return "";
    const auto full = MakeFullPath(path, current_);
    if (!full) return "";
    std::string text = full->Format();
    if (!full->IsRoot() && EndsWithSeparator(path)) text += "\\";
    return text.size() > kMaxPath ? "" : text;
}

std::string HostFileSystem::GetWindowsDirectory() { return kWindowsDirectory; }

}  // namespace tarnwick::platform::host
