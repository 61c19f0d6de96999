// The bit reader of the LH5 method. Its window always shows the next 16 bits of the
// stream, most significant bit first; past the end of the input it brings in zero bits.
//
// The bits are kept left-aligned in a 64-bit buffer that is topped up a few bytes at a
// time, so a skip of up to 17 bits costs one shift and, now and then, a refill. The
// bytes are taken through the source in stream order, exactly as a byte-at-a-time reader
// would take them; only the moment of the fetch comes a few bytes earlier.
//
// Source needs uint8_t ReadByte() and bool EndOfInput(): ReadByte gives 0 and sets the
// end-of-input flag when the input is used up. Once the flag is set no further byte is
// fetched and zeros are fed instead.
//
// The reader is a small value: a hot loop may work on a local copy (which the compiler
// keeps in registers) and hand it back before code that uses the original.
#pragma once

#include <cstdint>

namespace tarnwick::compress {

template <class Source>
class Lh5BitReader {
public:
    explicit Lh5BitReader(Source& source) : source_(&source) {}

    // Fills the window with the first 16 bits of the stream (the initial skip of 16 bits).
    void Prime() {
        bits_ = 0;
        count_ = 0;
        Refill();
    }

    // The next 16 bits, bit 15 first.
    uint32_t Window() const { return static_cast<uint32_t>(bits_ >> 48); }

    // The next n bits (n from 1 to 32) without discarding them.
    uint32_t PeekBits(int n) const { return static_cast<uint32_t>(bits_ >> (64 - n)); }

    // Discards n bits, n from 0 to 17.
    void SkipBits(int n) {
        bits_ <<= n;
        count_ -= n;
        if (count_ < kLowWater) Refill();
    }

    // The next n bits (n from 0 to 16) as a value, then discards them.
    uint32_t TakeBits(int n) {
        uint32_t value = Window() >> (16 - n);
        SkipBits(n);
        return value;
    }

private:
    // Enough bits stay buffered for the longest skip (17) and a full window after it.
    static constexpr int kLowWater = 32;
    static_assert(kLowWater >= 17 + 15);

    void Refill() {
        while (count_ <= 56) {
            uint8_t b = 0;
            if (!source_->EndOfInput()) b = source_->ReadByte();
            bits_ |= static_cast<uint64_t>(b) << (56 - count_);
            count_ += 8;
        }
    }

    Source* source_;
    uint64_t bits_ = 0;
    int count_ = 0;  // valid bits in bits_, at least kLowWater once primed
};

}  // namespace tarnwick::compress
