// The bit reader of the LZH method: bits most significant first, fetched one byte at a time
// through the method run's byte reader.
//
// Each operation starts with the same refill: when 8 bits or fewer are buffered, one byte is
// read (0 in its place once the input has ended) and appended behind the buffered bits. So
// after the refill at least 9 bits are there, enough for any single operation, and a byte is
// read exactly when the 16-bit buffer of the format has room for it: the reader consumes the
// same bytes at the same moments as the format's reference reader.
//
// The buffered bits sit left-aligned in the upper half of a 32-bit word (bit 31 is the next
// bit); the lower half is always zero. This is the format's 16-bit buffer shifted by 16,
// which spares the masking after every shift.
#pragma once

#include <cstdint>

#include "compress/MethodRun.h"

namespace tarnwick::compress::lzh {

class LzhBitReader {
public:
    explicit LzhBitReader(TCompThreadSafety& run) : run_(run) {}

    // The next bit, 0 or 1.
    unsigned NextBit() {
        Refill();
        const unsigned bit = bits_ >> 31;
        Consume(1);
        return bit;
    }

    // The next 8 bits, 0 to 255.
    unsigned NextByte() {
        Refill();
        const unsigned value = bits_ >> 24;
        Consume(8);
        return value;
    }

    // The next n bits for n from 1 to 8 (the LZH method asks for 1 to 6).
    unsigned NextBits(unsigned n) {
        n = CheckedWidth(n);
        Refill();
        const unsigned value = bits_ >> (32 - n);
        Consume(n);
        return value;
    }

    // Buffered bit count, for tests of the refill rule.
    unsigned BufferedBits() const { return count_; }

private:
    // Widths outside 1 .. 8 cannot come from the LZH tables; clamp them so that no shift is
    // ever out of range.
    static unsigned CheckedWidth(unsigned n) { return n == 0 ? 1 : (n > 8 ? 8 : n); }

    void Refill() {
        if (count_ <= 8) {
            unsigned byte = run_.ReadByte();
            if (run_.EndOfInput()) byte = 0;
            bits_ |= static_cast<uint32_t>(byte) << (24 - count_);
            count_ += 8;
        }
    }

    void Consume(unsigned n) {
        bits_ <<= n;
        count_ -= n;
    }

    TCompThreadSafety& run_;
    uint32_t bits_ = 0;   // count_ valid bits from bit 31 down, zeros below
    unsigned count_ = 0;  // 0 .. 16
};

}  // namespace tarnwick::compress::lzh
