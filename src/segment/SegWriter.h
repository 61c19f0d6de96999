// Writing segment sets: TSegWriter lays archives out as a set stream (set header,
// catalogue with list archives, archive area; SegFormat.h) and cuts the stream into
// segment files of at most SegSize bytes each, label included. A cut may fall anywhere:
// inside a header, a template, a list archive or archive data.
//
// Segment files are named as the reader looks for them: SegBaseName + "." + the number
// padded to three digits (disk.001, disk.002 ...) all in SegDir; or, with SegExt set, every
// segment bears the same name SegBaseName + "." + SegExt and segment n goes into its own
// folder SegDir\<SegBaseName><n>\ (one folder per floppy disk).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compress/Compress.h"
#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "segment/SegFormat.h"
#include "segment/SegProperties.h"

namespace tarnwick::segment {

class ESegWriteError : public Exception {
    using Exception::Exception;
};

// One archive to put into a set.
struct SegArchiveSource {
    std::string Template;            // e.g. C:\myapp\*.* : its folder is where the archive expands
    uint8_t Attribute = 0;           // kept with the catalogue entry
    // Entry names that the reader is to expand (the list file). Empty: no list archive,
    // and the reader expands nothing of this archive.
    std::vector<std::string> Files;
    // Length of one list-file record, 1 to 8,192; 0 picks the longest name (at least 1).
    int32_t RecordLength = 0;
    // A file holding one multi-file archive (ArchiveWriter's output).
    std::string ArchivePath;
};

class TSegWriter : public TSegProperties {
public:
    TSegWriter();

    // The properties are normalised as the reader's (TSegProperties); SegDir is the output
    // folder, created when missing (the current folder unless set), SegTmpDir where the
    // list archives are built before they go into the set.
    // Method of the list files inside their list archives.
    compress::TCompressionMethod ListMethod = compress::coNone;

    // Writes the whole set; returns the paths of the segment files written, in order.
    // Segment files of an earlier, longer set with the same names are not removed.
    std::vector<std::string> WriteSet(const std::vector<SegArchiveSource>& archives);

    // Progress over the whole set stream: bytes written so far and the total.
    std::function<void(int64_t done, int64_t total)> OnProgress;

    // The name of the list file inside every list archive.
    std::string ListFileName() const { return segBaseName_ + ".$L$"; }

    // The path of segment n as this writer names it.
    std::string SegmentPath(uint32_t number) const;

};

// Builds the list file of names with the given record length: each name, padded with
// blanks to the record length.
std::vector<uint8_t> BuildListFile(const std::vector<std::string>& names, int32_t recordLength);
// The record length that TSegWriter picks for names: the longest, at least 1.
int32_t ListRecordLength(const std::vector<std::string>& names);

}  // namespace tarnwick::segment
