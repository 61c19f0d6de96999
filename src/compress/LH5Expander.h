// The LH5 expander: reads -lh5- blocks (see LH5Format.h) through a byte source and writes
// the expanded bytes through a byte writer until count bytes are done.
//
// Run needs uint8_t ReadByte(), bool EndOfInput(), void WriteByte(uint8_t) and
// void WriteBytes(const uint8_t*, int32_t) (the method run); see Lh5BitReader.h for the
// block reads it may offer as well. Everything per symbol and per byte is inline: no
// virtual call, no allocation, no checked container access. The symbol loop itself makes
// no call at all while the input block holds a symbol's bytes (see PutSymbols).
//
// Damage that no encoder makes ends the expansion with ELZHBadDecodeTable, as an
// incomplete code does: a character/length count above 510, a run of zero lengths past the
// 510th entry, and a one-symbol code whose symbol lies outside its alphabet. Any other bit
// pattern decodes to some bytes of the right count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "compress/Compress.h"
#include "compress/DecodeTable.h"
#include "compress/LH5Format.h"
#include "compress/Lh5BitReader.h"

namespace tarnwick::compress {

namespace lh5 {

// Room for the short code lengths as they are read: a count of up to 31 entries, plus the
// run of zeros after the special index when the count is below 6.
inline constexpr int kShortLengthSlots = 40;
static_assert(kShortLengthSlots > (1 << kCodeLengthCountBits) - 1 + 3);

// A symbol takes up to three refills of the bit reader (after the character/length code,
// the position code and the position bits): with this many bytes left in its block, each
// of them finds its bytes there.
inline constexpr std::ptrdiff_t kSymbolBlockBytes = 3 * kLh5RefillBytes;
// The most bits of one symbol: two codes of up to 16 bits and 12 plain position bits.
inline constexpr int kMaxSymbolBits = 2 * kMaxCodeLength + (kPositionSymbols - 2);
// The hot loop runs on blocks that hold at least this many bytes (see SymbolsWithinBlock).
inline constexpr std::ptrdiff_t kFastLoopBlockBytes = kSymbolBlockBytes + 4;
static_assert(8 * (kFastLoopBlockBytes - kSymbolBlockBytes) - 32 >= 0);

// Symbols in a block whose size field is 0.
inline constexpr uint32_t kMaxBlockSymbols = uint32_t{1} << kBlockSizeBits;

// The window is kept in a straight buffer, so that no match wraps in memory: the history
// starts as the 8192 fill bytes at the front, the output follows it, and when the output
// reaches kSlideAt the bytes from kSlideBy on (a full window of history, and the end of a
// match that went past) move to the front. kSlideBy is a multiple of the window size, so a
// byte's place in the buffer and in the window agree modulo 8192.
inline constexpr uint32_t kSlideBy = 3 * kWindowSize;
inline constexpr uint32_t kSlideAt = kSlideBy + kWindowSize;
// Room after kSlideAt for a match that starts before it and for the whole steps of its copy.
inline constexpr uint32_t kCopySlack = kMaxMatch + 16;

// The tables of one expansion, allocated once per run. The decode tables are kept in
// their fast form only (see BuildFastDecodeTable).
struct ExpanderTables {
    uint8_t window[kSlideAt + kCopySlack];
    uint8_t charLenLengths[kCharLenSymbols];
    uint8_t smallLengths[kShortLengthSlots];  // code-length code
    uint16_t smallFast[1 << kSmallTableBits];
    uint8_t positionLengths[kShortLengthSlots];
    Lh5Tree tree;
    uint16_t charLenFast[1 << kCharLenTableBits];
    uint16_t positionFast[1 << kSmallTableBits];
};

}  // namespace lh5

template <class Run>
class Lh5Expander {
public:
    // The tables are not cleared: the window's history is filled at the start of Expand, and
    // every other byte is written before it is read.
    explicit Lh5Expander(Run& run)
        : run_(run), in_(run), t_(std::make_unique_for_overwrite<lh5::ExpanderTables>()) {}

    void Expand(int32_t count) {
        using namespace lh5;
        in_.Prime();
        ExpanderTables& t = *t_;
        uint8_t* const window = t.window;
        std::memset(window, kWindowFill, kWindowSize);

        // The bit reader and the counts are kept in locals (the byte stores into the window
        // may alias any member); PutSymbols runs the symbols on copies of its own.
        Run& run = run_;
        Lh5BitReader<Run> in = in_;
        uint32_t remaining = blockRemaining_;  // symbols left in the block
        // The next byte goes to window[pos]; the bytes from window[pending] to window[pos]
        // are expanded but not yet handed to the writer. They go in one piece whenever the
        // output reaches a multiple of the window size, before a match that crosses one
        // (its bytes follow at once), and at the end (also when an error ends the run, so
        // that the writer holds what it held when every byte went at once).
        uint32_t pos = kWindowSize;
        uint32_t pending = kWindowSize;
        int64_t left = count;
        try {
            while (left > 0) {
                if (remaining == 0) {
                    in_ = in;
                    ReadBlockHeader();
                    in = in_;
                    remaining = blockRemaining_ == 0 ? kMaxBlockSymbols : blockRemaining_;
                }
                const uint32_t start = pos;
                Match crossing;
                if (in.BlockBytes() >= kFastLoopBlockBytes) {
                    const auto pieceRoom = static_cast<uint32_t>(kWindowSize - (pos & kWindowMask));
                    const uint32_t stop = pos + (left < pieceRoom ? static_cast<uint32_t>(left) : pieceRoom);
                    const uint32_t safe = SymbolsWithinBlock(in.BlockBytes());
                    const uint32_t symbols = remaining < safe ? remaining : safe;
                    uint32_t done = 0;
                    crossing = PutSymbols(in, t, pos, stop, symbols, done);
                    remaining -= done;
                } else {
                    --remaining;
                    crossing = PutSymbolNearBlockEnd(in, t, pos);
                }
                left -= pos - start;
                if (crossing.length != 0) {
                    // Its bytes go to the writer at once, as if byte by byte.
                    left -= crossing.length;
                    pending = HandOver(window, pending, pos);
                    CopyMatchOutOfLine(window + pos, crossing.distance, crossing.length);
                    pos += crossing.length;
                    pending = pos;  // counts as handed over, also if the writer fails
                    run.WriteBytes(window + pos - crossing.length, static_cast<int32_t>(crossing.length));
                    if (pos >= kSlideAt) Slide(window, pending, pos);
                } else if ((pos & kWindowMask) == 0) {
                    pending = pos = EndOfPiece(window, pending, pos);
                }
            }
        } catch (...) {
            HandOver(window, pending, pos);
            throw;
        }
        HandOver(window, pending, pos);
        in_ = in;
        blockRemaining_ = static_cast<uint16_t>(remaining);
    }

private:
    // A match that PutSymbol leaves to its caller; a length of 0 means none.
    struct Match {
        uint32_t length = 0;
        uint32_t distance = 0;
    };

    // Decodes one symbol. A literal, or a match whose source and copy both lie within one
    // window-sized piece of the output, goes to window[pos]; a match that crosses the end
    // of a piece is given back, for the caller to put.
    template <bool kFromBlock>
    [[gnu::always_inline]] static Match PutSymbol(Lh5BitReader<Run>& in, lh5::ExpanderTables& t, uint32_t& pos) {
        using namespace lh5;
        const uint32_t entry = t.charLenFast[in.PeekBits(kCharLenTableBits)];
        if (kFromBlock && entry < FastEntryLimit(256)) {
            // A literal byte whose code lies in the table: the common case, one comparison.
            in.template SkipBits<kFromBlock>(FastLength(entry));
            t.window[pos++] = static_cast<uint8_t>(FastSymbol(entry));
            return {};
        }
        const int c = DecodeFastEntry<kFromBlock>(in, in.Window(), entry, kCharLenTableBits, t.charLenLengths,
                                                  kCharLenSymbols, t.tree);
        if (c < 256) {
            t.window[pos++] = static_cast<uint8_t>(c);
            return {};
        }
        const auto length = static_cast<uint32_t>(c - kMatchSymbolBase);
        const int slot = DecodeFastSymbol<kFromBlock>(in, t.positionFast, kSmallTableBits, t.positionLengths,
                                                      kPositionSymbols, t.tree);
        const uint32_t distance =
            (slot == 0 ? 0 : (1u << (slot - 1)) + in.template TakeBits<kFromBlock>(slot - 1)) + 1;
        if (((pos - distance) & kWindowMask) + length > kWindowSize || (pos & kWindowMask) + length > kWindowSize)
            return {length, distance};
        if constexpr (kFromBlock) {
            CopyMatch(t.window + pos, distance, length);
        } else {
            CopyMatchOutOfLine(t.window + pos, distance, length);
        }
        pos += length;
        return {};
    }

    // One symbol with a reader that may have to ask for the next block: out of line, as it
    // runs only for the last few symbols of each block of input.
    [[gnu::noinline, gnu::cold]] static Match PutSymbolNearBlockEnd(Lh5BitReader<Run>& in, lh5::ExpanderTables& t,
                                                         uint32_t& pos) {
        return PutSymbol<false>(in, t, pos);
    }

    // The hot loop: puts up to symbols symbols (as many as the block of input surely holds,
    // see SymbolsWithinBlock, and the block's own count allows) while pos is below stop (the
    // end of the count or of the window-sized piece) and no match crosses a piece's end;
    // done receives the count put. Works on copies in locals, without a call, so that they
    // stay in registers.
    [[gnu::noinline]] static Match PutSymbols(Lh5BitReader<Run>& reader, lh5::ExpanderTables& t, uint32_t& posRef,
                                              uint32_t stop, uint32_t symbols, uint32_t& done) {
        Lh5BitReader<Run> in = reader;
        uint32_t pos = posRef;
        uint32_t left = symbols;
        Match crossing;
        do {
            --left;
            crossing = PutSymbol<true>(in, t, pos);
        } while (crossing.length == 0 && pos < stop && left != 0);
        reader = in;
        posRef = pos;
        done = symbols - left;
        return crossing;
    }

    // How many symbols in a row can be read from a block that holds blockBytes bytes (at
    // least kFastLoopBlockBytes) with every refill finding its 8 bytes there: each symbol
    // must start with kSymbolBlockBytes in the block. A symbol takes at most kMaxSymbolBits,
    // and the reader holds 32 to 64 bits between symbols, so after k symbols it has taken
    // at most (k * kMaxSymbolBits + 32) / 8 bytes.
    static uint32_t SymbolsWithinBlock(std::ptrdiff_t blockBytes) {
        using namespace lh5;
        return static_cast<uint32_t>((8 * (blockBytes - kSymbolBlockBytes) - 32) / kMaxSymbolBits + 1);
    }

    // Hands the bytes from window[pending] to window[pos] to the writer; gives the new
    // pending position (unchanged when the writer fails).
    uint32_t HandOver(const uint8_t* window, uint32_t pending, uint32_t pos) {
        if (pos > pending) run_.WriteBytes(window + pending, static_cast<int32_t>(pos - pending));
        return pos;
    }

    // The output has reached a multiple of the window size at pos: hands the bytes over
    // and gives the new pos, which is also the new pending position.
    [[gnu::noinline, gnu::cold]] uint32_t EndOfPiece(uint8_t* window, uint32_t pending, uint32_t pos) {
        pending = HandOver(window, pending, pos);
        if (pos >= lh5::kSlideAt) Slide(window, pending, pos);
        return pos;
    }

    // Moves the last window's worth of history (and the bytes past it) to the front.
    static void Slide(uint8_t* window, uint32_t& pending, uint32_t& pos) {
        using lh5::kSlideBy;
        std::memcpy(window, window + kSlideBy, pos - kSlideBy);
        pos -= kSlideBy;
        pending -= kSlideBy;
    }

    // Copies a match of length bytes that starts distance bytes back (1..8192) to dst, as a
    // byte-at-a-time copy would: a source closer than the length repeats the bytes just
    // written. Whole steps of 16 or 8 bytes may write up to 15 bytes past the match, into
    // the room after it (see kCopySlack); the source always lies in the buffer, as the
    // history before pos holds at least the window size.
    [[gnu::always_inline]] static void CopyMatch(uint8_t* dst, uint32_t distance, uint32_t length) {
        const uint8_t* src = dst - distance;
        uint8_t* const end = dst + length;
        if (distance >= 16) {
            do {
                std::memcpy(dst, src, 16);
                dst += 16;
                src += 16;
            } while (dst < end);
        } else if (distance >= 8) {
            do {
                std::memcpy(dst, src, 8);
                dst += 8;
                src += 8;
            } while (dst < end);
        } else if (distance == 1) {
            std::memset(dst, *src, length);
        } else {
            for (uint32_t k = 0; k < length; ++k) dst[k] = src[k];
        }
    }

    // CopyMatch where speed matters less than size: matches that cross a window end, and
    // symbols near the end of a block of input.
    [[gnu::noinline, gnu::cold]] static void CopyMatchOutOfLine(uint8_t* dst, uint32_t distance, uint32_t length) {
        CopyMatch(dst, distance, length);
    }

    // Once per block: optimised for size, with the functions below.
    [[gnu::noinline, gnu::cold]] void ReadBlockHeader() {
        using namespace lh5;
        blockRemaining_ = static_cast<uint16_t>(in_.TakeBits(kBlockSizeBits));
        ReadShortLengths(kCodeLengthSymbols, kCodeLengthCountBits, kCodeLengthSpecialIndex, t_->smallLengths,
                         t_->smallFast);
        ReadCharLenLengths();
        ReadShortLengths(kPositionSymbols, kPositionCountBits, -1, t_->positionLengths, t_->positionFast);
    }

    // A code length in the short form: 3 bits, and when they are 7, one more for every
    // 1 bit that follows (at most 13) plus the terminating 0.
    int ReadShortLength() {
        const uint32_t top = in_.PeekBits(16);
        int c = static_cast<int>(top >> 13);
        if (c < 7) {
            in_.SkipBits(3);
            return c;
        }
        for (uint32_t bit = 1u << 12; bit != 0 && (top & bit) != 0; bit >>= 1) ++c;
        in_.SkipBits(c - 3);
        return c;
    }

    [[gnu::cold]] void ReadShortLengths(int nn, int countBits, int special, uint8_t* lengths, uint16_t* fast) {
        const int n = static_cast<int>(in_.TakeBits(countBits));
        if (n == 0) {
            const int symbol = static_cast<int>(in_.TakeBits(countBits));
            std::memset(lengths, 0, static_cast<size_t>(nn));
            FillSingleSymbolFastTable(nn, symbol, lh5::kSmallTableBits, fast);
            return;
        }
        int i = 0;
        while (i < n) {
            lengths[i++] = static_cast<uint8_t>(ReadShortLength());
            if (i == special) {
                const int zeros = static_cast<int>(in_.TakeBits(2));
                for (int k = 0; k < zeros; ++k) lengths[i++] = 0;
            }
        }
        // n < 2^countBits and the zero run adds at most 3 after index 3: i stays inside
        // the slots (see kShortLengthSlots). Entries from nn up are read and ignored.
        for (; i < nn; ++i) lengths[i] = 0;
        BuildFastDecodeTable(nn, lengths, lh5::kSmallTableBits, fast, t_->tree);
    }

    // The count of character/length lengths must fit the list.
    static void CheckCharLenCount(int n) {
        if (n > lh5::kCharLenSymbols) throw ELZHBadDecodeTable();
    }

    // Moves the length index on by a run of zeros; the run must end within the list.
    static void CheckZeroRun(int index, int run) {
        if (run > lh5::kCharLenSymbols - index) throw ELZHBadDecodeTable();
    }

    void ReadCharLenLengths() {
        using namespace lh5;
        uint8_t* const lengths = t_->charLenLengths;
        const int n = static_cast<int>(in_.TakeBits(kCharLenCountBits));
        if (n == 0) {
            const int symbol = static_cast<int>(in_.TakeBits(kCharLenCountBits));
            std::memset(lengths, 0, kCharLenSymbols);
            FillSingleSymbolFastTable(kCharLenSymbols, symbol, kCharLenTableBits, t_->charLenFast);
            return;
        }
        CheckCharLenCount(n);
        int i = 0;
        while (i < n) {
            const int c = DecodeFastSymbol(in_, t_->smallFast, kSmallTableBits, t_->smallLengths, kCodeLengthSymbols,
                                           t_->tree);
            if (c >= kFirstLengthSymbol) {
                lengths[i++] = static_cast<uint8_t>(c - (kFirstLengthSymbol - 1));
                continue;
            }
            int run = 1;
            if (c == 1) run = static_cast<int>(in_.TakeBits(kShortZeroRunBits)) + kShortZeroRunBase;
            if (c == 2) run = static_cast<int>(in_.TakeBits(kLongZeroRunBits)) + kLongZeroRunBase;
            CheckZeroRun(i, run);
            std::memset(lengths + i, 0, static_cast<size_t>(run));
            i += run;
        }
        if (i < kCharLenSymbols) std::memset(lengths + i, 0, static_cast<size_t>(kCharLenSymbols - i));
        BuildFastDecodeTable(kCharLenSymbols, lengths, kCharLenTableBits, t_->charLenFast, t_->tree);
    }

    Run& run_;
    Lh5BitReader<Run> in_;
    std::unique_ptr<lh5::ExpanderTables> t_;
    uint16_t blockRemaining_ = 0;
};

}  // namespace tarnwick::compress
