// The two decoding steps of the LZH expander: one character/length symbol through the
// adaptive tree, and one match position through the fixed position code.
#pragma once

#include <cstring>

#include "compress/LZHFormat.h"
#include "compress/LzhBitReader.h"

namespace tarnwick::compress::lzh {

// Room for the nodes of one walk: each step leads to a node of lower number, so a walk
// passes fewer than kNodes nodes.
using WalkPath = uint16_t[kNodes];

// Walks from the root to a leaf, one bit per level, then updates the tree with the symbol
// found (0 .. 313). The walk only follows son links of the tree itself, so any bits lead to
// a leaf. The nodes passed are kept in path for the update, which goes back up the same way.
inline int DecodeSymbol(AdaptiveTree& tree, LzhBitReader& bits, WalkPath& path) {
    // The bits known ahead first, then (at the end of a chunk or of the input) bit by bit.
    uint64_t ahead = 0;
    const int known = static_cast<int>(bits.Lookahead(ahead));
    // The son of node c + bit is read as element c of the links seen from bit on, so that
    // the step from one node to the next waits for one load only.
    const uint16_t* const sons = tree.Sons();
    int depth = 0;
    size_t c = sons[kRoot];
    if (known >= AdaptiveTree::kPrefixBits) {
        // The first levels in one step from the table.
        const AdaptiveTree::PrefixStep& step = tree.Prefix(static_cast<unsigned>(ahead >> (64 - AdaptiveTree::kPrefixBits)));
        std::memcpy(path, step.path, sizeof step.path);
        depth = step.used;
        ahead <<= step.used;
        c = step.next;
    }
    while (c < kNodes && depth < known) {
        const auto bit = static_cast<size_t>(ahead >> 63);
        ahead <<= 1;
        path[depth++] = static_cast<uint16_t>(c + bit);
        const uint16_t* row = sons + bit;
#if defined(__GNUC__)
        // Keeps the compiler from folding the bit back into the index (c + bit), which
        // would put an addition between one load and the next.
        asm("" : "+r"(row));
#endif
        c = row[c];
    }
    bits.Skip(static_cast<unsigned>(depth));
    while (c < kNodes) {
        const size_t node = c + bits.NextBit();
        path[depth++] = static_cast<uint16_t>(node);
        c = sons[node];
    }
    const int symbol = static_cast<int>(c) - kNodes;
    tree.UpdateAlong(symbol, path, depth);
    return symbol;
}

inline int DecodeSymbol(AdaptiveTree& tree, LzhBitReader& bits) {
    WalkPath path;
    return DecodeSymbol(tree, bits, path);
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
