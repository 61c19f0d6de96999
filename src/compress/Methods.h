// The expansion methods and their encoders. An expander reads the compressed bytes through
// the method run's byte reader and writes the expanded bytes through its byte writer; it
// stops after count bytes (LZH, LH5) or at the end of its input (stored, RLE). An encoder
// reads size bytes from the source stream at its position and gives the coded bytes to a
// sink, which ciphers them with the key when one is set.
#pragma once

#include <cstdint>
#include <memory>

#include "compress/MethodRun.h"
#include "platform/Stream.h"

namespace tarnwick::compress {

void ExpandStored(TCompThreadSafety& run);
void ExpandRLE(TCompThreadSafety& run);
void ExpandLZH(TCompThreadSafety& run, int32_t count);
void ExpandLH5(TCompThreadSafety& run, int32_t count);

// Buffered output of an encoder. key 0 writes the bytes plain; otherwise the n-th byte is
// XORed with key byte n mod 4 (little-endian order), n counting from 0 for this sink.
class EncodeSink {
public:
    EncodeSink(Stream& destination, int32_t key);
    ~EncodeSink();  // does not flush: call Flush() when the coded data is complete
    void Put(uint8_t b) {
        if (pos_ == kChunkSize) Drain();
        uint8_t c = b;
        if (ciphered_) {
            c ^= key_[keyIndex_];
            keyIndex_ = (keyIndex_ + 1) & 3;
        }
        buffer_[pos_++] = c;
        ++count_;
    }
    void Flush() { Drain(); }
    // Bytes given so far.
    int64_t Count() const { return count_; }

private:
    void Drain();
    Stream& destination_;
    std::unique_ptr<uint8_t[]> buffer_;
    int32_t pos_ = 0;
    int64_t count_ = 0;
    bool ciphered_ = false;
    uint8_t key_[4] = {0, 0, 0, 0};
    int keyIndex_ = 0;
};

void EncodeStored(Stream& source, int64_t size, EncodeSink& sink);
void EncodeRLE(Stream& source, int64_t size, EncodeSink& sink);
void EncodeLZH(Stream& source, int64_t size, EncodeSink& sink);
void EncodeLH5(Stream& source, int64_t size, EncodeSink& sink);

}  // namespace tarnwick::compress
