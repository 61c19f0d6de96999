// Placeholder until the LH5 method lands: the entry points exist so that the engine links.
#include "compress/Methods.h"
#include "platform/Exceptions.h"

namespace tarnwick::compress {

void ExpandLH5(TCompThreadSafety&, int32_t) { throw Exception("The LH5 method is not available in this build"); }
void EncodeLH5(Stream&, int64_t, EncodeSink&) { throw Exception("The LH5 method is not available in this build"); }

}  // namespace tarnwick::compress
