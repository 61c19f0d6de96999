// The records of one host folder's side file, read through the folder cache when it
// holds the folder, and the look-ups of entries by Windows name and short name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/host/HostFolderCache.h"
#include "platform/host/WinPath.h"

namespace tarnwick::platform::host {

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

bool Present(const stdfs::path& path);
bool IsFolder(const stdfs::path& path);

// The host names of a folder that stand for Windows names (the side file and names that
// Windows could not spell are left out).
std::vector<std::string> FolderEntries(const stdfs::path& folder);

// The stored entry of folder that the Windows name stands for: the name itself, the name
// in another letter case, or a short name handed out earlier.
std::optional<std::string> FindEntry(const stdfs::path& folder, const std::string& windowsName, FolderCache* cache);

// The short name for a new entry of folder whose long name is not 8.3: the first free
// "~N" of its base. Windows hands them out as entries are made, so the folder made first
// gets "~1".
std::string NextShortName(FolderRecords& records, const stdfs::path& folder, const std::string& hostName);

// The short name a new entry keeps: handed out now when its long name is not 8.3.
std::string ShortNameForNew(FolderRecords& records, const stdfs::path& folder, const std::string& hostName);

// Writing a file sets its archive attribute again.
void MarkArchived(const stdfs::path& host, FolderCache* cache);

}  // namespace tarnwick::platform::host
