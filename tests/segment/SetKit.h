// Building segment sets by hand for the reader's tests: archives and list archives in
// memory, a set stream laid out field by field, and segment files cut at chosen places
// (also places that the writer would never choose).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compress/Compress.h"
#include "platform/Platform.h"
#include "platform/Stream.h"
#include "segment/SegFormat.h"
#include "support/TestSupport.h"

namespace tarnwick::test {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A multi-file archive of (name, content) entries.
inline Bytes MakeArchive(const std::vector<std::pair<std::string, std::string>>& entries,
                         compress::TCompressionMethod method = compress::coRLE) {
    MemoryStream out;
    compress::ArchiveWriter writer(out, compress::MethodID(method), 0);
    for (const auto& [name, content] : entries) {
        MemoryStream source(ToBytes(content));
        compress::ArchiveEntry entry;
        entry.Name = name;
        entry.Method = method;
        entry.Attributes = 0x20;
        entry.FileDate = compress::DosDateTime(2001, 2, 3, 4, 5, 6);
        writer.AddEntry(entry, source, static_cast<int32_t>(content.size()));
    }
    writer.Finish();
    return out.Bytes();
}

// A list file: each name padded with blanks to the record length.
inline std::string ListRecords(const std::vector<std::string>& names, size_t recordLength) {
    std::string out;
    for (const auto& name : names) out += name + std::string(recordLength - name.size(), ' ');
    return out;
}

struct ArcSpec {
    std::string Template;                                      // e.g. C:\app\*.*
    std::vector<std::pair<std::string, std::string>> Entries;  // the archive's files
    std::vector<std::string> List;                             // the names to expand
    int32_t RecordLength = 16;
    uint8_t Attribute = 0;
    bool WithList = true;
    std::optional<Bytes> RawList;       // a list archive given as bytes
    std::optional<Bytes> RawArchive;    // archive data given as bytes
    std::optional<int32_t> NameLength;  // overrides the template's length in the header
};

inline ArcSpec Arc(std::string templ, std::vector<std::pair<std::string, std::string>> entries,
                   std::vector<std::string> list) {
    ArcSpec arc;
    arc.Template = std::move(templ);
    arc.Entries = std::move(entries);
    arc.List = std::move(list);
    return arc;
}

// The set stream of the given archives; sequence numbers follow the order given unless
// sequences is set.
inline Bytes MakeSetStream(const std::vector<ArcSpec>& arcs, std::vector<uint16_t> sequences = {}) {
    using namespace segment;
    Bytes out(TSegSetHeader::kSize);
    TSegSetHeader set;
    set.ArchiveCount = static_cast<uint16_t>(arcs.size());
    set.Encode(out.data());
    for (const auto& arc : arcs) {
        Bytes list;
        if (arc.RawList) list = *arc.RawList;
        else if (arc.WithList)
            list = MakeArchive({{"list.$l$", ListRecords(arc.List, static_cast<size_t>(arc.RecordLength))}},
                               compress::coNone);
        TSegScanHeader scan;
        scan.NameLength = static_cast<uint16_t>(arc.NameLength.value_or(static_cast<int32_t>(arc.Template.size())));
        scan.Attribute = arc.Attribute;
        scan.RecordLength = arc.RecordLength;
        scan.ListArchiveSize = static_cast<int32_t>(list.size());
        uint8_t h[TSegScanHeader::kSize];
        scan.Encode(h);
        out.insert(out.end(), h, h + sizeof h);
        out.insert(out.end(), arc.Template.begin(), arc.Template.end());
        out.insert(out.end(), list.begin(), list.end());
    }
    for (size_t i = 0; i < arcs.size(); ++i) {
        const Bytes data = arcs[i].RawArchive ? *arcs[i].RawArchive : MakeArchive(arcs[i].Entries);
        TSegArcHeader header;
        header.Sequence = sequences.empty() ? static_cast<uint16_t>(i) : sequences[i];
        header.Size = static_cast<int32_t>(data.size());
        uint8_t h[TSegArcHeader::kSize];
        header.Encode(h);
        out.insert(out.end(), h, h + sizeof h);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

// A segment file: the label with number, then the payload.
inline Bytes SegmentFile(uint16_t number, const Bytes& payload) {
    Bytes out(segment::TSegIdHeader::kSize + payload.size());
    segment::TSegIdHeader label;
    label.SegNumber = number;
    uint8_t bytes[segment::TSegIdHeader::kSize];
    label.Encode(bytes);
    std::copy(bytes, bytes + sizeof bytes, out.begin());
    std::copy(payload.begin(), payload.end(), out.begin() + segment::TSegIdHeader::kSize);
    return out;
}

// Cuts the stream into segments dir\base.001 ... with the given payload sizes; whatever
// is left after the last size goes into one more segment. Returns the number of segments.
inline int WriteSegments(VirtualWindows& windows, const std::string& dir, const std::string& base, const Bytes& stream,
                         const std::vector<size_t>& payloads = {}) {
    size_t at = 0;
    int number = 0;
    for (size_t size : payloads) {
        const size_t n = std::min(size, stream.size() - at);
        ++number;
        windows.WriteFileBytes(dir + segment::SegmentFileName(base, "", static_cast<uint32_t>(number)),
                               SegmentFile(static_cast<uint16_t>(number), Bytes(stream.begin() + static_cast<long>(at),
                                                                                stream.begin() + static_cast<long>(at + n))));
        at += n;
    }
    if (at < stream.size() || number == 0) {
        ++number;
        windows.WriteFileBytes(dir + segment::SegmentFileName(base, "", static_cast<uint32_t>(number)),
                               SegmentFile(static_cast<uint16_t>(number), Bytes(stream.begin() + static_cast<long>(at), stream.end())));
    }
    return number;
}

// Names in a folder (without "." and "..").
inline std::vector<std::string> FolderContents(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& rec : platform::Files().Find(folder + "*.*", platform::faAnyFile))
        if (rec.Name != "." && rec.Name != "..") names.push_back(rec.Name);
    return names;
}

}  // namespace tarnwick::test
