// Byte streams in the manner of the window toolkit's TStream: the compression engine and
// the segment reader read and write through them. FileStream sits on the platform's files;
// MemoryStream keeps its bytes in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace tarnwick {

class Stream {
public:
    virtual ~Stream() = default;
    // Up to count bytes; the count done (0 at the end).
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    virtual int64_t Seek(int64_t offset, platform::SeekOrigin origin) = 0;

    int64_t Position() { return Seek(0, platform::SeekOrigin::Current); }
    void SetPosition(int64_t position) { Seek(position, platform::SeekOrigin::Begin); }
    virtual int64_t Size();

    // Exactly count bytes, or EReadError / EWriteError ("Stream read error",
    // "Stream write error").
    void ReadBuffer(void* buffer, int32_t count);
    void WriteBuffer(const void* buffer, int32_t count);
    // Copies count bytes from source at its position (all of it from the start when count is 0),
    // through an 8192-byte buffer. Returns the count copied.
    int64_t CopyFrom(Stream& source, int64_t count);

protected:
    // What a failed write reports beside its fixed message: the file and the system's reason.
    virtual std::string WriteTargetName() const { return {}; }
    virtual std::string WriteFailureReason() const { return {}; }
};

enum class FileMode { OpenRead, OpenReadWrite, Create };

class FileStream : public Stream {
public:
    // Throws EFOpenError (OpenRead, OpenReadWrite) or EFCreateError (Create) naming the path.
    FileStream(const std::string& path, FileMode mode);
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, platform::SeekOrigin origin) override;
    int64_t Size() override;
    platform::File& Handle() { return *file_; }
    const std::string& FileName() const { return path_; }

protected:
    std::string WriteTargetName() const override { return path_; }
    std::string WriteFailureReason() const override { return file_->LastErrorText(); }

private:
    std::string path_;
    std::unique_ptr<platform::File> file_;
};

class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, platform::SeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
    std::vector<uint8_t>& Bytes() { return bytes_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    void Clear() { bytes_.clear(); position_ = 0; }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

}  // namespace tarnwick
