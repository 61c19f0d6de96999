#include "Lh5TestSupport.h"

#include "compress/MethodRun.h"

namespace tarnwick::test::lh5 {

std::vector<uint8_t> ExpandThroughRun(const std::vector<uint8_t>& stream, int32_t count, int64_t* sourceBytesRead) {
    MemoryStream source(stream);
    MemoryStream destination;
    compress::TCompThreadSafety run;
    run.BeginRun(destination, source, false, 0, static_cast<int32_t>(stream.size()), {});
    try {
        compress::ExpandLH5(run, count);
        run.FinishRun();
    } catch (...) {
        run.AbandonRun();
        throw;
    }
    if (sourceBytesRead) *sourceBytesRead = source.Position();
    return destination.Bytes();
}

std::vector<uint8_t> EncodeThroughSink(const std::vector<uint8_t>& data) {
    MemoryStream source(data);
    MemoryStream destination;
    compress::EncodeSink sink(destination, 0);
    compress::EncodeLH5(source, static_cast<int64_t>(data.size()), sink);
    sink.Flush();
    return destination.Bytes();
}

void PutSingleSymbolBlock(BitWriter& w, uint16_t storedSize, uint32_t charSymbol, uint32_t positionSymbol) {
    w.Put(storedSize, 16);
    w.Put(0, 5);  // code-length code: count 0 ...
    w.Put(0, 5);  // ... and its one symbol (not used)
    w.Put(0, 9);  // character/length lengths: count 0 ...
    w.Put(charSymbol, 9);
    w.Put(0, 4);  // position code: count 0 ...
    w.Put(positionSymbol, 4);
}

void PutLiteralBlock(BitWriter& w, const std::vector<uint8_t>& bytes) {
    w.Put(static_cast<uint32_t>(bytes.size()), 16);
    w.Put(0, 5);
    w.Put(10, 5);   // every code length decodes as 10 - 2 = 8, without bits
    w.Put(256, 9);  // 256 lengths of 8: a complete code for the bytes
    w.Put(0, 4);
    w.Put(0, 4);
    for (uint8_t b : bytes) w.Put(b, 8);
}

}  // namespace tarnwick::test::lh5
