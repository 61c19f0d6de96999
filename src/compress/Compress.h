// The compression engine: TCompress reads the system's archives and expands their entries;
// ArchiveWriter writes them (the media tool builds install media with it).
//
// Archive layout, integers little-endian:
//
//   archive header, 21 bytes
//     0  5  magic          "KVAR" 0x1A
//     5  3  method ID      "NON" "RLE" "LZH" "CUS" "LH5" (no terminator)
//     8  4  total size     signed: sum of the uncompressed sizes of all entries
//    12  1  archive type   1 (caMulti), the only type read
//    13  4  reserved       0
//    17  4  lock level     2 when the writer's key is above 0, else 0; never read
//   entry header, 25 bytes, then the name, then the compressed data
//     0  2  name length    signed 16-bit
//     2  4  file date      DOS date (upper 16 bits) and time (lower 16 bits), local time
//     6  2  attributes     Windows file attribute bits
//     8  4  uncompressed size
//    12  4  compressed size   bytes of data after the name
//    16  1  method         TCompressionMethod ordinal
//    17  4  checksum       wrapping sum of the uncompressed bytes (+ Key when locked)
//    21  4  lock level     0 free, above 0 locked, 2 locked and ciphered with the key
//   entry 2 ... directly following
//
// Entry names are paths relative to TargetPath with backslashes between folders; a name
// beginning with a backslash is used as it stands. A name with a ".." component is refused
// (EUnsafeEntryName) before anything is written for it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compress/MethodRun.h"
#include "platform/Exceptions.h"
#include "platform/Stream.h"

namespace tarnwick::compress {

// Method ordinals as stored in an entry's method byte. A stored byte may hold any value;
// values of 5 and above run no method at all.
enum TCompressionMethod : uint8_t {
    coNone = 0,    // "NON": stored bytes
    coRLE = 1,     // "RLE": run-length code
    coLZH = 2,     // "LZH": adaptive-Huffman LZ, 4 KiB window
    coCustom = 3,  // "CUS" or an ID accepted by OnRecognize: expanded by OnExpand
    coLZH5 = 4,    // "LH5": static-Huffman LZ, 8 KiB window
};

// The mode handed to OnCheckFile; expansion passes pmExpand (1).
enum TCProcessMode : int32_t { pmCompress = 0, pmExpand = 1 };

inline constexpr uint8_t caMulti = 1;
inline constexpr int32_t kArchiveHeaderSize = 21;
inline constexpr int32_t kEntryHeaderSize = 25;
inline constexpr int32_t kMaxSize = 2147483647;

// The three-character ID of a method ordinal 0 to 4 ("NON" ... "LH5"); empty for others.
std::string MethodID(TCompressionMethod method);

// The archive header, field by field (read and written with explicit little-endian helpers).
struct TCompressHeader {
    char Magic[5] = {'K', 'V', 'A', 'R', 0x1A};
    char MethodID[3] = {'N', 'O', 'N'};
    int32_t TotalSize = 0;
    uint8_t ArchiveType = caMulti;
    int32_t Reserved = 0;
    int32_t LockLevel = 0;

    void Encode(uint8_t (&bytes)[kArchiveHeaderSize]) const;
    void Decode(const uint8_t (&bytes)[kArchiveHeaderSize]);
};

// The entry header, field by field.
struct TCompressedEntryHeader {
    int16_t NameLength = 0;
    int32_t FileDate = 0;
    int16_t Attributes = 0;
    int32_t UncompressedSize = 0;
    int32_t CompressedSize = 0;
    uint8_t Method = coNone;
    int32_t Checksum = 0;
    int32_t LockLevel = 0;

    void Encode(uint8_t (&bytes)[kEntryHeaderSize]) const;
    void Decode(const uint8_t (&bytes)[kEntryHeaderSize]);
};

// What listing tells about one entry.
struct TCompressedFileInfo {
    int32_t FileDate = 0;
    uint16_t Attributes = 0;
    int32_t UncompressedSize = 0;
    int32_t CompressedSize = 0;
    TCompressionMethod Method = coNone;
    int32_t Checksum = 0;
    int32_t EntryOffset = 0;  // stream position of the entry header
    bool Locked = false;      // lock level above 0
};

// One listed entry: its stored name with its info attached. The list belongs to the caller.
struct TCompressedFileEntry {
    std::string Name;
    TCompressedFileInfo Info;
};
using TCompressedFileList = std::vector<TCompressedFileEntry>;

// Events. Each is optional: an empty std::function is skipped.
// OnCompress: declared for hosts that write archives; never raised by this engine.
using TCompressEvent = std::function<void(Stream& dest, Stream& source, std::string& CompressID,
                                          int32_t& Outputsize, int32_t& checksum)>;
// OnExpand: expands one coCustom entry. source stands at the compressed data and the handler
// must consume exactly Sourcesize bytes of it; checksum comes in 0 and must be set to the
// sum of the bytes written.
using TExpandEvent = std::function<void(Stream& dest, Stream& source, int32_t Sourcesize, int32_t Destsize,
                                        const std::string& CompressID, int32_t& checksum)>;
// OnRecognize: recognized comes in false; true makes an unknown ID count as coCustom.
using TRecognizeEvent = std::function<void(const std::string& CompressID, bool& recognized)>;
// OnCheckFile: raised per entry with the full path about to be written. The handler may
// change it, set it empty to skip the entry, or set it to "*" to end the expansion.
using TFilenameCheckEvent = std::function<void(std::string& filepath, TCProcessMode mode)>;
// OnShowProgress (TShowProgressEvent) is declared in MethodRun.h: percentage in, -1 out aborts.

// The engine's exceptions; each carries its fixed message.
class EInvalidHeader : public Exception {
public:
    EInvalidHeader() : Exception("Can't recognize compressed file header") {}
};
class EInvalidHeaderArchiveType : public Exception {
public:
    EInvalidHeaderArchiveType() : Exception("Archive type must be caMulti") {}
};
class EUnrecognizedCompressionMethod : public Exception {
public:
    explicit EUnrecognizedCompressionMethod(const std::string& id)
        : Exception("Unrecognized compression method: \"" + id + "\" in header") {}
};
class EInvalidKey : public Exception {
public:
    EInvalidKey() : Exception("File locked -- valid key required") {}
};
class EBadChecksum : public Exception {
public:
    EBadChecksum() : Exception("Bad checksum during expansion -- data may be invalid") {}
};
class ELZHBadDecodeTable : public Exception {
public:
    ELZHBadDecodeTable() : Exception("Bad decode table in archive!") {}
};
class EInsufficientDiskSpace : public Exception {
public:
    explicit EInsufficientDiskSpace(const std::string& path) : Exception("Not enough disk space to expand " + path) {}
};
// An entry name that would climb out of the target folder through a ".." component.
class EUnsafeEntryName : public Exception {
public:
    explicit EUnsafeEntryName(const std::string& name) : Exception("Entry name leaves the target folder: " + name) {}
};
// A request the archive writer cannot carry out (bad lock level, name too long, size too big).
class EArchiveWriteError : public Exception {
    using Exception::Exception;
};

// True when a name has a ".." component (also when Windows would trim it to "..", as in
// ".. " or "...").
bool LeavesTargetFolder(const std::string& entryName);

class TCompress {
public:
    TCompress();
    ~TCompress();
    TCompress(const TCompress&) = delete;
    TCompress& operator=(const TCompress&) = delete;

    TCompressEvent OnCompress;
    TExpandEvent OnExpand;
    TRecognizeEvent OnRecognize;
    TFilenameCheckEvent OnCheckFile;
    TShowProgressEvent OnShowProgress;

    // Folder for relative entry names; the setter appends "\" to a non-empty value that
    // lacks one.
    const std::string& TargetPath() const { return targetPath_; }
    void SetTargetPath(const std::string& path);
    bool MakeDirectories = false;
    int32_t Key = 0;
    bool ExceptionOnFileError = false;
    bool CheckSpaceBeforeExpand = false;

    // --- Stream format -----------------------------------------------------------------
    // The method of an ID; an unknown ID goes to OnRecognize, else EUnrecognizedCompressionMethod.
    TCompressionMethod MethodFromID(const std::string& id);
    // Reads and tests the 21-byte header at the source position; id receives the method ID.
    // With fewer than 21 bytes left it reads nothing and builds an empty header (total 0).
    void ReadArchiveHeader(Stream& source, TCompressHeader& header, std::string& id);
    void BuildArchiveHeader(TCompressHeader& header, const std::string& id, int32_t totalSize,
                            uint8_t archiveType) const;
    // Expands inputSize bytes of source with one method into destination; sum receives the
    // checksum (it is left as it was when the progress handler aborts before the start).
    void RunMethod(Stream& destination, Stream& source, bool ciphered, int32_t& sum, uint8_t method,
                   int32_t uncompressedSize, int32_t inputSize);
    // Expands one entry's data with the key and checksum tests.
    void ExpandEntry(Stream& destination, Stream& source, int32_t lockLevel, const std::string& id, uint8_t method,
                     int32_t storedChecksum, int32_t uncompressedSize, int32_t compressedSize);

    // --- Multi-file archive ------------------------------------------------------------
    // Appends every entry (name and info) to list; the list is not cleared first.
    void ListArchiveFile(const std::string& fileName, TCompressedFileList& list);
    void ListArchiveStream(Stream& source, TCompressedFileList& list);
    // Expands all entries, or those named in selection (letter case ignored). When a
    // selection is passed and no exception ends the expansion, it is replaced by the full
    // paths of the files written, in archive order.
    void ExpandArchiveFile(const std::string& fileName, std::vector<std::string>* selection = nullptr);
    void ExpandArchiveStream(Stream& source, std::vector<std::string>* selection = nullptr);

    // One entry header and its name; false where the walk ends (header or name cut short,
    // negative name length or negative compressed size).
    bool ReadEntryHeader(Stream& source, TCompressedEntryHeader& header, std::string& name);
    // Creates folder with all missing parents; EOSError when a folder cannot be created.
    void CreateDirectoryPath(const std::string& folder);
    // Bytes that may be written for path (2147483647 when space is not checked).
    int32_t FreeSpaceFor(const std::string& path);
    static bool NameInList(const std::vector<std::string>& selection, const std::string& name);

    TCompThreadSafety& WorkingState() { return *state_; }

private:
    std::unique_ptr<TCompThreadSafety> state_;
    std::string targetPath_;
};

// --- Writing archives --------------------------------------------------------------------

// Packs a local date and time into the DOS format of the entry header.
int32_t DosDateTime(int year, int month, int day, int hour, int minute, int second);

// One entry to write.
struct ArchiveEntry {
    std::string Name;                       // relative path, backslashes between folders
    int32_t FileDate = 0;                   // DosDateTime(...)
    uint16_t Attributes = 0;                // platform::faArchive etc.
    TCompressionMethod Method = coNone;     // coNone, coRLE, coLZH or coLZH5
    int32_t LockLevel = 0;                  // 0 free, 1 locked, 2 locked and ciphered
};

// Writes a multi-file archive to a seekable destination, starting at its position:
//   ArchiveWriter w(out, "LH5", key);  w.AddEntry({...}, source, size); ...  w.Finish();
// Locked entries (level 1 and 2) need a non-zero key and store checksum = sum + key;
// level 2 also ciphers the coded bytes with the key. The header's lock level is 2 when
// key > 0. Note for callers: the reader stops once the running total of uncompressed sizes
// reaches the header's total, so empty entries written after the last non-empty one are
// listed but never expanded; write empty files first.
class ArchiveWriter {
public:
    // Writes the header (total 0 until Finish). methodID: three characters, usually the
    // MethodID of the method most entries use.
    ArchiveWriter(Stream& destination, const std::string& methodID, int32_t key);

    // Codes the next size bytes of source (from its position) as one entry. The source
    // may be read with seeks inside those bytes. Returns the entry's info as listing would
    // show it.
    TCompressedFileInfo AddEntry(const ArchiveEntry& entry, Stream& source, int32_t size);
    // The same for a whole file, read through the platform; date and attributes are taken
    // from the file unless given (FileDate 0 means: the file's own).
    TCompressedFileInfo AddFile(const ArchiveEntry& entry, const std::string& filePath);

    // Patches the header's total size and leaves the destination at the archive's end.
    void Finish();

    int32_t TotalSize() const { return static_cast<int32_t>(total_); }
    int32_t EntryCount() const { return entries_; }

private:
    Stream& destination_;
    std::string methodID_;
    int64_t headerPosition_ = 0;
    int64_t total_ = 0;
    int32_t key_ = 0;
    int32_t entries_ = 0;
    bool finished_ = false;
};

}  // namespace tarnwick::compress
