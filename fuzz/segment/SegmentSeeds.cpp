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
#include "segment/SetStream.h"

namespace {

using namespace tarnwick;
using test::Bytes;

// An archive of the set: unstamped entries, a list archive only when there are names to
// list, packed with LH5 when the data is and stored otherwise.
test::ArcSpec Arc(std::string templ, std::vector<std::pair<std::string, std::string>> entries,
                  std::vector<std::string> list, int32_t recordLength, compress::TCompressionMethod method) {
    test::ArcSpec arc = test::Arc(std::move(templ), std::move(entries), std::move(list));
    arc.RecordLength = recordLength;
    arc.Method = method;
    arc.ListMethod = method == compress::coLZH5 ? compress::coLZH5 : compress::coNone;
    arc.WithList = !arc.List.empty();
    arc.Stamped = false;
    return arc;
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
    const std::vector<test::ArcSpec> one = {
        Arc("C:\\app\\*.*", {{"a.txt", text}, {"sub\\b.txt", "bbbb"}}, {"a.txt", "SUB\\B.TXT"}, 12, compress::coRLE)};
    const std::vector<test::ArcSpec> three = {
        Arc("C:\\one\\*.*", {{"x", "xx"}}, {"x"}, 1, compress::coNone),
        Arc("C:\\two\\", {{"y.dat", std::string(300, 'y')}}, {}, 8, compress::coLZH),
        Arc("C:\\three\\*.*", {{"z.txt", text + text}}, {"z.txt", ""}, 9, compress::coLZH5),
    };
    int written = 0;
    const auto save = [&](const std::string& name, const std::vector<uint8_t>& input) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(input.data()),
                                                          static_cast<std::streamsize>(input.size()));
        ++written;
    };
    const Bytes s1 = test::MakeSetStream(one), s3 = test::MakeSetStream(three);
    save("one-archive-one-segment", fuzz::EncodeSegmentInput({s1}));
    save("one-archive-cut-in-set-header", fuzz::EncodeSegmentInput(Cut(s1, {10})));
    save("one-archive-cut-in-template", fuzz::EncodeSegmentInput(Cut(s1, {45})));
    save("three-archives-three-segments", fuzz::EncodeSegmentInput(Cut(s3, {60, 120})));
    save("three-archives-empty-segment", fuzz::EncodeSegmentInput(Cut(s3, {40, 0, 200})));
    save("three-archives-mount-prompt", fuzz::EncodeSegmentInput(Cut(s3, {90}), 8));
    save("missing-second-segment-retried", fuzz::EncodeSegmentInput({s3}, 16));
    save("empty-set", fuzz::EncodeSegmentInput({test::MakeSetStream({})}));
    std::printf("%d seed inputs in %s\n", written, dir.c_str());
    return 0;
}
