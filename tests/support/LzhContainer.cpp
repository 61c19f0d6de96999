/*
 * Builds and parses LHA archives for tests, with no compression or expansion of their own. WrapLzh
 * puts one already-compressed member under a level-0 header and ends the archive with a zero byte.
 * UnwrapLzh walks an archive member by member through level 0, 1 and 2 headers and returns each
 * member's method, original size, path and stored bytes. Both share the little-endian helpers, the
 * one-byte header sum and LhaCrc16. Parsing throws std::runtime_error when a header or data runs
 * past the buffer, a level 0/1 header sum differs, an extended header is malformed or the level is
 * unknown.
 */
#include "support/LzhContainer.h"

#include <stdexcept>

namespace tarnwick::test {
namespace {

// Least significant byte first: 0x1234 with bytes 2 appends 0x34 then 0x12.
void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The bounds check comes before any read, so a short buffer throws rather than reading past its
// end.
uint32_t GetLE(const std::vector<uint8_t>& in, size_t at, int bytes) {
    if (at + static_cast<size_t>(bytes) > in.size()) throw std::runtime_error("LHA archive: header runs past the end");
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(in[at + i]) << (8 * i);
    return value;
}

// The sum wraps modulo 256; there is no bounds check, so the caller must keep from + count within
// the buffer.
uint8_t HeaderSum(const std::vector<uint8_t>& in, size_t from, size_t count) {
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + in[from + i]);
    return sum;
}

// Walks the extended header chain starting with the size field at `at`; returns the offset
// just after it and fills in the name and folder found.
size_t ReadExtendedHeaders(const std::vector<uint8_t>& in, size_t at, std::string& name, std::string& folder) {
    // Each size counts the type byte, the data and the next header's two-byte size field. With
    // size 8, the header holds a type byte, five data bytes and the next size.
    uint32_t size = GetLE(in, at, 2);
    at += 2;
    while (size != 0) {
        // A size below 3 cannot hold a type byte and the next size field.
        if (size < 3 || at + size > in.size()) throw std::runtime_error("LHA archive: bad extended header");
        const uint8_t type = in[at];
        const std::string data(in.begin() + static_cast<std::ptrdiff_t>(at + 1),
                               in.begin() + static_cast<std::ptrdiff_t>(at + size - 2));
        // Type 1 gives the file name and type 2 the folder, whose 0xFF separators become '/'.
        // Every other type is skipped.
        if (type == 0x01) name = data;
        if (type == 0x02) {
            folder = data;
            for (char& c : folder)
                if (static_cast<uint8_t>(c) == 0xFF) c = '/';
        }
        // The next size field is the last two bytes of the header just read.
        const size_t next = at + size - 2;
        at += size;
        size = GetLE(in, next, 2);
    }
    return at;
}

// "a/b" with "c" gives "a/b/c", and "a/" with "c" gives "a/c".
std::string JoinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

// Reflected CRC-16 with polynomial 0xA001, starting at 0 and with no final xor. The empty input
// gives 0.
uint16_t LhaCrc16(const std::vector<uint8_t>& data) {
    uint16_t crc = 0;
    for (uint8_t b : data) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

std::vector<uint8_t> WrapLzh(const std::string& method, const std::string& name, const std::vector<uint8_t>& original,
                             const std::vector<uint8_t>& compressed) {
    // The method id fills exactly five header bytes.
    if (method.size() != 5) throw std::invalid_argument("LHA method must have five characters");
    // The name length and the header size are single bytes: 22 + 200 stays under 256.
    if (name.size() > 200) throw std::invalid_argument("LHA member name too long for a level-0 header");
    std::vector<uint8_t> out;
    // Counts the bytes after the first two: method 5, two sizes 8, time and date 4, attribute,
    // level and name length 3, the name, and the CRC 2, giving 22 + name length.
    out.push_back(static_cast<uint8_t>(22 + name.size()));
    out.push_back(0);  // header checksum, filled in below
    for (char c : method) out.push_back(static_cast<uint8_t>(c));
    PutLE(out, static_cast<uint32_t>(compressed.size()), 4);
    PutLE(out, static_cast<uint32_t>(original.size()), 4);
    PutLE(out, (0u << 11) | (0u << 5) | 0u, 2);                 // 00:00:00
    PutLE(out, ((2020u - 1980u) << 9) | (1u << 5) | 1u, 2);      // 2020-01-01
    out.push_back(0x20);  // archive attribute
    out.push_back(0);     // header level
    out.push_back(static_cast<uint8_t>(name.size()));
    for (char c : name) out.push_back(static_cast<uint8_t>(c));
    // The CRC is of the uncompressed bytes, so a reader can check it only after expanding.
    PutLE(out, LhaCrc16(original), 2);
    // Covers the same header-size bytes that UnwrapLzh sums when it checks the header.
    out[1] = HeaderSum(out, 2, out.size() - 2);
    out.insert(out.end(), compressed.begin(), compressed.end());
    // A zero where the next header size would be is where UnwrapLzh stops.
    out.push_back(0);  // end of archive
    return out;
}

std::vector<LzhMember> UnwrapLzh(const std::vector<uint8_t>& in) {
    std::vector<LzhMember> members;
    size_t at = 0;
    // Ends at the buffer's end or at a zero header-size byte.
    while (at < in.size() && in[at] != 0) {
        // 22 bytes reach the level byte at offset 20 and the name length at 21.
        if (at + 22 > in.size()) throw std::runtime_error("LHA archive: truncated header");
        const uint8_t level = in[at + 20];
        LzhMember member;
        member.method.assign(in.begin() + static_cast<std::ptrdiff_t>(at + 2),
                             in.begin() + static_cast<std::ptrdiff_t>(at + 7));
        // For level 1 this size also counts the extended headers; it is reduced below.
        uint32_t dataSize = GetLE(in, at + 7, 4);
        member.originalSize = GetLE(in, at + 11, 4);
        size_t dataStart = 0;
        std::string folder;
        if (level == 0 || level == 1) {
            const size_t headerSize = in[at];
            if (at + 2 + headerSize > in.size()) throw std::runtime_error("LHA archive: truncated header");
            if (HeaderSum(in, at + 2, headerSize) != in[at + 1]) throw std::runtime_error("LHA archive: header checksum");
            const size_t nameLength = in[at + 21];
            // The name must end inside the header, which spans 2 + headerSize bytes from at.
            if (22 + nameLength > 2 + headerSize) throw std::runtime_error("LHA archive: name runs past the header");
            member.name.assign(in.begin() + static_cast<std::ptrdiff_t>(at + 22),
                               in.begin() + static_cast<std::ptrdiff_t>(at + 22 + nameLength));
            for (char& c : member.name)
                if (c == '\\') c = '/';
            if (level == 0) {
                dataStart = at + 2 + headerSize;
            } else {
                // The base header ends with the OS id and the first extended header size.
                std::string extendedName;
                // The first extended size field is the last two bytes of the base header.
                dataStart = ReadExtendedHeaders(in, at + 2 + headerSize - 2, extendedName, folder);
                // Counts from the end of the base header to the end of the chain. Example: a
                // compressed-size field of 108 with one 8-byte extended header leaves 100 data
                // bytes.
                const size_t extendedBytes = dataStart - (at + 2 + headerSize);
                if (extendedBytes > dataSize) throw std::runtime_error("LHA archive: extended headers exceed the size");
                dataSize -= static_cast<uint32_t>(extendedBytes);
                // An extended file name overrides the one in the base header.
                if (!extendedName.empty()) member.name = extendedName;
            }
        } else if (level == 2) {
            const size_t headerSize = GetLE(in, at, 2);
            // 26 is the fixed 24 bytes plus the first extended size field.
            if (headerSize < 26 || at + headerSize > in.size()) throw std::runtime_error("LHA archive: bad level-2 header");
            // Level 2 has no name in its base part; it comes only from the extended headers.
            const size_t end = ReadExtendedHeaders(in, at + 24, member.name, folder);
            if (end > at + headerSize) throw std::runtime_error("LHA archive: extended headers exceed the header");
            // Data starts after the whole header, skipping any bytes between the chain's end and
            // headerSize.
            dataStart = at + headerSize;
        } else {
            throw std::runtime_error("LHA archive: unsupported header level " + std::to_string(level));
        }
        // For level 0 the folder stays empty and the name is unchanged.
        member.name = JoinFolder(folder, member.name);
        if (dataStart + dataSize > in.size()) throw std::runtime_error("LHA archive: data runs past the end");
        member.compressed.assign(in.begin() + static_cast<std::ptrdiff_t>(dataStart),
                                 in.begin() + static_cast<std::ptrdiff_t>(dataStart + dataSize));
        members.push_back(std::move(member));
        // The next member's header follows its data directly.
        at = dataStart + dataSize;
    }
    return members;
}

}  // namespace tarnwick::test
