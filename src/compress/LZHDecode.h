// The two decoding steps of the LZH expander: one character/length symbol through the
// adaptive tree, and one match position through the fixed position code.
#pragma once

#include "compress/LZHFormat.h"
#include "compress/LzhBitReader.h"

namespace tarnwick::compress::lzh {

// Walks from the root to a leaf, one bit per level, then updates the tree with the symbol
// found (0 .. 313). The walk only follows son links of the tree itself, so any bits lead to
// a leaf.
inline int DecodeSymbol(AdaptiveTree& tree, LzhBitReader& bits) {
    int c = tree.Son(kRoot);
    while (c < kNodes) c = tree.Son(c + static_cast<int>(bits.NextBit()));
    const int symbol = c - kNodes;
    tree.Update(symbol);
    return symbol;
}

// A match position 0 .. 4095: the prefix code of the upper six bits looked up from the next
// 8 bits (any 8-bit value indexes the 256-entry tables), then the bits still missing from
// the lower six: 8 - length of them came with the byte, length - 2 (1 .. 6) follow.
inline int DecodePosition(LzhBitReader& bits) {
    unsigned v = bits.NextByte();
    const unsigned high = kPositionCode.decodeHigh[v];
    const unsigned length = kPositionCode.decodeLength[v];
    v = (v << (length - 2)) | bits.NextBits(length - 2);
    return static_cast<int>(high * 64 + (v & 63));
}

}  // namespace tarnwick::compress::lzh
