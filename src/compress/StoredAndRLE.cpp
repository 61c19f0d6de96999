// The two byte-oriented methods: coNone stores the bytes as they are; coRLE codes runs of
// equal bytes.
//
// RLE code, read byte by byte:
//   b (not 0x94)   the byte b, once
//   0x94 0x00      the byte 0x94, once
//   0x94 n         n - 1 further copies of the previous output byte (n from 1 to 255)
// Neither method is told the uncompressed size: both run until the input is used up.
#include <algorithm>

#include "compress/Methods.h"

namespace tarnwick::compress {

namespace {

constexpr uint8_t kRunMarker = 0x94;
// The longest run one code stands for: the plain first byte and 254 copies.
constexpr int32_t kLongestRun = 255;

// Reads size bytes of source in chunks and hands each chunk to take(bytes, count).
template <typename Take>
void ForEachChunk(Stream& source, int64_t size, Take take) {
    auto buffer = std::make_unique<uint8_t[]>(kChunkSize);
    while (size > 0) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(size, kChunkSize));
        source.ReadBuffer(buffer.get(), n);
        take(buffer.get(), n);
        size -= n;
    }
}

// Emits a run of length copies of b as well-formed RLE code.
void PutRun(EncodeSink& sink, uint8_t b, int64_t length) {
    if (b == kRunMarker) {
        // The marker byte never stands for a run: each copy travels escaped.
        for (int64_t i = 0; i < length; ++i) {
            sink.Put(kRunMarker);
            sink.Put(0x00);
        }
        return;
    }
    while (length > 0) {
        const auto part = static_cast<int32_t>(std::min<int64_t>(length, kLongestRun));
        sink.Put(b);
        if (part == 2) {
            sink.Put(b);
        } else if (part >= 3) {
            sink.Put(kRunMarker);
            sink.Put(static_cast<uint8_t>(part));
        }
        length -= part;
    }
}

}  // namespace

void ExpandStored(TCompThreadSafety& run) {
    // Byte for byte the same as reading and writing one byte at a time, a chunk at once.
    for (;;) {
        const uint8_t* bytes = nullptr;
        const int32_t n = run.TakeInput(bytes);
        if (n == 0) return;
        run.WriteBytes(bytes, n);
    }
}

void ExpandRLE(TCompThreadSafety& run) {
    for (;;) {
        const uint8_t b = run.ReadByte();
        if (run.EndOfInput()) return;
        if (b != kRunMarker) {
            run.WriteByte(b);
        } else {
            // A marker as the very last byte reads its count as 0: an escaped marker.
            const uint8_t n = run.ReadByte();
            if (n == 0) {
                run.WriteByte(kRunMarker);
            } else {
                for (int i = 1; i < n; ++i) run.WriteByte(run.previousByte);
            }
        }
        run.previousByte = b;
    }
}

void EncodeStored(Stream& source, int64_t size, EncodeSink& sink) {
    ForEachChunk(source, size, [&](const uint8_t* bytes, int32_t n) {
        for (int32_t i = 0; i < n; ++i) sink.Put(bytes[i]);
    });
}

void EncodeRLE(Stream& source, int64_t size, EncodeSink& sink) {
    int64_t runLength = 0;
    uint8_t runByte = 0;
    ForEachChunk(source, size, [&](const uint8_t* bytes, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            if (runLength > 0 && bytes[i] == runByte) {
                ++runLength;
                continue;
            }
            if (runLength > 0) PutRun(sink, runByte, runLength);
            runByte = bytes[i];
            runLength = 1;
        }
    });
    if (runLength > 0) PutRun(sink, runByte, runLength);
}

}  // namespace tarnwick::compress
