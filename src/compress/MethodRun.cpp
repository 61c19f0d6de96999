// The method run: chunked, deciphered input limited to the entry's compressed size, and
// buffered output with the running checksum.
#include "compress/MethodRun.h"

#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compress/Methods.h"

namespace tarnwick::compress {

int32_t PercentOf(int32_t done, int32_t total) {
    // A total of 0 has nothing left to do; the division would trap.
    if (total == 0) return 100;
    const int64_t d = done;
    const int64_t t = total;
    const int64_t percent = t <= 100000 ? d * 100 / t : d / (t / 100);
    return static_cast<int32_t>(percent);
}

TCompThreadSafety::TCompThreadSafety() = default;
TCompThreadSafety::~TCompThreadSafety() = default;

void TCompThreadSafety::BeginRun(Stream& destination, Stream& source, bool ciphered, int32_t key,
                                 int32_t inputSize, TShowProgressEvent progress) {
    source_ = &source;
    destination_ = &destination;
    // Every byte of the buffers is written before it is read: no need to clear them.
    if (!inBuf_) inBuf_ = std::make_unique_for_overwrite<uint8_t[]>(kChunkSize);
    if (!outBuf_) outBuf_ = std::make_unique_for_overwrite<uint8_t[]>(kChunkSize);
    inPos_ = inEnd_ = inBuf_.get();
    outPos_ = outBuf_.get();
    outEnd_ = outBuf_.get() + kChunkSize;
    endOfInput_ = false;
    previousByte = 0;
    inputRemaining_ = inputSize < 0 ? 0 : inputSize;
    chunkSize_ = kChunkSize;
    sum_ = 0;
    bytesFetched_ = 0;
    decipher_ = ciphered && key != 0;
    const auto k = static_cast<uint32_t>(key);
    for (int i = 0; i < 4; ++i) key_[i] = static_cast<uint8_t>(k >> (8 * i));
    keyIndex_ = 0;
    aborted_ = false;
    guardOverrun_ = false;
    exhausted_ = false;
    readsPastEnd_ = 0;
    writtenPastEnd_ = 0;
    progress_ = std::move(progress);
}

namespace {

// The wrapping sum of count bytes. Where SSE2 is there (always on x86-64), 16 bytes at a
// time: psadbw against zero adds each half of 16 bytes into a 64-bit lane.
uint32_t SumOf(const uint8_t* bytes, size_t count) {
    uint32_t sum = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i lanes = zero;
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        lanes = _mm_add_epi64(lanes, _mm_sad_epu8(v, zero));
    }
    sum = static_cast<uint32_t>(_mm_cvtsi128_si32(lanes)) +
          static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(lanes, lanes)));
#endif
    for (; i < count; ++i) sum += bytes[i];
    return sum;
}

}  // namespace

void TCompThreadSafety::YieldProcessor() {
    // A yield is a call to the system: at every 8 KiB chunk they cost more than copying the
    // chunk. Giving way once per interval keeps other programs running just as well.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastYield_ < kYieldInterval) return;
    lastYield_ = now;
    std::this_thread::yield();
}

int32_t TCompThreadSafety::OutputSum() const {
    const uint32_t pending = outBuf_ ? SumOf(outBuf_.get(), static_cast<size_t>(outPos_ - outBuf_.get())) : 0;
    return static_cast<int32_t>(sum_ + pending);
}

void TCompThreadSafety::SumOutput() { sum_ += SumOf(outBuf_.get(), static_cast<size_t>(outPos_ - outBuf_.get())); }

void TCompThreadSafety::FinishRun() {
    SumOutput();
    const auto pending = static_cast<int32_t>(outPos_ - outBuf_.get());
    if (pending > 0) {
        outPos_ = outBuf_.get();
        destination_->WriteBuffer(outBuf_.get(), pending);
    }
    AbandonRun();
}

void TCompThreadSafety::AbandonRun() noexcept {
    inBuf_.reset();
    outBuf_.reset();
    inPos_ = inEnd_ = nullptr;
    outPos_ = outEnd_ = nullptr;
    source_ = nullptr;
    destination_ = nullptr;
    progress_ = nullptr;
}

bool TCompThreadSafety::FetchChunk() {
    endOfInput_ = true;
    if (!aborted_ && inputRemaining_ > 0) {
        if (inputRemaining_ < chunkSize_) chunkSize_ = inputRemaining_;
        const int32_t count = source_->Read(inBuf_.get(), chunkSize_);
        if (count > 0) {
            inputRemaining_ -= count;
            inPos_ = inBuf_.get();
            inEnd_ = inBuf_.get() + count;
            if (progress_) {
                bytesFetched_ += count;
                int32_t percent = PercentOf(bytesFetched_, bytesFetched_ + inputRemaining_);
                progress_(percent);
                if (percent == -1) {
                    // Abort: this read and every later one find no input.
                    aborted_ = true;
                    inPos_ = inEnd_;
                }
            }
            if (!aborted_) {
                YieldProcessor();
                endOfInput_ = false;
                return true;
            }
        }
    }
    exhausted_ = true;
    if (guardOverrun_ && ++readsPastEnd_ > kReadsPastEndLimit) throw EInputOverrun();
    return false;
}

void TCompThreadSafety::FlushOutput() {
    YieldProcessor();
    if (exhausted_ && guardOverrun_) {
        writtenPastEnd_ += kChunkSize;
        if (writtenPastEnd_ > kOutputPastEndLimit) throw EInputOverrun();
    }
    SumOutput();
    destination_->WriteBuffer(outBuf_.get(), kChunkSize);
    outPos_ = outBuf_.get();
}

EncodeSink::EncodeSink(Stream& destination, int32_t key)
    : destination_(destination), buffer_(std::make_unique<uint8_t[]>(kChunkSize)), ciphered_(key != 0) {
    const auto k = static_cast<uint32_t>(key);
    for (int i = 0; i < 4; ++i) key_[i] = static_cast<uint8_t>(k >> (8 * i));
}

EncodeSink::~EncodeSink() = default;

void EncodeSink::Drain() {
    if (pos_ == 0) return;
    const int32_t n = pos_;
    pos_ = 0;
    destination_.WriteBuffer(buffer_.get(), n);
}

}  // namespace tarnwick::compress
