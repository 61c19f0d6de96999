// The bit reader of the LZH method: bits most significant first, fetched one byte at a time
// through the method run's byte reader.
//
// Each operation starts with the same refill: when 8 bits or fewer are buffered, one byte is
// read (0 in its place once the input has ended) and appended behind the buffered bits. So
// after the refill at least 9 bits are there, enough for any single operation, and a byte is
// read exactly when the 16-bit buffer of the format has room for it: the reader consumes the
// same bytes at the same moments as the format's reference reader.
//
// Beside that buffer the reader looks ahead: up to 56 bits from the current position, the
// buffered ones followed by bytes of the method run's current chunk that are not read yet
// (PeekByte: nothing is fetched or reported for them). A walk down the adaptive tree takes
// its bits from the lookahead with a shift per bit and no refill test, and then Skip does
// the reads those bits would have made, in the same order: between them the walk only reads
// the tree, so the method run sees the same calls as from bit by bit reading.
#pragma once

#include <algorithm>
#include <cstdint>

#include "compress/MethodRun.h"

namespace tarnwick::compress::lzh {

class LzhBitReader {
public:
    explicit LzhBitReader(TCompThreadSafety& run) : run_(run) {}

    // The next bit, 0 or 1.
    unsigned NextBit() {
        Refill();
        const auto bit = static_cast<unsigned>(look_ >> 63);
        Consume(1);
        return bit;
    }

    // The next 8 bits, 0 to 255.
    unsigned NextByte() {
        Refill();
        const auto value = static_cast<unsigned>(look_ >> 56);
        Consume(8);
        return value;
    }

    // The next n bits for n from 1 to 8 (the LZH method asks for 1 to 6).
    unsigned NextBits(unsigned n) {
        n = CheckedWidth(n);
        Refill();
        const auto value = static_cast<unsigned>(look_ >> (64 - n));
        Consume(n);
        return value;
    }

    // The bits from the current position on that are known without a read: at least the
    // buffered ones, up to kLookaheadBits when the current chunk has bytes enough. Returns
    // their count; bits holds them from bit 63 down.
    unsigned Lookahead(uint64_t& bits) {
        while (lookCount_ <= kLookaheadBits - 8) {
            uint8_t b;
            if (!run_.PeekByte(static_cast<int32_t>(pending_), b)) break;
            look_ |= static_cast<uint64_t>(b) << (56 - lookCount_);
            lookCount_ += 8;
            ++pending_;
        }
        bits = look_;
        return lookCount_;
    }

    // Passes n bits (n up to the count Lookahead returned) exactly as n calls of NextBit
    // would: the same reads in the same order, the same bits left buffered. NextBit reads
    // when 8 bits or fewer are buffered; after that read the next count_ - 8 bits go by
    // without one.
    void Skip(unsigned n) {
        if (n > 0 && count_ == 0) {
            // Nothing buffered (only before the first read): NextBit reads before the first
            // bit and again before the second, so the first bit goes by on its own.
            NextBit();
            --n;
        }
        while (n > 0) {
            Refill();
            const unsigned m = std::min(n, count_ - 8);
            Consume(m);
            n -= m;
        }
    }

    // Buffered bit count, for tests of the refill rule.
    unsigned BufferedBits() const { return count_; }

private:
    static constexpr unsigned kLookaheadBits = 56;

    // Widths outside 1 .. 8 cannot come from the LZH tables; clamp them so that no shift is
    // ever out of range.
    static unsigned CheckedWidth(unsigned n) { return n == 0 ? 1 : (n > 8 ? 8 : n); }

    // The next input byte, 0 once the input has ended.
    unsigned ReadNext() {
        const unsigned byte = run_.ReadByte();
        return run_.EndOfInput() ? 0 : byte;
    }

    void Refill() {
        if (count_ <= 8) {
            const unsigned byte = ReadNext();
            // A byte already in the lookahead was peeked from this very place of the chunk:
            // its bits are there. Otherwise it goes behind the buffered bits.
            if (pending_ > 0) {
                --pending_;
            } else {
                look_ |= static_cast<uint64_t>(byte) << (56 - count_);
                lookCount_ += 8;
            }
            count_ += 8;
        }
    }

    void Consume(unsigned n) {
        look_ <<= n;
        lookCount_ -= n;
        count_ -= n;
    }

    TCompThreadSafety& run_;
    uint64_t look_ = 0;       // lookCount_ bits from bit 63 down, zeros below
    unsigned lookCount_ = 0;  // count_ + 8 * pending_, at most kLookaheadBits
    unsigned count_ = 0;      // bits in the format's buffer: 0 .. 16
    unsigned pending_ = 0;    // bytes in the lookahead behind them, peeked but not read
};

}  // namespace tarnwick::compress::lzh
