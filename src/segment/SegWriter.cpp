/*
 * Writes a segment set. WriteSet first checks each archive's template, record length and size. It
 * then streams the set header, one catalogue entry per archive and every archive's data through
 * SegmentOutput, which cuts the stream into numbered, labelled segment files of SegSize bytes.
 * Each entry's list archive is compressed into a temporary file first, because its size must
 * precede its bytes. Progress counts only archive data, against the total of all archive sizes.
 * Every failure throws ESegWriteError, and segments already written stay on disk.
 */
#include "segment/SegWriter.h"

#include <algorithm>

#include "platform/PathText.h"
#include "platform/Platform.h"
#include "platform/Stream.h"

namespace tarnwick::segment {

namespace {

// failed receives the part of the path that could not be made.
void CreateFolderPath(const std::string& folder) {
    std::string failed;
    if (!platform::CreateDirectoryPath(folder, &failed)) throw ESegWriteError("Cannot create folder " + failed);
}

// The set stream going out into segment files: opens segment n + 1 when segment n is full,
// and only when there is something left to write into it.
class SegmentOutput {
public:
    // Keeps a reference, so the writer must outlive this object.
    explicit SegmentOutput(const TSegWriter& writer) : writer_(writer) {}

    void Write(const uint8_t* bytes, int64_t count) {
        while (count > 0) {
            if (!file_ || left_ == 0) Next();
            // Each chunk is bounded by the bytes left in the segment and by the work buffer; a
            // SegSize of 16384 leaves 16376 payload bytes, written as 8192 and then 8184.
            const auto n = static_cast<int32_t>(std::min<int64_t>({count, left_, kWorkBufferSize}));
            if (file_->Write(bytes, n) != n) throw ESegWriteError("Cannot write " + path_);
            bytes += n;
            count -= n;
            left_ -= n;
        }
    }

    void Close() {
        if (file_ && !file_->Close()) throw ESegWriteError("Cannot write " + path_);
        file_.reset();
    }

    const std::vector<std::string>& Written() const { return written_; }

private:
    void Next() {
        Close();
        // The label holds a 16-bit number, so the check comes before the increment, which would
        // otherwise wrap to 0.
        if (number_ == 0xFFFF) throw ESegWriteError("A segment set holds at most 65,535 segments");
        ++number_;
        path_ = writer_.SegmentPath(number_);
        // With an extension, each segment has its own subfolder, so the folder is made for every
        // segment.
        CreateFolderPath(FolderPart(path_));
        file_ = platform::Files().Open(path_, platform::OpenMode::Create);
        if (!file_) throw ESegWriteError("Cannot create " + path_);
        written_.push_back(path_);
        uint8_t label[TSegIdHeader::kSize];
        TSegIdHeader header;
        header.SegNumber = number_;
        header.Encode(label);
        if (file_->Write(label, TSegIdHeader::kSize) != TSegIdHeader::kSize) throw ESegWriteError("Cannot write " + path_);
        // The label's 8 bytes come off each segment: the default 1440000 leaves 1439992 payload
        // bytes.
        left_ = writer_.SegSize() - TSegIdHeader::kSize;
    }

    const TSegWriter& writer_;
    std::unique_ptr<platform::File> file_;
    std::string path_;
    uint16_t number_ = 0;
    int64_t left_ = 0;
    std::vector<std::string> written_;
};

// Copies a whole file into the set stream through one work buffer.
void CopyFileInto(SegmentOutput& out, const std::string& path, int64_t size, const std::function<void(int64_t)>& done) {
    auto in = platform::Files().Open(path, platform::OpenMode::Read);
    if (!in) throw ESegWriteError("Cannot open " + path);
    auto buffer = std::make_unique<uint8_t[]>(kWorkBufferSize);
    int64_t left = size;
    while (left > 0) {
        const auto want = static_cast<int32_t>(std::min<int64_t>(left, kWorkBufferSize));
        const int32_t n = in->Read(buffer.get(), want);
        // A file that ends before size bytes are read throws rather than writing short.
        if (n <= 0) throw ESegWriteError("Cannot read " + path);
        out.Write(buffer.get(), n);
        left -= n;
        if (done) done(n);
    }
}

int64_t FileSize(const std::string& path) {
    auto in = platform::Files().Open(path, platform::OpenMode::Read);
    if (!in) throw ESegWriteError("Cannot open " + path);
    return in->Size();
}

}  // namespace

// At least 1 even for no names or empty names, and capped at 8193, so an overlong name yields a
// length WriteSet rejects; names "a.txt" and "readme.md" give 9.
int32_t ListRecordLength(const std::vector<std::string>& names) {
    size_t longest = 1;
    for (const auto& name : names) longest = std::max(longest, name.size());
    return static_cast<int32_t>(std::min<size_t>(longest, static_cast<size_t>(kMaxRecordLength) + 1));
}

// Fixed-length records with no separators: "ab" with length 4 becomes "ab  ", so the result is
// always count × length bytes.
std::vector<uint8_t> BuildListFile(const std::vector<std::string>& names, int32_t recordLength) {
    std::vector<uint8_t> bytes;
    bytes.reserve(names.size() * static_cast<size_t>(recordLength));
    for (const auto& name : names) {
        if (name.size() > static_cast<size_t>(recordLength))
            throw ESegWriteError("Name longer than the list record: " + name);
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.insert(bytes.end(), static_cast<size_t>(recordLength) - name.size(), ' ');
    }
    return bytes;
}

// Unlike the base default, the segment folder here starts as the current folder.
TSegWriter::TSegWriter() { SetSegDir(platform::Files().GetCurrentDirectory()); }

// Base "segdata" with no extension and number 7 gives dir\segdata.007. With extension "dat" and
// number 2 it gives dir\segdata2\segdata.dat, because every segment then shares one file name.
std::string TSegWriter::SegmentPath(uint32_t number) const {
    const std::string name = SegmentFileName(segBaseName_, segExt_, number);
    const std::string dir = WithoutTrailingBackslash(segDir_);
    if (segExt_.empty()) return dir + "\\" + name;
    return dir + "\\" + segBaseName_ + std::to_string(number) + "\\" + name;
}

std::vector<std::string> TSegWriter::WriteSet(const std::vector<SegArchiveSource>& archives) {
    auto& files = platform::Files();
    if (archives.size() > 0xFFFF) throw ESegWriteError("A segment set holds at most 65,535 archives");

    std::vector<int64_t> sizes;
    int64_t total = 0;
    for (const auto& arc : archives) {
        if (arc.Template.size() > static_cast<size_t>(kMaxNameLength))
            throw ESegWriteError("Archive template too long: " + arc.Template.substr(0, 64) + "...");
        // Zero passes and lets ListRecordLength choose the length from the names.
        if (arc.RecordLength < 0 || arc.RecordLength > kMaxRecordLength)
            throw ESegWriteError("List record length must lie between 1 and 8,192");
        // All archives are measured before any folder or segment is made, so a missing or
        // oversized archive fails before anything is written.
        const int64_t size = FileSize(arc.ArchivePath);
        if (size > compress::kMaxSize) throw ESegWriteError("Archive too large for a set: " + arc.ArchivePath);
        sizes.push_back(size);
        total += size;
    }
    CreateFolderPath(segDir_);
    CreateFolderPath(segTmpDir_);

    SegmentOutput out(*this);
    int64_t done = 0;
    const auto progress = [&](int64_t n) {
        done += n;
        if (OnProgress) OnProgress(done, total);
    };

    uint8_t bytes[TSegSetHeader::kSize];
    TSegSetHeader setHeader;
    setHeader.ArchiveCount = static_cast<uint16_t>(archives.size());
    setHeader.Encode(bytes);
    out.Write(bytes, TSegSetHeader::kSize);

    // The catalogue: each list archive is built in a temporary file so that its size is
    // known before its header goes out.
    const std::string listArchive = segTmpDir_ + "\\" + segBaseName_ + ".$W$";
    for (const auto& arc : archives) {
        TSegScanHeader scan;
        scan.NameLength = static_cast<uint16_t>(arc.Template.size());
        scan.Attribute = arc.Attribute;
        scan.RecordLength = arc.RecordLength > 0 ? arc.RecordLength : ListRecordLength(arc.Files);
        // Reached only when ListRecordLength returned 8193 for an overlong name.
        if (scan.RecordLength > kMaxRecordLength) throw ESegWriteError("A list name is longer than 8,192 bytes");
        int64_t listSize = 0;
        // An archive without list names gets ListArchiveSize 0 and nothing is built.
        if (!arc.Files.empty()) {
            try {
                // One temporary path serves every entry; the stream is destroyed at the end of
                // this try block, before CopyFileInto reopens the file.
                FileStream list(listArchive, FileMode::Create);
                MemoryStream records(BuildListFile(arc.Files, scan.RecordLength));
                compress::ArchiveWriter writer(list, compress::MethodID(ListMethod), 0);
                compress::ArchiveEntry entry;
                entry.Name = ListFileName();
                entry.Method = ListMethod;
                entry.Attributes = static_cast<uint16_t>(platform::faArchive);
                const auto now = platform::Sys().Now();
                entry.FileDate = compress::DosDateTime(now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second);
                writer.AddEntry(entry, records, static_cast<int32_t>(records.Size()));
                writer.Finish();
                // Read after Finish, so the size covers everything the writer put out.
                listSize = list.Size();
            } catch (...) {
                files.DeleteFile(listArchive);
                throw;
            }
        }
        scan.ListArchiveSize = static_cast<int32_t>(listSize);
        uint8_t scanBytes[TSegScanHeader::kSize];
        scan.Encode(scanBytes);
        out.Write(scanBytes, TSegScanHeader::kSize);
        out.Write(reinterpret_cast<const uint8_t*>(arc.Template.data()), static_cast<int64_t>(arc.Template.size()));
        if (listSize > 0) {
            try {
                // List archives are copied without progress reports; progress counts only archive
                // data.
                CopyFileInto(out, listArchive, listSize, nullptr);
            } catch (...) {
                files.DeleteFile(listArchive);
                throw;
            }
            files.DeleteFile(listArchive);
        }
    }

    for (size_t i = 0; i < archives.size(); ++i) {
        TSegArcHeader arcHeader;
        // The sequence is the archive's position in the input, starting from 0.
        arcHeader.Sequence = static_cast<uint16_t>(i);
        arcHeader.Size = static_cast<int32_t>(sizes[i]);
        uint8_t arcBytes[TSegArcHeader::kSize];
        arcHeader.Encode(arcBytes);
        out.Write(arcBytes, TSegArcHeader::kSize);
        CopyFileInto(out, archives[i].ArchivePath, sizes[i], progress);
    }
    // Closing the last segment can still throw.
    out.Close();
    return out.Written();
}

}  // namespace tarnwick::segment
