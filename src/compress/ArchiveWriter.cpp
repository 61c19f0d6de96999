// Writing multi-file archives: the header, then per entry its header, name and coded data;
// the sizes and the checksum are patched into the entry header once the data is written.
#include <algorithm>

#include "compress/Compress.h"
#include "compress/Methods.h"
#include "platform/Platform.h"

namespace tarnwick::compress {

namespace {

// A window of size bytes of a source, from its position: the encoder reads (and may seek)
// inside it, and the wrapping sum of every byte is taken the first time it is read.
class SummingSource : public Stream {
public:
    // The inner position at construction becomes offset 0 of the window. Every later offset, seek
    // and the final LeaveAtEnd are measured from it.
    SummingSource(Stream& inner, int64_t size) : inner_(inner), start_(inner.Position()), size_(size) {}

    int32_t Read(void* buffer, int32_t count) override {
        // A request is clamped to the bytes left in the window, and a negative count reads
        // nothing. For example, with size 10 and position 8, a request for 4096 bytes reads at
        // most 2.
        const auto n0 = static_cast<int32_t>(std::clamp<int64_t>(size_ - position_, 0, std::max(count, 0)));
        if (n0 == 0) return 0;
        const int32_t n = inner_.Read(buffer, n0);
        if (n <= 0) return 0;
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        for (int32_t i = 0; i < n; ++i) {
            // A byte is added to the sum only the first time its offset is passed, so rereading
            // after a backward seek does not count it twice. For example, after reading offsets 0
            // to 99, seeking to 50 and reading 100 bytes, only offsets 100 to 149 are added.
            if (position_ + i >= highWater_) sum_ += bytes[i];
        }
        position_ += n;
        highWater_ = std::max(highWater_, position_);
        return n;
    }
    // The window is read-only for the encoder: a write stores nothing.
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t offset, platform::SeekOrigin origin) override {
        int64_t base = 0;
        if (origin == platform::SeekOrigin::Current) base = position_;
        if (origin == platform::SeekOrigin::End) base = size_;
        // The target is clamped to the range 0 to size. The inner stream follows to start +
        // position, so the next Read continues there.
        position_ = std::clamp<int64_t>(base + offset, 0, size_);
        inner_.SetPosition(start_ + position_);
        return position_;
    }
    int64_t Size() override { return size_; }

    // This is true only once every offset of the window has been read at least once, so that Sum
    // covers all of the entry's bytes.
    bool ReadAll() const { return highWater_ == size_; }
    int32_t Sum() const { return static_cast<int32_t>(sum_); }
    // After encoding, the source is placed just past the window, wherever the encoder's last seek
    // left it.
    void LeaveAtEnd() { inner_.SetPosition(start_ + size_); }

private:
    Stream& inner_;
    int64_t start_;
    int64_t size_;
    int64_t position_ = 0;
    int64_t highWater_ = 0;
    uint32_t sum_ = 0;
};

using Encoder = void (*)(Stream& source, int64_t size, EncodeSink& sink);

// coCustom and any unknown method map to nullptr, which AddEntry refuses before it writes
// anything.
Encoder EncoderOf(TCompressionMethod method) {
    switch (method) {
        case coNone: return EncodeStored;
        case coRLE: return EncodeRLE;
        case coLZH: return EncodeLZH;
        case coLZH5: return EncodeLH5;
        default: return nullptr;
    }
}

void WriteHeader(Stream& destination, const TCompressHeader& header) {
    uint8_t bytes[kArchiveHeaderSize];
    header.Encode(bytes);
    destination.WriteBuffer(bytes, kArchiveHeaderSize);
}

void WriteEntryHeader(Stream& destination, const TCompressedEntryHeader& header) {
    uint8_t bytes[kEntryHeaderSize];
    header.Encode(bytes);
    destination.WriteBuffer(bytes, kEntryHeaderSize);
}

// LockLevel is 2 whenever the key is positive. methodID must have three characters; the
// constructor checks this before the first call.
TCompressHeader ArchiveHeader(const std::string& methodID, int32_t key, int32_t total) {
    TCompressHeader header;
    for (int i = 0; i < 3; ++i) header.MethodID[i] = methodID[static_cast<size_t>(i)];
    header.TotalSize = total;
    header.ArchiveType = caMulti;
    header.LockLevel = key > 0 ? 2 : 0;
    return header;
}

}  // namespace

ArchiveWriter::ArchiveWriter(Stream& destination, const std::string& methodID, int32_t key)
    : destination_(destination), key_(key) {
    if (methodID.size() != 3) throw EArchiveWriteError("A method ID has three characters: \"" + methodID + "\"");
    methodID_ = methodID;
    // The header position is remembered so that Finish can rewrite the header in place. Until then
    // the header is written with a TotalSize of 0.
    headerPosition_ = destination.Position();
    WriteHeader(destination_, ArchiveHeader(methodID_, key_, 0));
}

TCompressedFileInfo ArchiveWriter::AddEntry(const ArchiveEntry& entry, Stream& source, int32_t size) {
    if (finished_) throw EArchiveWriteError("The archive is already finished");
    if (entry.Name.empty()) throw EArchiveWriteError("An entry needs a name");
    // The name length must fit the 16-bit NameLength field of the entry header.
    if (entry.Name.size() > 32767) throw EArchiveWriteError("Entry name too long: " + entry.Name);
    if (LeavesTargetFolder(entry.Name)) throw EUnsafeEntryName(entry.Name);
    if (entry.LockLevel < 0 || entry.LockLevel > 2)
        throw EArchiveWriteError("Lock level must be 0, 1 or 2: " + entry.Name);
    if (entry.LockLevel > 0 && key_ == 0) throw EArchiveWriteError("A locked entry needs a key: " + entry.Name);
    const Encoder encode = EncoderOf(entry.Method);
    if (!encode) throw EArchiveWriteError("No encoder for the method of " + entry.Name);
    // The uncompressed sizes of all entries are summed and must stay within kMaxSize, because the
    // archive header stores that total as a 32-bit value.
    if (size < 0 || total_ + size > kMaxSize) throw EArchiveWriteError("Archive too large at " + entry.Name);

    // CompressedSize and Checksum are still unknown here. The header is written with them first
    // and patched once the coded data is done.
    TCompressedEntryHeader header;
    header.NameLength = static_cast<int16_t>(entry.Name.size());
    header.FileDate = entry.FileDate;
    header.Attributes = static_cast<int16_t>(entry.Attributes);
    header.UncompressedSize = size;
    header.Method = entry.Method;
    header.LockLevel = entry.LockLevel;

    const int64_t entryPosition = destination_.Position();
    WriteEntryHeader(destination_, header);
    destination_.WriteBuffer(entry.Name.data(), header.NameLength);

    SummingSource window(source, size);
    // Only lock level 2 ciphers the data with the key. Level 1 adds the key to the checksum only.
    EncodeSink sink(destination_, entry.LockLevel == 2 ? key_ : 0);
    encode(window, size, sink);
    sink.Flush();
    // If the encoder skipped any bytes, the checksum would not cover the whole entry, so the entry
    // is refused.
    if (!window.ReadAll()) throw EArchiveWriteError("The encoder did not read all of " + entry.Name);
    window.LeaveAtEnd();
    if (sink.Count() > kMaxSize) throw EArchiveWriteError("Coded data too large: " + entry.Name);

    header.CompressedSize = static_cast<int32_t>(sink.Count());
    header.Checksum = window.Sum();
    if (entry.LockLevel > 0) {
        // A locked entry stores the sum plus the key, wrapping modulo 2^32. For example, a sum of
        // 1000 with key 7 is stored as 1007. ExpandEntry checks this by adding Key to its own sum.
        header.Checksum = static_cast<int32_t>(static_cast<uint32_t>(header.Checksum) + static_cast<uint32_t>(key_));
    }
    const int64_t end = destination_.Position();
    // The writer seeks back to patch the entry header, then returns to the end so that the next
    // entry follows the coded data.
    destination_.SetPosition(entryPosition);
    WriteEntryHeader(destination_, header);
    destination_.SetPosition(end);

    total_ += size;
    ++entries_;

    TCompressedFileInfo info;
    info.FileDate = header.FileDate;
    info.Attributes = entry.Attributes;
    info.UncompressedSize = header.UncompressedSize;
    info.CompressedSize = header.CompressedSize;
    info.Method = entry.Method;
    info.Checksum = header.Checksum;
    info.EntryOffset = static_cast<int32_t>(entryPosition);
    info.Locked = entry.LockLevel > 0;
    return info;
}

TCompressedFileInfo ArchiveWriter::AddFile(const ArchiveEntry& entry, const std::string& filePath) {
    FileStream file(filePath, FileMode::OpenRead);
    const int64_t size = file.Size();
    if (size > kMaxSize) throw EArchiveWriteError("File too large for an archive: " + filePath);
    ArchiveEntry withFileData = entry;
    // A FileDate or Attributes of 0 in the entry means that the value is taken from the file
    // itself.
    if (withFileData.FileDate == 0) withFileData.FileDate = file.Handle().GetDosTime();
    if (withFileData.Attributes == 0) {
        const uint32_t attributes = platform::Files().GetAttributes(filePath);
        if (attributes != platform::kInvalidAttributes) {
            // The directory bit is cleared, so the entry always expands as a file.
            withFileData.Attributes = static_cast<uint16_t>(attributes & ~platform::faDirectory);
        }
    }
    // size was checked against kMaxSize above, so the narrowing cast keeps its value.
    return AddEntry(withFileData, file, static_cast<int32_t>(size));
}

void ArchiveWriter::Finish() {
    // Calling Finish again does nothing. After Finish, AddEntry throws.
    if (finished_) return;
    const int64_t end = destination_.Position();
    destination_.SetPosition(headerPosition_);
    // The header is rewritten with the real total, and the stream is returned to the archive's
    // end.
    WriteHeader(destination_, ArchiveHeader(methodID_, key_, static_cast<int32_t>(total_)));
    destination_.SetPosition(end);
    finished_ = true;
}

}  // namespace tarnwick::compress
