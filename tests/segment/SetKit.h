// Building segment sets by hand for the reader's tests: archives and list archives in
// memory, a set stream laid out field by field (SetStream.h), and segment files cut at
// chosen places (also places that the writer would never choose).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "segment/SegFormat.h"
#include "segment/SetStream.h"
#include "support/TestSupport.h"

namespace tarnwick::test {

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
