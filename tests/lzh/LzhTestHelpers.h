// Helpers of the LZH tests: running the encoder and the expander on byte vectors, bit
// strings written as text, and test inputs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::test::lzh {

// The LZH stream of data (plain, no key).
std::vector<uint8_t> Encode(const std::vector<uint8_t>& data);
// Expands stream through a method run to count bytes.
std::vector<uint8_t> Expand(const std::vector<uint8_t>& stream, int32_t count);

// Bytes from a text of '0' and '1' (other characters are ignored), most significant bit
// first, the last byte padded with zeros.
std::vector<uint8_t> FromBits(const std::string& bits);

std::vector<uint8_t> RandomBytes(size_t count, uint64_t seed);
// count bytes without a space and without any repeated three-byte sequence: the encoder
// can only code them as count literals, one symbol per byte.
std::vector<uint8_t> LiteralOnlyBytes(size_t count, uint64_t seed);

}  // namespace tarnwick::test::lzh

namespace tarnwick::test::lzh {

// Hand-built streams that pin the bit layout. Codes of a fresh tree: symbols 0 to 115 have
// 9-bit codes, 116 to 313 8-bit codes (0 is 110001100, 'A' 111001101, 0xFF 10001011,
// length 3 is 10001100, length 5 10001110, and one 'A' does not change the code of length 5).
// Positions: 3 to 8 prefix bits for the upper six bits, then the lower six bits plain.
struct HandBuiltStream {
    const char* label;
    const char* bits;
    std::vector<uint8_t> expected;
};

inline const std::vector<HandBuiltStream>& HandBuiltStreams() {
    static const std::vector<HandBuiltStream> streams = {
        {"literal with a 9-bit code", "110001100", {0x00}},
        {"literal with an 8-bit code", "10001011", {0xFF}},
        {"literal 'A' then a match at position 0 repeats it", "111001101 10001110 000 000000",
         {'A', 'A', 'A', 'A', 'A', 'A'}},
        {"first match reaches the initial spaces (position 10)", "10001100 000 001010", {' ', ' ', ' '}},
        {"first match from the oldest space (position 4035)", "10001100 11111111 000011", {' ', ' ', ' '}},
    };
    return streams;
}

}  // namespace tarnwick::test::lzh
