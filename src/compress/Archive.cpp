// The multi-file archive: listing, expansion of all or selected entries into files below
// TargetPath, folders, free space, file dates and attributes.
#include <cmath>

#include "compress/Compress.h"
#include "platform/PathText.h"
#include "platform/Platform.h"

namespace tarnwick::compress {

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsFile(uint32_t attributes) {
    return attributes != platform::kInvalidAttributes && (attributes & platform::faDirectory) == 0;
}

int64_t Remaining(Stream& source) { return source.Size() - source.Position(); }

void SkipData(Stream& source, const TCompressedEntryHeader& header) {
    source.Seek(header.CompressedSize, platform::SeekOrigin::Current);
}

}  // namespace

bool TCompress::NameInList(const std::vector<std::string>& selection, const std::string& name) {
    for (const auto& wanted : selection)
        if (SameFileName(wanted, name)) return true;
    return false;
}

bool TCompress::ReadEntryHeader(Stream& source, TCompressedEntryHeader& header, std::string& name) {
    uint8_t bytes[kEntryHeaderSize];
    if (source.Read(bytes, kEntryHeaderSize) < kEntryHeaderSize) return false;
    header.Decode(bytes);
    // A negative length, or a name running past the end of the stream, ends the walk; so
    // does a negative compressed size, which would move the walk backwards.
    if (header.NameLength < 0 || header.CompressedSize < 0) return false;
    // A name of ordinary length that the stream cannot hold shows up as a short read below;
    // only a long one is checked first, so that no hostile length is ever allocated.
    constexpr int32_t kShortName = 4096;
    if (header.NameLength > kShortName && header.NameLength > Remaining(source)) return false;
    name.assign(static_cast<size_t>(header.NameLength), '\0');
    return source.Read(name.data(), header.NameLength) == header.NameLength;
}

void TCompress::ListArchiveFile(const std::string& fileName, TCompressedFileList& list) {
    FileStream file(fileName, FileMode::OpenRead);
    ListArchiveStream(file, list);
}

void TCompress::ListArchiveStream(Stream& source, TCompressedFileList& list) {
    if (Remaining(source) < kArchiveHeaderSize + kEntryHeaderSize) return;
    TCompressHeader archiveHeader;
    std::string id;
    ReadArchiveHeader(source, archiveHeader, id);
    TCompressedEntryHeader header;
    std::string name;
    while (ReadEntryHeader(source, header, name)) {
        TCompressedFileInfo info;
        info.FileDate = header.FileDate;
        info.Attributes = static_cast<uint16_t>(header.Attributes);
        info.UncompressedSize = header.UncompressedSize;
        info.CompressedSize = header.CompressedSize;
        info.Method = static_cast<TCompressionMethod>(header.Method);
        info.Checksum = header.Checksum;
        info.EntryOffset = static_cast<int32_t>(source.Position() - kEntryHeaderSize - header.NameLength);
        info.Locked = header.LockLevel > 0;
        list.push_back({name, info});
        SkipData(source, header);
    }
}

void TCompress::ExpandArchiveFile(const std::string& fileName, std::vector<std::string>* selection) {
    FileStream file(fileName, FileMode::OpenRead);
    ExpandArchiveStream(file, selection);
}

void TCompress::ExpandArchiveStream(Stream& source, std::vector<std::string>* selection) {
    std::vector<std::string> expanded;
    TCompressHeader archiveHeader;
    std::string id;
    ReadArchiveHeader(source, archiveHeader, id);
    // Kept wide so that hostile sizes cannot wrap it.
    int64_t runningTotal = 0;
    TCompressedEntryHeader header;
    std::string name;
    std::string folderMade;
    auto& files = platform::Files();

    while (ReadEntryHeader(source, header, name)) {
        if (runningTotal >= archiveHeader.TotalSize) break;
        const int64_t dataStart = source.Position();

        if (selection && !NameInList(*selection, name)) {
            SkipData(source, header);
            runningTotal += header.UncompressedSize;
            continue;
        }
        if (LeavesTargetFolder(name)) throw EUnsafeEntryName(name);

        std::string path = !name.empty() && name[0] == '\\' ? name : TargetPath() + name;
        if (OnCheckFile) {
            OnCheckFile(path, pmExpand);
            if (path.empty()) {
                SkipData(source, header);
                continue;
            }
            if (path == "*") break;
        }

        if (FreeSpaceFor(path) < header.UncompressedSize) throw EInsufficientDiskSpace(path);
        if (MakeDirectories) {
            // Entries of one folder follow each other: the folder is made (or found) once.
            std::string folder = FolderPart(path);
            if (folder != folderMade) {
                CreateDirectoryPath(folder);
                folderMade = std::move(folder);
            }
        }

        std::unique_ptr<FileStream> out;
        try {
            out = std::make_unique<FileStream>(path, FileMode::Create);
        } catch (const EStreamError&) {
            if (ExceptionOnFileError) throw;
            SkipData(source, header);
            continue;
        }

        const auto attributes = static_cast<uint32_t>(static_cast<uint16_t>(header.Attributes));
        try {
            ExpandEntry(*out, source, header.LockLevel, id, header.Method, header.Checksum, header.UncompressedSize,
                        header.CompressedSize);
        } catch (const EInvalidKey&) {
            out.reset();
            files.DeleteFile(path);
            throw;
        } catch (...) {
            // The partly written file stays, closed, with its attributes but not its date.
            out.reset();
            files.SetAttributes(path, attributes);
            throw;
        }
        files.FinishFile(out->Handle(), path, header.FileDate, attributes);
        expanded.push_back(path);
        out.reset();

        // Continue right after this entry's data, whatever the method left unread (a count
        // of 0, or a custom handler that read too little or too much).
        source.SetPosition(dataStart + header.CompressedSize);
        runningTotal += header.UncompressedSize;
    }

    if (selection) *selection = std::move(expanded);
}

void TCompress::CreateDirectoryPath(const std::string& folder) {
    std::string failed;
    if (!platform::CreateDirectoryPath(folder, &failed)) throw EOSError("Cannot create directory " + failed);
}

int32_t TCompress::FreeSpaceFor(const std::string& path) {
    if (!CheckSpaceBeforeExpand) return kMaxSize;
    auto& files = platform::Files();

    std::string root;
    if (path.size() >= 2 && path[1] == ':') {
        root = std::string(1, UpperAscii(path[0])) + ":\\";
    } else {
        root = files.GetCurrentDirectory();
        if (root.size() >= 2 && root[1] == ':') root = root.substr(0, 2) + "\\";
    }

    // The system's figure, kept in single precision as the cluster arithmetic was.
    float freeSpace = -1.0f;
    int64_t freeBytes = 0;
    if (files.GetDiskFreeSpace(root, freeBytes)) freeSpace = static_cast<float>(freeBytes);
    int32_t result = freeSpace < static_cast<float>(kMaxSize) ? static_cast<int32_t>(std::trunc(freeSpace)) : kMaxSize;

    if (result < kMaxSize && IsFile(files.GetAttributes(path))) {
        // The file is about to be replaced: its bytes count as free.
        FileStream existing(path, FileMode::OpenRead);
        const int64_t total = existing.Size() + result;
        result = total < kMaxSize ? static_cast<int32_t>(total) : kMaxSize;
    }
    return result;
}

}  // namespace tarnwick::compress
