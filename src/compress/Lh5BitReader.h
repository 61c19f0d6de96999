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
// fetched and zeros are fed instead. A source that also has int32_t TakeInput(const
// uint8_t*&) (the method run) hands over its buffered input a block at a time instead: the
// reader then tops up from the block with one 8-byte load while 8 bytes remain, and asks
// for the next block only when the block is used up and a byte is needed, which is when
// ReadByte would have fetched it.
//
// The reader is a small value: a hot loop may work on a local copy (which the compiler
// keeps in registers) and hand it back before code that uses the original.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick::compress {

// The most bytes one refill of the reader takes.
inline constexpr int kLh5RefillBytes = 8;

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

    // Discards n bits, n from 0 to 17. kFromBlock: the caller has made sure that the block
    // holds 8 bytes for a refill (see BlockBytes), which then needs no call.
    template <bool kFromBlock = false>
    void SkipBits(int n) {
        bits_ <<= n;
        count_ -= n;
        if (count_ < kLowWater) {
            if constexpr (kFromBlock) {
                FillFromBlock();
            } else {
                Refill();
            }
        }
    }

    // The next n bits (n from 0 to 16) as a value, then discards them.
    template <bool kFromBlock = false>
    uint32_t TakeBits(int n) {
        uint32_t value = Window() >> (16 - n);
        SkipBits<kFromBlock>(n);
        return value;
    }

    static constexpr bool kTakesBlocks = requires(Source& s, const uint8_t*& data) {
        { s.TakeInput(data) };
    };

    // Bytes of the block taken from a block source that are not yet in the buffer (always 0
    // for a byte source). A refill takes at most 8 of them.
    std::ptrdiff_t BlockBytes() const { return end_ - next_; }

private:
    // Enough bits stay buffered for the longest skip (17) and a full window after it.
    static constexpr int kLowWater = 32;
    static_assert(kLowWater >= 17 + 15);

    // Tops up from the block, which holds at least 8 bytes: as many whole bytes as fit below
    // the buffered bits, so that the count ends at 57..64 as in the loop of RefillAtEnd.
    void FillFromBlock() {
        const int n = (64 - count_) >> 3;
        static_assert(kLh5RefillBytes * 8 == 64);
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = (v << 8) | next_[i];  // one big-endian load
        v &= ~uint64_t{0} << (64 - 8 * n);
        bits_ |= v >> count_;
        next_ += n;
        count_ += 8 * n;
    }

    // Out of line: a hot loop refills through FillFromBlock (see SkipBits) and makes no call.
    [[gnu::noinline, gnu::cold]] void Refill() {
        if constexpr (kTakesBlocks) {
            if (end_ - next_ >= kLh5RefillBytes) {
                FillFromBlock();
                return;
            }
        }
        RefillAtEnd();
    }

    void RefillAtEnd() {
        while (count_ <= 56) {
            bits_ |= static_cast<uint64_t>(NextByte()) << (56 - count_);
            count_ += 8;
        }
    }

    // The next byte of the stream, 0 past its end.
    uint8_t NextByte() {
        if constexpr (kTakesBlocks) {
            if (next_ == end_) {
                if (ended_) return 0;
                const int32_t n = source_->TakeInput(next_);
                if (n <= 0) {
                    ended_ = true;
                    next_ = end_ = nullptr;
                    return 0;
                }
                end_ = next_ + n;
            }
            return *next_++;
        } else {
            return source_->EndOfInput() ? 0 : source_->ReadByte();
        }
    }

    Source* source_;
    uint64_t bits_ = 0;
    int count_ = 0;  // valid bits in bits_, at least kLowWater once primed
    // The block taken from a block source: bytes from next_ to end_ are not yet in bits_.
    const uint8_t* next_ = nullptr;
    const uint8_t* end_ = nullptr;
    bool ended_ = false;
};

}  // namespace tarnwick::compress
