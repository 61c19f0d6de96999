// Huffman decode tables of the LH5 method: canonical codes of up to 16 bits, looked up
// by the first tablebits bits of the bit reader's window, with an overflow tree for the
// longer codes.
//
// Table entry (16 bits): a value below nchar is the symbol whose code starts with the
// slot's bits; a value at or above nchar is a node of the overflow tree, numbered from
// nchar up, whose children sit in left[] (next bit 0) and right[] (next bit 1). A code
// of len > tablebits bits therefore takes one table slot and len - tablebits tree steps.
#pragma once

#include <cstdint>

#include "compress/LH5Format.h"

namespace tarnwick::compress {

struct Lh5Tree {
    uint16_t left[lh5::kTreeNodes];
    uint16_t right[lh5::kTreeNodes];
};

// Builds the 2^tablebits-entry table for nchar symbols with the given code lengths
// (0 = symbol absent). Raises ELZHBadDecodeTable when a length exceeds 16 or the lengths
// do not form a complete prefix code. nchar is at most 510 and tablebits from 1 to 15.
void BuildDecodeTable(int nchar, const uint8_t* lengths, int tablebits, uint16_t* table, Lh5Tree& tree);

// Fills every slot with one symbol: each lookup then gives it and discards no bits (the
// lengths must all be 0). Raises ELZHBadDecodeTable when symbol is not below nchar.
void FillSingleSymbolTable(int nchar, int symbol, int tablebits, uint16_t* table);

// Follows a code longer than the table's bits through the overflow tree: from node j, the
// window's bits after the first tablebits choose left (0) or right (1) until a symbol.
inline int WalkOverflowTree(uint32_t window, int j, int tablebits, int nchar, const Lh5Tree& tree) {
    uint32_t mask = 1u << (15 - tablebits);
    do {
        j = (window & mask) ? tree.right[j] : tree.left[j];
        mask >>= 1;
    } while (j >= nchar);
    return j;
}

// Decodes one symbol at the front of the reader's window and discards its code.
// Preconditions, which both builders above establish: every entry reachable from the table
// is below nchar or a node below nchar + kTreeNodes - nchar, every tree path ends in a
// symbol within 16 bits, and lengths[symbol] is the code's length (0 for a one-symbol table).
template <class Reader>
inline int DecodeSymbol(Reader& in, const uint16_t* table, int tablebits, const uint8_t* lengths, int nchar,
                        const Lh5Tree& tree) {
    const uint32_t window = in.Window();
    int j = table[window >> (16 - tablebits)];
    if (j >= nchar) j = WalkOverflowTree(window, j, tablebits, nchar, tree);
    in.SkipBits(lengths[j]);
    return j;
}

// Fast lookup entries, derived from a built table for the expander's hot loop so that a
// short code needs a single lookup: bits 0-4 hold the code length and bits 5-14 the symbol;
// with bit 15 set, bits 0-14 hold an overflow-tree node instead. An entry below
// FastEntryLimit(n) is therefore a symbol below n with its code in the table, which takes
// one comparison to tell (the expander's test for a literal byte).
inline constexpr uint16_t kFastNode = 0x8000;
inline constexpr int kFastSymbolShift = 5;
inline constexpr uint32_t kFastLengthMask = (1u << kFastSymbolShift) - 1;
static_assert(lh5::kMaxCodeLength <= kFastLengthMask);
static_assert(lh5::kCharLenSymbols <= (kFastNode >> kFastSymbolShift) && lh5::kTreeNodes < kFastNode);

constexpr uint16_t FastEntry(int symbol, int length) {
    return static_cast<uint16_t>((symbol << kFastSymbolShift) | length);
}
constexpr uint32_t FastEntryLimit(int symbols) { return static_cast<uint32_t>(symbols) << kFastSymbolShift; }
constexpr int FastSymbol(uint32_t entry) { return static_cast<int>(entry >> kFastSymbolShift); }
constexpr int FastLength(uint32_t entry) { return static_cast<int>(entry & kFastLengthMask); }

void BuildFastTable(const uint16_t* table, int tablebits, const uint8_t* lengths, int nchar, uint16_t* fast);

// Builds the fast form directly, in one pass: the same as BuildDecodeTable followed by
// BuildFastTable, with the same checks.
void BuildFastDecodeTable(int nchar, const uint8_t* lengths, int tablebits, uint16_t* fast, Lh5Tree& tree);

// The fast form of FillSingleSymbolTable: every entry gives the symbol with a code of no bits.
void FillSingleSymbolFastTable(int nchar, int symbol, int tablebits, uint16_t* fast);

// Finishes the decoding of a fast entry looked up with the reader's window: the symbol,
// whose code is then discarded. kFromBlock: see the reader's SkipBits.
template <bool kFromBlock = false, class Reader>
inline int DecodeFastEntry(Reader& in, uint32_t window, uint32_t entry, int tablebits, const uint8_t* lengths,
                           int nchar, const Lh5Tree& tree) {
    if ((entry & kFastNode) == 0) {
        in.template SkipBits<kFromBlock>(FastLength(entry));
        return FastSymbol(entry);
    }
    const int j = WalkOverflowTree(window, static_cast<int>(entry & ~uint32_t{kFastNode}), tablebits, nchar, tree);
    in.template SkipBits<kFromBlock>(lengths[j]);
    return j;
}

// The same decoding as DecodeSymbol, through a fast table.
template <bool kFromBlock = false, class Reader>
inline int DecodeFastSymbol(Reader& in, const uint16_t* fast, int tablebits, const uint8_t* lengths, int nchar,
                            const Lh5Tree& tree) {
    // The index straight from the reader's bits (one shift); the window only for the tree.
    const uint32_t entry = fast[in.PeekBits(tablebits)];
    return DecodeFastEntry<kFromBlock>(in, in.Window(), entry, tablebits, lengths, nchar, tree);
}

}  // namespace tarnwick::compress
