// Hand-made archive bytes for tests: headers and entries with any field value, including
// ones no writer would produce.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "compress/Compress.h"

namespace tarnwick::test {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline int32_t SumOf(const Bytes& bytes) {
    uint32_t sum = 0;
    for (uint8_t b : bytes) sum += b;
    return static_cast<int32_t>(sum);
}

inline Bytes ArchiveHeaderBytes(const std::string& id, int32_t total, uint8_t type = 1) {
    compress::TCompressHeader header;
    for (int i = 0; i < 3; ++i) header.MethodID[i] = id[static_cast<size_t>(i)];
    header.TotalSize = total;
    header.ArchiveType = type;
    uint8_t bytes[compress::kArchiveHeaderSize];
    header.Encode(bytes);
    return Bytes(bytes, bytes + compress::kArchiveHeaderSize);
}

// One entry; data are the compressed bytes as stored. Fields not given follow from data
// (stored method: uncompressed = compressed size, checksum = sum).
struct RawEntry {
    std::string name;
    Bytes data;
    uint8_t method = compress::coNone;
    int32_t lockLevel = 0;
    int32_t checksum = INT32_MIN;          // INT32_MIN: the sum of data
    int32_t uncompressedSize = INT32_MIN;  // INT32_MIN: data.size()
    int32_t compressedSize = INT32_MIN;    // INT32_MIN: data.size()
    int32_t fileDate = 0;
    int16_t attributes = 0x20;
    int16_t nameLength = INT16_MIN;        // INT16_MIN: name.size()
};

inline Bytes EntryBytes(const RawEntry& e) {
    compress::TCompressedEntryHeader h;
    h.NameLength = e.nameLength == INT16_MIN ? static_cast<int16_t>(e.name.size()) : e.nameLength;
    h.FileDate = e.fileDate;
    h.Attributes = e.attributes;
    h.UncompressedSize = e.uncompressedSize == INT32_MIN ? static_cast<int32_t>(e.data.size()) : e.uncompressedSize;
    h.CompressedSize = e.compressedSize == INT32_MIN ? static_cast<int32_t>(e.data.size()) : e.compressedSize;
    h.Method = e.method;
    h.Checksum = e.checksum == INT32_MIN ? SumOf(e.data) : e.checksum;
    h.LockLevel = e.lockLevel;
    uint8_t bytes[compress::kEntryHeaderSize];
    h.Encode(bytes);
    // Laid out in one allocation (growing a vector filled from an array here draws a false
    // -Warray-bounds from GCC 12).
    Bytes out(compress::kEntryHeaderSize + e.name.size() + e.data.size());
    auto at = std::copy(bytes, bytes + compress::kEntryHeaderSize, out.begin());
    at = std::copy(e.name.begin(), e.name.end(), at);
    std::copy(e.data.begin(), e.data.end(), at);
    return out;
}

// A whole archive; total: INT32_MIN means the sum of the entries' uncompressed sizes.
inline Bytes ArchiveBytes(const std::vector<RawEntry>& entries, const std::string& id = "NON",
                          int32_t total = INT32_MIN) {
    int64_t sum = 0;
    for (const auto& e : entries)
        sum += e.uncompressedSize == INT32_MIN ? static_cast<int64_t>(e.data.size()) : e.uncompressedSize;
    Bytes out = ArchiveHeaderBytes(id, total == INT32_MIN ? static_cast<int32_t>(sum) : total);
    for (const auto& e : entries) {
        const Bytes b = EntryBytes(e);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// XOR with the key bytes K0 K1 K2 K3 K0 ... (little-endian order of key).
inline Bytes Ciphered(Bytes data, int32_t key) {
    const auto k = static_cast<uint32_t>(key);
    for (size_t i = 0; i < data.size(); ++i) data[i] ^= static_cast<uint8_t>(k >> (8 * (i % 4)));
    return data;
}

// Deterministic test data: runs of varying length mixed with noise, marker bytes included.
inline Bytes MixedData(size_t size, uint32_t seed = 1) {
    Bytes out;
    out.reserve(size);
    uint32_t x = seed;
    auto next = [&x] {
        x = x * 1103515245u + 12345u;
        return x >> 16;
    };
    while (out.size() < size) {
        const uint8_t b = (next() % 5 == 0) ? 0x94 : static_cast<uint8_t>(next());
        const size_t run = next() % 3 == 0 ? next() % 600 : 1;
        for (size_t i = 0; i < run && out.size() < size; ++i) out.push_back(b);
    }
    return out;
}

}  // namespace tarnwick::test
