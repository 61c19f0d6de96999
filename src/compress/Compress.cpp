// TCompress: the archive header, the method IDs, the method run and the expansion of one
// entry with its key and checksum tests.
#include "compress/Compress.h"

#include <array>
#include <cstring>

#include "compress/Methods.h"
#include "platform/LittleEndian.h"

namespace tarnwick::compress {

namespace {

// These five bytes must open every archive header. ReadArchiveHeader compares them after decoding.
constexpr uint8_t kMagic[5] = {'K', 'V', 'A', 'R', 0x1A};

// Method IDs in the order they are tested; the index is the method ordinal.
constexpr std::array<const char*, 5> kMethodIDs = {"NON", "RLE", "LZH", "CUS", "LH5"};

// The expander of each method ordinal; count is the entry's uncompressed size. Ordinal 3
// (coCustom) is expanded by OnExpand and ordinals of 5 and above run nothing.
using Expander = void (*)(TCompThreadSafety& run, int32_t count);
// The table is indexed by the method byte of the entry header. Slot 3 is nullptr because OnExpand
// handles custom data.
constexpr std::array<Expander, 5> kExpanders = {
    [](TCompThreadSafety& run, int32_t) { ExpandStored(run); },
    [](TCompThreadSafety& run, int32_t) { ExpandRLE(run); },
    [](TCompThreadSafety& run, int32_t count) { ExpandLZH(run, count); },
    nullptr,
    [](TCompThreadSafety& run, int32_t count) { ExpandLH5(run, count); },
};

bool IsLocked(int32_t lockLevel) { return lockLevel > 0; }
// Level 1 only locks an entry, which means it needs a key and its checksum is keyed. Level 2 also
// ciphers the data.
bool IsCiphered(int32_t lockLevel) { return lockLevel == 2; }

}  // namespace

std::string MethodID(TCompressionMethod method) {
    // An ordinal outside the table gives an empty ID instead of failing.
    return method < kMethodIDs.size() ? kMethodIDs[method] : "";
}

// The header is laid out little-endian: 5 magic bytes, a 3-byte ID, TotalSize at offset 8, the
// type byte at 12, Reserved at 13 and LockLevel at 17.
void TCompressHeader::Encode(uint8_t (&bytes)[kArchiveHeaderSize]) const {
    std::memcpy(bytes, Magic, 5);
    std::memcpy(bytes + 5, MethodID, 3);
    le::PutI32(bytes + 8, TotalSize);
    bytes[12] = ArchiveType;
    le::PutI32(bytes + 13, Reserved);
    le::PutI32(bytes + 17, LockLevel);
}

void TCompressHeader::Decode(const uint8_t (&bytes)[kArchiveHeaderSize]) {
    std::memcpy(Magic, bytes, 5);
    std::memcpy(MethodID, bytes + 5, 3);
    TotalSize = le::I32(bytes + 8);
    ArchiveType = bytes[12];
    Reserved = le::I32(bytes + 13);
    LockLevel = le::I32(bytes + 17);
}

// The entry header is laid out little-endian at offsets 0, 2, 6, 8, 12, 16, 17 and 21, with the
// 1-byte Method at 16. The entry name follows the header.
void TCompressedEntryHeader::Encode(uint8_t (&bytes)[kEntryHeaderSize]) const {
    le::PutI16(bytes, NameLength);
    le::PutI32(bytes + 2, FileDate);
    le::PutI16(bytes + 6, Attributes);
    le::PutI32(bytes + 8, UncompressedSize);
    le::PutI32(bytes + 12, CompressedSize);
    bytes[16] = Method;
    le::PutI32(bytes + 17, Checksum);
    le::PutI32(bytes + 21, LockLevel);
}

void TCompressedEntryHeader::Decode(const uint8_t (&bytes)[kEntryHeaderSize]) {
    NameLength = le::I16(bytes);
    FileDate = le::I32(bytes + 2);
    Attributes = le::I16(bytes + 6);
    UncompressedSize = le::I32(bytes + 8);
    CompressedSize = le::I32(bytes + 12);
    Method = bytes[16];
    Checksum = le::I32(bytes + 17);
    LockLevel = le::I32(bytes + 21);
}

bool LeavesTargetFolder(const std::string& entryName) {
    // Windows trims trailing dots and blanks from a path component, so any component made
    // only of dots and blanks with at least two dots may climb a level.
    size_t start = 0;
    // The test is `<=` so that a component after a trailing separator is also visited. An empty
    // component never counts. For example, "a\..\b" and "a\. .\b" are refused, while "a\...txt"
    // passes.
    while (start <= entryName.size()) {
        size_t end = entryName.find_first_of("\\/", start);
        if (end == std::string::npos) end = entryName.size();
        int dots = 0;
        bool onlyDotsAndBlanks = end > start;
        for (size_t i = start; i < end; ++i) {
            if (entryName[i] == '.') {
                ++dots;
            } else if (entryName[i] != ' ') {
                onlyDotsAndBlanks = false;
                break;
            }
        }
        if (onlyDotsAndBlanks && dots >= 2) return true;
        start = end + 1;
    }
    return false;
}

int32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
    // Seven bits hold the years since 1980, then the month and the day. The time packs the hour,
    // the minute and the seconds halved. For example, 12:30:10 gives 12<<11 | 30<<5 | 5 = 25541.
    const auto date = static_cast<uint32_t>(((year - 1980) & 0x7F) << 9 | (month & 0x0F) << 5 | (day & 0x1F));
    const auto time = static_cast<uint32_t>((hour & 0x1F) << 11 | (minute & 0x3F) << 5 | ((second / 2) & 0x1F));
    return static_cast<int32_t>(date << 16 | time);
}

TCompress::TCompress() : state_(std::make_unique<TCompThreadSafety>()) {}
TCompress::~TCompress() = default;

void TCompress::SetTargetPath(const std::string& path) {
    targetPath_ = path;
    // A trailing backslash is added so that entry names can be appended directly. An empty path
    // stays empty, which leaves names relative.
    if (!targetPath_.empty() && targetPath_.back() != '\\') targetPath_ += '\\';
}

// The built-in IDs are tried first. Only then may OnRecognize claim an ID as custom, and an ID
// that nobody claims throws.
TCompressionMethod TCompress::MethodFromID(const std::string& id) {
    for (size_t i = 0; i < kMethodIDs.size(); ++i) {
        if (id == kMethodIDs[i]) return static_cast<TCompressionMethod>(i);
    }
    if (OnRecognize) {
        bool recognized = false;
        OnRecognize(id, recognized);
        if (recognized) return coCustom;
    }
    throw EUnrecognizedCompressionMethod(id);
}

void TCompress::ReadArchiveHeader(Stream& source, TCompressHeader& header, std::string& id) {
    id.assign(3, ' ');
    // A source with fewer bytes left than a header is treated as an empty archive, with a blank ID
    // and a total of 0, and no exception.
    if (source.Size() - source.Position() < kArchiveHeaderSize) {
        // Too short to hold a header: an empty archive.
        BuildArchiveHeader(header, id, 0, caMulti);
        return;
    }
    uint8_t bytes[kArchiveHeaderSize] = {};
    source.Read(bytes, kArchiveHeaderSize);
    header.Decode(bytes);
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) throw EInvalidHeader();
    if (header.ArchiveType != caMulti) throw EInvalidHeaderArchiveType();
    id.assign(header.MethodID, 3);
    // The result is discarded. The call is made only so that an unrecognised ID throws here,
    // before any entry is read.
    MethodFromID(id);
}

void TCompress::BuildArchiveHeader(TCompressHeader& header, const std::string& id, int32_t totalSize,
                                   uint8_t archiveType) const {
    std::memcpy(header.Magic, kMagic, sizeof kMagic);
    for (size_t i = 0; i < 3; ++i) header.MethodID[i] = i < id.size() ? id[i] : ' ';
    header.TotalSize = totalSize;
    header.ArchiveType = archiveType;
    header.Reserved = 0;
    header.LockLevel = Key > 0 ? 2 : 0;
}

void TCompress::RunMethod(Stream& destination, Stream& source, bool ciphered, int32_t& sum, uint8_t method,
                          int32_t uncompressedSize, int32_t inputSize) {
    const TShowProgressEvent progress = OnShowProgress;
    if (progress) {
        int32_t percent = 0;
        progress(percent);
        // A handler that answers -1 skips the method entirely. Nothing is written, and the
        // caller's sum stays 0.
        if (percent == -1) return;
    }
    TCompThreadSafety& run = *state_;
    // The data is deciphered only when the entry is ciphered and a nonzero Key is set.
    run.BeginRun(destination, source, ciphered && Key != 0, Key, inputSize, progress);
    run.GuardOverrun(true);
    try {
        // An ordinal without an expander runs nothing, but the run is still finished and its sum
        // is taken.
        if (method < kExpanders.size() && kExpanders[method]) kExpanders[method](run, uncompressedSize);
        run.FinishRun();
    } catch (const EInputOverrun&) {
        // Every failure calls AbandonRun before the exception leaves RunMethod.
        run.AbandonRun();
        // The data ended long before the method's count: damaged or wrongly keyed data.
        throw EBadChecksum();
    } catch (...) {
        run.AbandonRun();
        throw;
    }
    sum = run.OutputSum();
    if (progress) {
        int32_t percent = 100;
        progress(percent);
    }
}

void TCompress::ExpandEntry(Stream& destination, Stream& source, int32_t lockLevel, const std::string& id,
                            uint8_t method, int32_t storedChecksum, int32_t uncompressedSize, int32_t compressedSize) {
    // A locked entry with no key fails before any of its data is read.
    if (IsLocked(lockLevel) && Key == 0) throw EInvalidKey();
    int32_t sum = 0;
    if (method == coCustom) {
        // Without OnExpand, a custom entry writes nothing and its sum stays 0, so the checksum
        // tests below decide its outcome.
        if (OnExpand) OnExpand(destination, source, compressedSize, uncompressedSize, id, sum);
    } else {
        try {
            RunMethod(destination, source, IsCiphered(lockLevel), sum, method, uncompressedSize, compressedSize);
        } catch (const ELZHBadDecodeTable&) {
            // A wrong key garbles the data; for a locked entry that is the likelier cause.
            if (IsLocked(lockLevel)) throw EInvalidKey();
            throw;
        } catch (const EBadChecksum&) {
            if (IsLocked(lockLevel)) throw EInvalidKey();
            throw;
        }
    }
    // The checks run in this order: a plain match, then stored data with no checksum, then the
    // keyed sum for a locked entry. Anything else is a bad checksum.
    if (sum == storedChecksum) return;
    if (storedChecksum == 0 && method == coNone) return;  // stored data may carry no checksum
    if (IsLocked(lockLevel)) {
        // For example, with Key 7 and a computed sum of 1000, a locked entry passes only if it
        // stored 1007.
        const auto keyed = static_cast<int32_t>(static_cast<uint32_t>(Key) + static_cast<uint32_t>(sum));
        if (keyed == storedChecksum) return;
        throw EInvalidKey();
    }
    throw EBadChecksum();
}

}  // namespace tarnwick::compress
