// Minimal LHA (.lzh) archives for interoperability tests: our LZH and LH5 streams carry the
// same bit streams as LHA's -lh1- and -lh5- methods, so wrapping them in an LHA member lets
// an independent tool (lhasa, jlha) extract them, and unwrapping a member that such a tool
// made gives its raw stream to our expanders.
//
// Level-0 member header, integers little-endian (written by WrapLzh, read by UnwrapLzh):
//   0  1  header size: bytes from offset 2 to the end of the header (22 + name length)
//   1  1  header checksum: sum of those bytes, modulo 256
//   2  5  method, "-lh1-" or "-lh5-"
//   7  4  compressed size
//  11  4  original size
//  15  4  MS-DOS time and date
//  19  1  attribute (0x20)
//  20  1  header level (0)
//  21  1  name length n
//  22  n  name
//  22+n 2 CRC-16 (the ARC polynomial 0xA001, reflected, start 0) of the original data
// then the compressed data. A single 0 byte ends the archive.
//
// Level 1 continues the level-0 layout with an OS id byte and a chain of extended headers
// (each: 2-byte size of the next one, which holds type, data and the next size), and its
// size field at 7 counts the extended headers with the data. Level 2 has a 16-bit total
// header size at 0, no name in the base header, a 16-bit CRC at 21, the OS id at 23 and the
// extended header chain from 24; the name is extended header 0x01, the folder 0x02.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::test {

// CRC-16/ARC as LHA stores it for the original data.
uint16_t LhaCrc16(const std::vector<uint8_t>& data);

// One member with a level-0 header, then the end marker.
std::vector<uint8_t> WrapLzh(const std::string& method, const std::string& name, const std::vector<uint8_t>& original,
                             const std::vector<uint8_t>& compressed);

struct LzhMember {
    std::string method, name;  // name with '/' between folder and file for level 2 / folder headers
    uint32_t originalSize = 0;
    std::vector<uint8_t> compressed;
};

// Every member of an archive with level 0, 1 or 2 headers. Throws std::runtime_error on a
// truncated or malformed header or a wrong level-0/1 header checksum.
std::vector<LzhMember> UnwrapLzh(const std::vector<uint8_t>& archive);

}  // namespace tarnwick::test
