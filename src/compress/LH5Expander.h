// The LH5 expander: reads -lh5- blocks (see LH5Format.h) through a byte source and writes
// the expanded bytes through a byte writer until count bytes are done.
//
// Run needs uint8_t ReadByte(), bool EndOfInput(), void WriteByte(uint8_t) and
// void WriteBytes(const uint8_t*, int32_t) (the method run). Everything per symbol and per
// byte is inline: no virtual call, no allocation, no checked container access.
//
// Damage that no encoder makes ends the expansion with ELZHBadDecodeTable, as an
// incomplete code does: a character/length count above 510, a run of zero lengths past the
// 510th entry, and a one-symbol code whose symbol lies outside its alphabet. Any other bit
// pattern decodes to some bytes of the right count.
#pragma once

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

// The tables of one expansion, allocated once per run.
struct ExpanderTables {
    uint8_t window[kWindowSize];
    uint8_t charLenLengths[kCharLenSymbols];
    uint16_t charLenTable[1 << kCharLenTableBits];
    uint8_t smallLengths[kShortLengthSlots];  // code-length code, then position code
    uint16_t smallTable[1 << kSmallTableBits];
    uint8_t positionLengths[kShortLengthSlots];
    uint16_t positionTable[1 << kSmallTableBits];
    Lh5Tree tree;
    // Fast forms of the character/length and position tables (see BuildFastTable).
    uint16_t charLenFast[1 << kCharLenTableBits];
    uint16_t positionFast[1 << kSmallTableBits];
};

}  // namespace lh5

template <class Run>
class Lh5Expander {
public:
    explicit Lh5Expander(Run& run) : run_(run), in_(run), t_(std::make_unique<lh5::ExpanderTables>()) {}

    void Expand(int32_t count) {
        using namespace lh5;
        in_.Prime();
        std::memset(t_->window, kWindowFill, sizeof t_->window);

        // The hot loop keeps the bit reader, the block count and the table addresses in
        // locals: the byte stores below may alias any member, locals stay in registers.
        Run& run = run_;
        ExpanderTables& t = *t_;
        uint8_t* const window = t.window;
        Lh5BitReader<Run> in = in_;
        uint16_t remaining = blockRemaining_;
        uint32_t r = 0;
        // The bytes from window[pending] to window[r] are expanded but not yet handed to the
        // writer: they go in one piece when r comes round to the window's end, before a match
        // that wraps, and at the end (also when an error ends the run, so that the writer
        // holds what it held when every byte went at once).
        uint32_t pending = 0;
        const auto handOver = [&] {
            if (r > pending) run.WriteBytes(window + pending, static_cast<int32_t>(r - pending));
            pending = r;
        };
        int64_t done = 0;
        try {
            while (done < count) {
                if (remaining == 0) {
                    in_ = in;
                    ReadBlockHeader();
                    in = in_;
                    remaining = blockRemaining_;
                }
                --remaining;
                const int c =
                    DecodeFastSymbol(in, t.charLenFast, kCharLenTableBits, t.charLenLengths, kCharLenSymbols, t.tree);
                if (c < 256) {
                    window[r++] = static_cast<uint8_t>(c);
                    ++done;
                    if (r == kWindowSize) {
                        handOver();
                        r = pending = 0;
                    }
                    continue;
                }
                const int length = c - kMatchSymbolBase;
                const int slot =
                    DecodeFastSymbol(in, t.positionFast, kSmallTableBits, t.positionLengths, kPositionSymbols, t.tree);
                const uint32_t p = slot == 0 ? 0 : (1u << (slot - 1)) + in.TakeBits(slot - 1);
                uint32_t from = (r - p - 1) & kWindowMask;
                done += length;
                if (from + static_cast<uint32_t>(length) <= kWindowSize &&
                    r + static_cast<uint32_t>(length) <= kWindowSize) {
                    // Neither end wraps. A source that does not run into the bytes being
                    // written (or lies ahead of them) moves in one go; a source closer behind
                    // than the length repeats the bytes just written, one at a time.
                    const uint8_t* src = window + from;
                    uint8_t* dst = window + r;
                    if (from > r || r - from >= static_cast<uint32_t>(length)) {
                        std::memmove(dst, src, static_cast<size_t>(length));
                    } else {
                        for (int k = 0; k < length; ++k) dst[k] = src[k];
                    }
                    r += static_cast<uint32_t>(length);
                    if (r == kWindowSize) {
                        handOver();
                        r = pending = 0;
                    }
                    continue;
                }
                handOver();
                for (int k = 0; k < length; ++k) {
                    const uint8_t b = window[from];
                    window[r] = b;
                    from = (from + 1) & kWindowMask;
                    r = (r + 1) & kWindowMask;
                    pending = r;  // handed over here, byte by byte
                    run.WriteByte(b);
                }
            }
        } catch (...) {
            handOver();
            throw;
        }
        handOver();
        in_ = in;
        blockRemaining_ = remaining;
    }

private:
    void ReadBlockHeader() {
        using namespace lh5;
        blockRemaining_ = static_cast<uint16_t>(in_.TakeBits(kBlockSizeBits));
        ReadShortLengths(kCodeLengthSymbols, kCodeLengthCountBits, kCodeLengthSpecialIndex, t_->smallLengths,
                         t_->smallTable);
        ReadCharLenLengths();
        ReadShortLengths(kPositionSymbols, kPositionCountBits, -1, t_->positionLengths, t_->positionTable);
        BuildFastTable(t_->charLenTable, kCharLenTableBits, t_->charLenLengths, kCharLenSymbols, t_->charLenFast);
        BuildFastTable(t_->positionTable, kSmallTableBits, t_->positionLengths, kPositionSymbols, t_->positionFast);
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

    void ReadShortLengths(int nn, int countBits, int special, uint8_t* lengths, uint16_t* table) {
        const int n = static_cast<int>(in_.TakeBits(countBits));
        if (n == 0) {
            const int symbol = static_cast<int>(in_.TakeBits(countBits));
            std::memset(lengths, 0, static_cast<size_t>(nn));
            FillSingleSymbolTable(nn, symbol, lh5::kSmallTableBits, table);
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
        BuildDecodeTable(nn, lengths, lh5::kSmallTableBits, table, t_->tree);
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
            FillSingleSymbolTable(kCharLenSymbols, symbol, kCharLenTableBits, t_->charLenTable);
            return;
        }
        CheckCharLenCount(n);
        int i = 0;
        while (i < n) {
            const int c = DecodeSymbol(in_, t_->smallTable, kSmallTableBits, t_->smallLengths, kCodeLengthSymbols,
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
        BuildDecodeTable(kCharLenSymbols, lengths, kCharLenTableBits, t_->charLenTable, t_->tree);
    }

    Run& run_;
    Lh5BitReader<Run> in_;
    std::unique_ptr<lh5::ExpanderTables> t_;
    uint16_t blockRemaining_ = 0;
};

}  // namespace tarnwick::compress
