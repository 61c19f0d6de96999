// The on-disk layout of a segment set: the segment label at the front of every segment
// file, and the three headers of the set stream (set header, catalogue entry, archive).
//
//   segment file   +--------------+---------------------------------------------+
//                  | label (8)    | payload: the next bytes of the set stream    |
//                  +--------------+---------------------------------------------+
//
//   set stream     SHdr (21) | Scan (17) template list-archive | Scan ... |
//                  SArc (16) archive-data | SArc (16) archive-data | ...
//
//   label   0 "SSeg"  4 u16 unused  6 u16 segment number (1 = first)
//   SHdr    0 "SHdr"  4 u16 unused  6 u16 ArchiveCount    8..20 unused
//   Scan    0 "Scan"  4 u16 unused  6 u16 NameLength      8 u8 Attribute
//           9 i32 RecordLength      13 i32 ListArchiveSize (0 = no list archive)
//   SArc    0 "SArc"  4 u16 unused  6 u16 Sequence        8 u32 unused  12 i32 Size
//
// All integers little-endian, no padding. The set stream runs on from the payload of one
// segment into the payload of the next; a header may begin in one segment and end in the
// next. Fields marked unused are written as zero and never read.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/LittleEndian.h"

namespace tarnwick::segment {

// The reader's work buffer: every copy goes through it, and it bounds the lengths that the
// catalogue may declare for one record of a list file and for an archive template.
inline constexpr int32_t kWorkBufferSize = 8192;
inline constexpr int32_t kMaxRecordLength = kWorkBufferSize;
inline constexpr int32_t kMaxNameLength = kWorkBufferSize;


using HeaderId = std::array<char, 4>;
inline constexpr HeaderId kSegId{'S', 'S', 'e', 'g'};
inline constexpr HeaderId kSetId{'S', 'H', 'd', 'r'};
inline constexpr HeaderId kScanId{'S', 'c', 'a', 'n'};
inline constexpr HeaderId kArcId{'S', 'A', 'r', 'c'};

inline bool HasId(const uint8_t* bytes, const HeaderId& id) { return std::memcmp(bytes, id.data(), 4) == 0; }

// Segment label.
struct TSegIdHeader {
    static constexpr int32_t kSize = 8;
    HeaderId Id = kSegId;
    uint16_t SegNumber = 0;

    static TSegIdHeader Decode(const uint8_t* b) {
        TSegIdHeader h;
        std::memcpy(h.Id.data(), b, 4);
        h.SegNumber = le::U16(b + 6);
        return h;
    }
    void Encode(uint8_t* b) const {
        std::memset(b, 0, kSize);
        std::memcpy(b, Id.data(), 4);
        le::PutU16(b + 6, SegNumber);
    }
};

// Set header: how many catalogue entries follow.
struct TSegSetHeader {
    static constexpr int32_t kSize = 21;
    HeaderId Id = kSetId;
    uint16_t ArchiveCount = 0;

    static TSegSetHeader Decode(const uint8_t* b) {
        TSegSetHeader h;
        std::memcpy(h.Id.data(), b, 4);
        h.ArchiveCount = le::U16(b + 6);
        return h;
    }
    void Encode(uint8_t* b) const {
        std::memset(b, 0, kSize);
        std::memcpy(b, Id.data(), 4);
        le::PutU16(b + 6, ArchiveCount);
    }
};

// Catalogue entry header, followed by NameLength bytes of archive template and
// ListArchiveSize bytes of list archive.
struct TSegScanHeader {
    static constexpr int32_t kSize = 17;
    HeaderId Id = kScanId;
    uint16_t NameLength = 0;
    uint8_t Attribute = 0;
    int32_t RecordLength = 0;
    int32_t ListArchiveSize = 0;

    static TSegScanHeader Decode(const uint8_t* b) {
        TSegScanHeader h;
        std::memcpy(h.Id.data(), b, 4);
        h.NameLength = le::U16(b + 6);
        h.Attribute = b[8];
        h.RecordLength = le::I32(b + 9);
        h.ListArchiveSize = le::I32(b + 13);
        return h;
    }
    void Encode(uint8_t* b) const {
        std::memset(b, 0, kSize);
        std::memcpy(b, Id.data(), 4);
        le::PutU16(b + 6, NameLength);
        b[8] = Attribute;
        le::PutI32(b + 9, RecordLength);
        le::PutI32(b + 13, ListArchiveSize);
    }
};

// Archive header, followed by Size bytes of one multi-file archive.
struct TSegArcHeader {
    static constexpr int32_t kSize = 16;
    HeaderId Id = kArcId;
    uint16_t Sequence = 0;
    int32_t Size = 0;

    static TSegArcHeader Decode(const uint8_t* b) {
        TSegArcHeader h;
        std::memcpy(h.Id.data(), b, 4);
        h.Sequence = le::U16(b + 6);
        h.Size = le::I32(b + 12);
        return h;
    }
    void Encode(uint8_t* b) const {
        std::memset(b, 0, kSize);
        std::memcpy(b, Id.data(), 4);
        le::PutU16(b + 6, Sequence);
        le::PutI32(b + 12, Size);
    }
};

// Segment file name: base + "." + ext, or base + "." + the number padded to three digits
// when ext is empty (7 gives 007, 1234 gives 1234).
inline std::string SegmentFileName(const std::string& baseName, const std::string& ext, uint32_t number) {
    if (!ext.empty()) return baseName + "." + ext;
    std::string digits = std::to_string(number);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return baseName + "." + digits;
}

}  // namespace tarnwick::segment
