/*
 * Implements the shared Stream helpers on top of the three virtual calls Read, Write and Seek,
 * plus the file and memory streams behind them. Size, ReadBuffer, WriteBuffer and CopyFrom use
 * only those calls, so every subclass gets them. FileStream forwards to a platform file opened
 * through the backend in use, and MemoryStream keeps a byte vector and a cursor.
 */
#include "platform/Stream.h"

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/Platform.h"

namespace tarnwick {

int64_t Stream::Size() {
    const int64_t here = Position();
    const int64_t end = Seek(0, platform::SeekOrigin::End);
    // Seeking to the end moves the position, so it is put back; the end offset is the size.
    Seek(here, platform::SeekOrigin::Begin);
    return end;
}

void Stream::ReadBuffer(void* buffer, int32_t count) {
    // A zero count succeeds without calling Read; a short read, the end of the stream included,
    // throws.
    if (count != 0 && Read(buffer, count) != count) throw EReadError();
}

void Stream::WriteBuffer(const void* buffer, int32_t count) {
    // The error carries the file name and the system reason that a subclass supplies; the base
    // class gives empty strings.
    if (count != 0 && Write(buffer, count) != count) throw EWriteError(WriteTargetName(), WriteFailureReason());
}

int64_t Stream::CopyFrom(Stream& source, int64_t count) {
    if (count == 0) {
        // A count of 0 means the whole source, so it is rewound first and its earlier position is
        // lost.
        source.SetPosition(0);
        count = source.Size();
    }
    constexpr int32_t kChunk = 8192;
    uint8_t buffer[kChunk];
    int64_t copied = 0;
    while (copied < count) {
        // The last chunk is shorter: copying 20000 bytes moves 8192, 8192, then 3616.
        const auto n = static_cast<int32_t>(std::min<int64_t>(kChunk, count - copied));
        // If the source runs out, this throws EReadError after the earlier chunks have already
        // been written.
        source.ReadBuffer(buffer, n);
        WriteBuffer(buffer, n);
        copied += n;
    }
    return copied;
}

FileStream::FileStream(const std::string& path, FileMode mode) : path_(path) {
    const auto openMode = mode == FileMode::Create         ? platform::OpenMode::Create
                          : mode == FileMode::OpenReadWrite ? platform::OpenMode::ReadWrite
                                                            : platform::OpenMode::Read;
    file_ = platform::Files().Open(path, openMode);
    if (!file_) {
        // A failed Create raises EFCreateError; both open modes raise EFOpenError.
        if (mode == FileMode::Create) throw EFCreateError(path);
        throw EFOpenError(path);
    }
}

int32_t FileStream::Read(void* buffer, int32_t count) {
    const int32_t n = file_->Read(buffer, count);
    // A negative answer from the platform file counts as zero bytes, so ReadBuffer and WriteBuffer
    // see a short transfer.
    return n < 0 ? 0 : n;
}

int32_t FileStream::Write(const void* buffer, int32_t count) {
    const int32_t n = file_->Write(buffer, count);
    return n < 0 ? 0 : n;
}

int64_t FileStream::Seek(int64_t offset, platform::SeekOrigin origin) { return file_->Seek(offset, origin); }

int64_t FileStream::Size() { return file_->Size(); }

int32_t MemoryStream::Read(void* buffer, int32_t count) {
    // A position at or past the end reads nothing.
    if (count <= 0 || position_ >= bytes_.size()) return 0;
    const size_t n = std::min<size_t>(static_cast<size_t>(count), bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<int32_t>(n);
}

int32_t MemoryStream::Write(const void* buffer, int32_t count) {
    if (count <= 0) return 0;
    const size_t end = position_ + static_cast<size_t>(count);
    // Writing past the end grows the vector; any gap left by an earlier Seek beyond the end is
    // filled with zero bytes by resize.
    if (end > bytes_.size()) bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

int64_t MemoryStream::Seek(int64_t offset, platform::SeekOrigin origin) {
    int64_t base = 0;
    if (origin == platform::SeekOrigin::Current) base = static_cast<int64_t>(position_);
    if (origin == platform::SeekOrigin::End) base = static_cast<int64_t>(bytes_.size());
    const int64_t target = base + offset;
    // A target before the start leaves the position unchanged; positions past the end are allowed.
    if (target >= 0) position_ = static_cast<size_t>(target);
    return static_cast<int64_t>(position_);
}

}  // namespace tarnwick
