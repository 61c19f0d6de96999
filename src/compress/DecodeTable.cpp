#include "compress/DecodeTable.h"

#include "compress/Compress.h"

namespace tarnwick::compress {

namespace {

// A new overflow-tree node; its number must fit the shared left/right arrays. A complete
// code never needs more (n symbols make at most n - 1 nodes), so this only guards the arrays.
uint16_t NewTreeNode(int& nextNode, Lh5Tree& tree) {
    if (nextNode >= lh5::kTreeNodes) throw ELZHBadDecodeTable();
    const auto node = static_cast<uint16_t>(nextNode++);
    tree.left[node] = 0;
    tree.right[node] = 0;
    return node;
}

}  // namespace

void BuildFastDecodeTable(int nchar, const uint8_t* lengths, int tablebits, uint16_t* table, Lh5Tree& tree) {
    constexpr int kMax = lh5::kMaxCodeLength;

    // Codes per length; the lengths must fill the 16-bit code space exactly.
    uint32_t count[kMax + 1] = {};
    for (int i = 0; i < nchar; ++i) {
        if (lengths[i] > kMax) throw ELZHBadDecodeTable();
        ++count[lengths[i]];
    }
    uint32_t used = 0;
    for (int len = 1; len <= kMax; ++len) used += count[len] << (kMax - len);
    if (used != (1u << kMax)) throw ELZHBadDecodeTable();

    // First code of each length (16-bit units), and the share of the table each code takes:
    // table slots for short codes, 16-bit units for the long ones that go to the tree.
    uint32_t start[kMax + 2];
    uint32_t weight[kMax + 1];
    start[1] = 0;
    for (int len = 1; len <= kMax; ++len) start[len + 1] = start[len] + (count[len] << (kMax - len));
    const int shift = kMax - tablebits;
    for (int len = 1; len <= kMax; ++len) {
        if (len <= tablebits) {
            start[len] >>= shift;
            weight[len] = 1u << (tablebits - len);
        } else {
            weight[len] = 1u << (kMax - len);
        }
    }

    // Slots past the short codes hold tree roots; 0 marks a slot without one yet.
    const uint32_t tableSize = 1u << tablebits;
    for (uint32_t i = start[tablebits + 1] >> shift; i < tableSize; ++i) table[i] = 0;

    // The code space is filled exactly, so every slot range and tree path below stays
    // inside the table: start[len] + weight[len] never passes the next length's start.
    int nextNode = nchar;
    const uint32_t firstTreeBit = 1u << (15 - tablebits);
    for (int symbol = 0; symbol < nchar; ++symbol) {
        const int len = lengths[symbol];
        if (len == 0) continue;
        if (len <= tablebits) {
            for (uint32_t i = start[len], end = start[len] + weight[len]; i < end; ++i) {
                table[i] = FastEntry(symbol, len);
            }
        } else {
            uint32_t code = start[len];
            // The table slot holds the tree's root, marked as a node.
            uint16_t& root = table[code >> shift];
            if (root == 0) root = static_cast<uint16_t>(NewTreeNode(nextNode, tree) | kFastNode);
            uint16_t node = static_cast<uint16_t>(root & ~kFastNode);
            for (int steps = len - tablebits - 1; steps > 0; --steps) {
                uint16_t& child = (code & firstTreeBit) ? tree.right[node] : tree.left[node];
                if (child == 0) child = NewTreeNode(nextNode, tree);
                node = child;
                code <<= 1;
            }
            ((code & firstTreeBit) ? tree.right[node] : tree.left[node]) = static_cast<uint16_t>(symbol);
        }
        start[len] += weight[len];
    }
}

void FillSingleSymbolFastTable(int nchar, int symbol, int tablebits, uint16_t* fast) {
    if (symbol < 0 || symbol >= nchar) throw ELZHBadDecodeTable();
    const uint32_t tableSize = 1u << tablebits;
    for (uint32_t i = 0; i < tableSize; ++i) fast[i] = FastEntry(symbol, 0);
}

}  // namespace tarnwick::compress
