// The LH5 encoder: LZ77 over the 8192-byte window (hash chains with one step of lazy
// matching, matches of 3 to 256 bytes) and blocks of up to 65535 symbols, each with its
// own optimal length-limited Huffman codes, written as a standard -lh5- bit stream
// (see LH5Format.h).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Stream.h"

namespace tarnwick::compress {

namespace lh5 {

// Optimal code lengths of at most maxLength bits for the symbols with a non-zero
// frequency (package-merge); absent symbols get 0. With fewer than two present symbols
// every length is 0: the caller codes such an alphabet as a single symbol.
void LimitedCodeLengths(const uint32_t* freq, int n, int maxLength, uint8_t* lengths);

// Canonical codes for the lengths, in the order the decode tables assign them: shorter
// codes first, within one length by increasing symbol.
void CanonicalCodes(const uint8_t* lengths, int n, uint16_t* codes);

}  // namespace lh5

class Lh5Encoder {
public:
    // Receives the coded bytes, a block at a time.
    using Output = std::function<void(const uint8_t* bytes, size_t count)>;

    // maxBlockSymbols: symbols per block, 1 to 65535 (smaller values serve tests).
    explicit Lh5Encoder(Output output, int maxBlockSymbols = 65535);
    ~Lh5Encoder();

    // Codes the next size bytes of source. Raises EReadError when the source ends early.
    void Encode(Stream& source, int64_t size);

private:
    struct State;
    Output output_;
    int maxBlockSymbols_;
};

}  // namespace tarnwick::compress
