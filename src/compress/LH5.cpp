// The LH5 method's entry points: the expander runs on the method run's byte reader and
// writer, the encoder hands its coded bytes to the sink.
#include "compress/LH5Encoder.h"
#include "compress/LH5Expander.h"
#include "compress/Methods.h"

namespace tarnwick::compress {

void ExpandLH5(TCompThreadSafety& run, int32_t count) {
    // A count of 0 reads nothing; a negative one (a damaged entry header) primes the reader
    // like any other run and produces nothing.
    if (count == 0) return;
    Lh5Expander<TCompThreadSafety> expander(run);
    expander.Expand(count);
}

void EncodeLH5(Stream& source, int64_t size, EncodeSink& sink) {
    Lh5Encoder encoder([&sink](const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) sink.Put(bytes[i]);
    });
    encoder.Encode(source, size);
}

}  // namespace tarnwick::compress
