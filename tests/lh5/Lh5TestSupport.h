// Helpers of the LH5 tests: a bit writer for hand-built streams, a plain memory byte
// source for the bit reader, and the expander and encoder run through the method run and
// the encoder sink as the engine runs them.
#pragma once

#include <cstdint>
#include <vector>

#include "compress/Methods.h"
#include "platform/Stream.h"

namespace tarnwick::test::lh5 {

// Most significant bit first, the last byte padded with zeros.
class BitWriter {
public:
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) PutBit((value >> i) & 1u);
    }
    // A string of '0' and '1' (other characters are ignored, for readability).
    void PutString(const char* bitString) {
        for (const char* p = bitString; *p; ++p)
            if (*p == '0' || *p == '1') PutBit(*p == '1');
    }
    std::vector<uint8_t> Bytes() const { return bytes_; }
    size_t BitCount() const { return bitCount_; }

private:
    void PutBit(uint32_t bit) {
        if (bitCount_ % 8 == 0) bytes_.push_back(0);
        if (bit) bytes_.back() |= static_cast<uint8_t>(0x80u >> (bitCount_ % 8));
        ++bitCount_;
    }
    std::vector<uint8_t> bytes_;
    size_t bitCount_ = 0;
};

// A byte source over memory with the method run's end-of-input rule.
class MemoryByteSource {
public:
    explicit MemoryByteSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint8_t ReadByte() {
        ++reads_;
        if (pos_ == bytes_.size()) {
            end_ = true;
            return 0;
        }
        end_ = false;
        return bytes_[pos_++];
    }
    bool EndOfInput() const { return end_; }
    size_t Reads() const { return reads_; }

private:
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
    size_t reads_ = 0;
    bool end_ = false;
};

// Expands count bytes of stream with ExpandLH5 inside a method run (no key, no progress).
// sourceBytesRead, when given, receives how far the run read its source.
std::vector<uint8_t> ExpandThroughRun(const std::vector<uint8_t>& stream, int32_t count,
                                      int64_t* sourceBytesRead = nullptr);

// Codes data with EncodeLH5 through an EncodeSink without a key.
std::vector<uint8_t> EncodeThroughSink(const std::vector<uint8_t>& data);

// Blocks built field by field:
// a block whose character/length code and position code each have one symbol; the
// symbols then take no bits at all (a match still takes its position's plain bits).
void PutSingleSymbolBlock(BitWriter& w, uint16_t storedSize, uint32_t charSymbol, uint32_t positionSymbol);
// A block of literals coded as 8 bits each: the code-length code has the one symbol for
// length 8 and the character/length list holds 256 entries, so the code of byte b is b.
void PutLiteralBlock(BitWriter& w, const std::vector<uint8_t>& bytes);

}  // namespace tarnwick::test::lh5
