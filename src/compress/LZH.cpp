// Placeholder until the LZH method lands: the entry points exist so that the engine links.
#include "compress/Methods.h"
#include "platform/Exceptions.h"

namespace tarnwick::compress {

void ExpandLZH(TCompThreadSafety&, int32_t) { throw Exception("The LZH method is not available in this build"); }
void EncodeLZH(Stream&, int64_t, EncodeSink&) { throw Exception("The LZH method is not available in this build"); }

}  // namespace tarnwick::compress
