// Constants of the -lh5- bit stream, shared by the expander and the encoder.
//
// A stream is a sequence of blocks without gaps, alignment, block count or end marker;
// every field is read most significant bit first:
//
//   block size            16 bits   character/length symbols in the block (0 means 65536)
//   code-length code      short code lengths: 19 symbols, 5-bit count, special index 3
//   char/length lengths   9-bit count, then the lengths coded with the code-length code
//   position code         short code lengths: 14 symbols, 4-bit count, no special index
//   symbols               block size character/length codes; each length code is followed
//                         by a position code and its plain bits
//
// Character/length symbols 0..255 are literal bytes, 256..509 match lengths 3..256.
// Position symbol 0 means p = 0, symbol j in 1..13 is followed by j - 1 plain bits x and
// means p = 2^(j-1) + x; a match starts p + 1 bytes back in the 8192-byte window.
#pragma once

#include <cstdint>

namespace tarnwick::compress::lh5 {

inline constexpr int kWindowBits = 13;
inline constexpr int kWindowSize = 1 << kWindowBits;  // 8192
inline constexpr int kWindowMask = kWindowSize - 1;
inline constexpr uint8_t kWindowFill = 0x20;

inline constexpr int kMinMatch = 3;
inline constexpr int kMaxMatch = 256;

// Character/length alphabet.
inline constexpr int kCharLenSymbols = 256 + kMaxMatch - kMinMatch + 1;  // 510
inline constexpr int kCharLenCountBits = 9;
inline constexpr int kCharLenTableBits = 12;
inline constexpr int kMatchSymbolBase = 256 - kMinMatch;  // length = symbol - 253

// Position alphabet: slot 0 plus one slot per bit of the largest position (8191).
inline constexpr int kPositionSymbols = kWindowBits + 1;  // 14
inline constexpr int kPositionCountBits = 4;

// Code-length alphabet: 0, two zero-run symbols, lengths 1..16 as 3..18.
inline constexpr int kCodeLengthSymbols = 19;
inline constexpr int kCodeLengthCountBits = 5;
inline constexpr int kCodeLengthSpecialIndex = 3;  // followed by a 2-bit run of zero lengths

inline constexpr int kSmallTableBits = 8;  // position and code-length tables
inline constexpr int kMaxCodeLength = 16;
inline constexpr int kBlockSizeBits = 16;

// Zero-length runs of the character/length lengths.
inline constexpr int kShortZeroRunBase = 3;   // code-length symbol 1: 4 bits + 3 (3..18)
inline constexpr int kShortZeroRunBits = 4;
inline constexpr int kLongZeroRunBase = 20;   // code-length symbol 2: 9 bits + 20 (20..531)
inline constexpr int kLongZeroRunBits = 9;
inline constexpr int kFirstLengthSymbol = 3;  // code-length symbols 3..18: lengths 1..16

// Overflow-tree nodes: a complete code over n symbols has n - 1 inner nodes, numbered
// from the symbol count up, so 510 + 509 numbers cover every table.
inline constexpr int kTreeNodes = 2 * kCharLenSymbols - 1;  // 1019

static_assert(kCharLenSymbols == 510);
static_assert(kFirstLengthSymbol + kMaxCodeLength == kCodeLengthSymbols);
static_assert(kPositionSymbols <= (1 << kPositionCountBits));
static_assert(kCodeLengthSymbols <= (1 << kCodeLengthCountBits));

// The position slot of p (0..8191): 0 for p = 0, else the bit width of p.
constexpr int PositionSlot(unsigned p) {
    int slot = 0;
    while (p != 0) {
        ++slot;
        p >>= 1;
    }
    return slot;
}
static_assert(PositionSlot(0) == 0 && PositionSlot(1) == 1 && PositionSlot(3) == 2);
static_assert(PositionSlot(kWindowSize - 1) == kPositionSymbols - 1);

}  // namespace tarnwick::compress::lh5
