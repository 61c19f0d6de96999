// The working state of one method run: the buffered byte reader over the compressed input
// (limited to the entry's compressed size, deciphered with the key when the entry is
// ciphered), the buffered byte writer with its running checksum, and progress reports.
// Every expansion method reads and writes single bytes through this object only.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/Exceptions.h"
#include "platform/Stream.h"

namespace tarnwick::compress {

inline constexpr int32_t kChunkSize = 8192;

// Raised by the byte reader when a method keeps reading long after its input ended (see
// LimitReadsPastEnd): the data ended before the method produced its count.
class EInputOverrun : public Exception {
public:
    EInputOverrun() : Exception("Compressed data ended before the expected size") {}
};

// OnShowProgress: percentage done in, -1 out asks for an abort.
using TShowProgressEvent = std::function<void(int32_t& percentageDone)>;

// done * 100 / total for totals up to 100000, otherwise done / (total / 100); truncating.
int32_t PercentOf(int32_t done, int32_t total);

class TCompThreadSafety {
public:
    TCompThreadSafety();
    ~TCompThreadSafety();
    TCompThreadSafety(const TCompThreadSafety&) = delete;
    TCompThreadSafety& operator=(const TCompThreadSafety&) = delete;

    // Starts a run: empty buffers, zero sums, key index 0. ciphered: decipher the input
    // with key (no effect when key is 0). inputSize: bytes of source that may be fetched.
    void BeginRun(Stream& destination, Stream& source, bool ciphered, int32_t key, int32_t inputSize,
                  TShowProgressEvent progress);
    // Writes what is left in the output buffer and releases the buffers.
    void FinishRun();
    // Releases the buffers without writing (after an error).
    void AbandonRun() noexcept;

    // Guards a run against data that ends before its method has produced its count (the
    // readers then see zero bits, which decode to output without end). When on, the run
    // raises EInputOverrun once the method has asked for more than kReadsPastEndLimit bytes
    // after the input was used up, or has written more than kOutputPastEndLimit bytes after
    // that point (an LH5 block with single-symbol codes spends no bits per symbol, so the
    // longest legitimate tail is one block: 65536 matches of 256 bytes). Well-formed data
    // never comes near either bound. Off after BeginRun; RunMethod turns it on.
    static constexpr int32_t kReadsPastEndLimit = 256;
    static constexpr int64_t kOutputPastEndLimit = int64_t{65536} * 256 + 4 * kChunkSize;
    void GuardOverrun(bool on) { guardOverrun_ = on; }

    // The next input byte; 0 with the end-of-input flag set when the input is used up.
    uint8_t ReadByte() {
        if (inPos_ == inEnd_) return FetchChunk() ? ReadByte() : 0;
        uint8_t b = *inPos_++;
        if (decipher_) {
            b ^= key_[keyIndex_];
            keyIndex_ = (keyIndex_ + 1) & 3;
        }
        return b;
    }
    bool EndOfInput() const { return endOfInput_; }

    // The input byte `ahead` places after the one ReadByte returns next (0: that byte
    // itself), deciphered, without reading it: true when it is in the current chunk, false
    // (nothing fetched, nothing reported) when it is not.
    bool PeekByte(int32_t ahead, uint8_t& b) const {
        if (ahead >= inEnd_ - inPos_) return false;
        b = inPos_[ahead];
        if (decipher_) b ^= key_[(keyIndex_ + ahead) & 3];
        return true;
    }

    // Every input byte not yet read, deciphered, as one block: the rest of the current
    // chunk, or the next chunk when it is used up (fetched, reported and yielded for exactly
    // as ReadByte does). 0 with the end-of-input flag set when the input is used up. The
    // bytes count as read; data stays valid until the next read.
    int32_t TakeInput(const uint8_t*& data) {
        if (inPos_ == inEnd_ && !FetchChunk()) return 0;
        if (decipher_) {
            for (uint8_t* p = inPos_; p != inEnd_; ++p) {
                *p ^= key_[keyIndex_];
                keyIndex_ = (keyIndex_ + 1) & 3;
            }
        }
        data = inPos_;
        const auto n = static_cast<int32_t>(inEnd_ - inPos_);
        inPos_ = inEnd_;
        return n;
    }

    // The output sum is taken over each block of the buffer as it is written (a loop the
    // compiler vectorises), not byte by byte.
    void WriteByte(uint8_t b) {
        if (outPos_ == outEnd_) FlushOutput();
        *outPos_++ = b;
    }

    // The same as WriteByte for each of count bytes, copied in blocks.
    void WriteBytes(const uint8_t* bytes, int32_t count) {
        while (count > 0) {
            if (outPos_ == outEnd_) FlushOutput();
            const auto n = static_cast<int32_t>(std::min<std::ptrdiff_t>(count, outEnd_ - outPos_));
            std::memcpy(outPos_, bytes, static_cast<size_t>(n));
            outPos_ += n;
            bytes += n;
            count -= n;
        }
    }

    // The wrapping 32-bit sum of the bytes written so far.
    int32_t OutputSum() const;

    // RLE state: the byte last written by the RLE expander.
    uint8_t previousByte = 0;

private:
    // Reads the next chunk into the input buffer; false (the end-of-input flag set) when
    // there is none.
    bool FetchChunk();
    void FlushOutput();
    // Adds the bytes of the output buffer up to outPos_ to the sum.
    void SumOutput();
    // Lets other threads and programs run: after each chunk fetched and before each full
    // output buffer is written, at most once per kYieldInterval.
    void YieldProcessor();
    static constexpr std::chrono::milliseconds kYieldInterval{2};
    std::chrono::steady_clock::time_point lastYield_{};

    bool endOfInput_ = false;
    std::unique_ptr<uint8_t[]> inBuf_, outBuf_;
    uint8_t* inPos_ = nullptr;
    uint8_t* inEnd_ = nullptr;
    uint8_t* outPos_ = nullptr;
    uint8_t* outEnd_ = nullptr;
    Stream* source_ = nullptr;
    Stream* destination_ = nullptr;
    uint32_t sum_ = 0;  // of the bytes written out of the buffer (see SumOutput)
    int32_t inputRemaining_ = 0;
    int32_t chunkSize_ = kChunkSize;
    int32_t bytesFetched_ = 0;
    bool decipher_ = false;
    bool aborted_ = false;
    uint8_t key_[4] = {0, 0, 0, 0};
    int keyIndex_ = 0;
    bool guardOverrun_ = false;
    bool exhausted_ = false;  // a read found no more input (sticky for the run)
    int32_t readsPastEnd_ = 0;
    int64_t writtenPastEnd_ = 0;
    TShowProgressEvent progress_;
};

}  // namespace tarnwick::compress
