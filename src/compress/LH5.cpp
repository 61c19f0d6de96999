// The LH5 method's expansion entry point: the expander runs on the method run's byte reader
// and writer. The encoder's entry point lies with the encoder, so that a program that only
// expands links no encoder.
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

}  // namespace tarnwick::compress
