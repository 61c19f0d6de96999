#include "platform/host/HostOpenFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/host/DosTime.h"
#include "platform/host/HostFolderRecords.h"

namespace tarnwick::platform::host {

namespace {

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

std::unique_ptr<File> MakeHostFile(int fd, std::string key, bool writer, bool recordDefault,
                                   std::shared_ptr<OpenFiles> open, std::shared_ptr<FolderCache> cache) {
    return std::make_unique<HostFile>(fd, std::move(key), writer, recordDefault, std::move(open), std::move(cache));
}

std::unique_ptr<File> MakeNullFile() { return std::make_unique<NullFile>(); }

}  // namespace tarnwick::platform::host
