// Segment set streams built field by field: archives and list archives in memory and the
// set stream of chosen archives, laid out as the reader expects or bent where a test or a
// fuzz seed wants it. Needs no test framework, so the fuzz seed program uses it too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compress/Compress.h"
#include "platform/Stream.h"
#include "segment/SegFormat.h"

namespace tarnwick::test {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A multi-file archive of (name, content) entries. Stamped entries carry the archive
// attribute and a fixed date; unstamped ones neither.
inline Bytes MakeArchive(const std::vector<std::pair<std::string, std::string>>& entries,
                         compress::TCompressionMethod method = compress::coRLE, bool stamped = true) {
    MemoryStream out;
    compress::ArchiveWriter writer(out, compress::MethodID(method), 0);
    for (const auto& [name, content] : entries) {
        MemoryStream source(ToBytes(content));
        compress::ArchiveEntry entry;
        entry.Name = name;
        entry.Method = method;
        if (stamped) {
            entry.Attributes = 0x20;
            entry.FileDate = compress::DosDateTime(2001, 2, 3, 4, 5, 6);
        }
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
    compress::TCompressionMethod Method = compress::coRLE;     // of the archive data
    compress::TCompressionMethod ListMethod = compress::coNone;  // of the list archive
    bool Stamped = true;                                       // see MakeArchive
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
                               arc.ListMethod, arc.Stamped);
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
        const Bytes data = arcs[i].RawArchive ? *arcs[i].RawArchive
                                              : MakeArchive(arcs[i].Entries, arcs[i].Method, arcs[i].Stamped);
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

}  // namespace tarnwick::test
