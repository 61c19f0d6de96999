// The plain form of the decode tables (a symbol or a tree node per slot) and the conversion
// to the fast form. The expander builds the fast form directly (DecodeTable.cpp); these are
// kept apart so that a program that only expands links none of them.
#include "compress/Compress.h"
#include "compress/DecodeTable.h"

namespace tarnwick::compress {

void BuildDecodeTable(int nchar, const uint8_t* lengths, int tablebits, uint16_t* table, Lh5Tree& tree) {
    // The fast form, then each entry back to a symbol or a node.
    BuildFastDecodeTable(nchar, lengths, tablebits, table, tree);
    const uint32_t tableSize = 1u << tablebits;
    for (uint32_t i = 0; i < tableSize; ++i) {
        const uint16_t entry = table[i];
        table[i] = (entry & kFastNode) != 0 ? static_cast<uint16_t>(entry & ~kFastNode)
                                            : static_cast<uint16_t>(FastSymbol(entry));
    }
}

void FillSingleSymbolTable(int nchar, int symbol, int tablebits, uint16_t* table) {
    if (symbol < 0 || symbol >= nchar) throw ELZHBadDecodeTable();
    const uint32_t tableSize = 1u << tablebits;
    for (uint32_t i = 0; i < tableSize; ++i) table[i] = static_cast<uint16_t>(symbol);
}

void BuildFastTable(const uint16_t* table, int tablebits, const uint8_t* lengths, int nchar, uint16_t* fast) {
    const uint32_t tableSize = 1u << tablebits;
    for (uint32_t i = 0; i < tableSize; ++i) {
        const uint16_t entry = table[i];
        fast[i] = entry < nchar ? FastEntry(entry, lengths[entry]) : static_cast<uint16_t>(entry | kFastNode);
    }
}

}  // namespace tarnwick::compress
