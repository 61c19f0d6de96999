// Writes the seed corpus of the segment fuzz target: small valid sets (one or several
// archives, list files of several record lengths, stored, RLE, LZH and LH5 data) cut into
// segments at different places, in the harness's input format.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "SegmentHarness.h"
#include "compress/Compress.h"
#include "platform/Stream.h"
#include "segment/SegFormat.h"

namespace {

using namespace tarnwick;
using Bytes = std::vector<uint8_t>;

Bytes Archive(const std::vector<std::pair<std::string, std::string>>& entries, compress::TCompressionMethod method) {
    MemoryStream out;
    compress::ArchiveWriter writer(out, compress::MethodID(method), 0);
    for (const auto& [name, content] : entries) {
        MemoryStream source(Bytes(content.begin(), content.end()));
        compress::ArchiveEntry entry;
        entry.Name = name;
        entry.Method = method;
        writer.AddEntry(entry, source, static_cast<int32_t>(content.size()));
    }
    writer.Finish();
    return out.Bytes();
}

struct Arc {
    std::string Template;
    std::vector<std::pair<std::string, std::string>> Entries;
    std::vector<std::string> List;
    int32_t RecordLength;
    compress::TCompressionMethod Method;
};

Bytes SetStream(const std::vector<Arc>& arcs) {
    using namespace segment;
    Bytes out(TSegSetHeader::kSize);
    TSegSetHeader set;
    set.ArchiveCount = static_cast<uint16_t>(arcs.size());
    set.Encode(out.data());
    for (const auto& arc : arcs) {
        Bytes list;
        if (!arc.List.empty()) {
            std::string records;
            for (const auto& name : arc.List) records += name + std::string(arc.RecordLength - name.size(), ' ');
            list = Archive({{"list.$l$", records}}, arc.Method == compress::coLZH5 ? compress::coLZH5 : compress::coNone);
        }
        TSegScanHeader scan;
        scan.NameLength = static_cast<uint16_t>(arc.Template.size());
        scan.RecordLength = arc.RecordLength;
        scan.ListArchiveSize = static_cast<int32_t>(list.size());
        uint8_t h[TSegScanHeader::kSize];
        scan.Encode(h);
        out.insert(out.end(), h, h + sizeof h);
        out.insert(out.end(), arc.Template.begin(), arc.Template.end());
        out.insert(out.end(), list.begin(), list.end());
    }
    for (size_t i = 0; i < arcs.size(); ++i) {
        const Bytes data = Archive(arcs[i].Entries, arcs[i].Method);
        TSegArcHeader header;
        header.Sequence = static_cast<uint16_t>(i);
        header.Size = static_cast<int32_t>(data.size());
        uint8_t h[TSegArcHeader::kSize];
        header.Encode(h);
        out.insert(out.end(), h, h + sizeof h);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

std::vector<Bytes> Cut(const Bytes& stream, std::vector<size_t> sizes) {
    std::vector<Bytes> parts;
    size_t at = 0;
    for (size_t size : sizes) {
        const size_t n = std::min(size, stream.size() - at);
        parts.emplace_back(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + n));
        at += n;
    }
    parts.emplace_back(stream.begin() + static_cast<long>(at), stream.end());
    return parts;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_segment_seeds CORPUS_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const std::string text = "setup text setup text setup text, a little of everything\r\n";
    const std::vector<Arc> one = {{"C:\\app\\*.*", {{"a.txt", text}, {"sub\\b.txt", "bbbb"}}, {"a.txt", "SUB\\B.TXT"}, 12, compress::coRLE}};
    const std::vector<Arc> three = {
        {"C:\\one\\*.*", {{"x", "xx"}}, {"x"}, 1, compress::coNone},
        {"C:\\two\\", {{"y.dat", std::string(300, 'y')}}, {}, 8, compress::coLZH},
        {"C:\\three\\*.*", {{"z.txt", text + text}}, {"z.txt", ""}, 9, compress::coLZH5},
    };
    int written = 0;
    const auto save = [&](const std::string& name, const std::vector<uint8_t>& input) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(input.data()),
                                                          static_cast<std::streamsize>(input.size()));
        ++written;
    };
    const Bytes s1 = SetStream(one), s3 = SetStream(three);
    save("one-archive-one-segment", fuzz::EncodeSegmentInput({s1}));
    save("one-archive-cut-in-set-header", fuzz::EncodeSegmentInput(Cut(s1, {10})));
    save("one-archive-cut-in-template", fuzz::EncodeSegmentInput(Cut(s1, {45})));
    save("three-archives-three-segments", fuzz::EncodeSegmentInput(Cut(s3, {60, 120})));
    save("three-archives-empty-segment", fuzz::EncodeSegmentInput(Cut(s3, {40, 0, 200})));
    save("three-archives-mount-prompt", fuzz::EncodeSegmentInput(Cut(s3, {90}), 8));
    save("missing-second-segment-retried", fuzz::EncodeSegmentInput({s3}, 16));
    save("empty-set", fuzz::EncodeSegmentInput({SetStream({})}));
    std::printf("%d seed inputs in %s\n", written, dir.c_str());
    return 0;
}
