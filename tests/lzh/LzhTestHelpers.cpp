/*
 * Helpers that run the LZH encoder and expander over in-memory streams and build test inputs.
 * Encode pushes data through EncodeLZH into a sink with key 0. Expand expands a stream inside a
 * method run begun without a cipher, for exactly count output bytes. FromBits turns readable bit
 * strings into bytes. RandomBytes and LiteralOnlyBytes make seeded, repeatable data.
 */
#include "LzhTestHelpers.h"

#include <unordered_set>

#include "common/Corpus.h"
#include "compress/Methods.h"
#include "platform/Stream.h"

namespace tarnwick::test::lzh {

std::vector<uint8_t> Encode(const std::vector<uint8_t>& data) {
    MemoryStream source(data);
    MemoryStream coded;
    compress::EncodeSink sink(coded, 0);
    compress::EncodeLZH(source, static_cast<int64_t>(data.size()), sink);
    // Flushing before Bytes() makes any output still held by the sink reach coded.
    sink.Flush();
    return coded.Bytes();
}

std::vector<uint8_t> Expand(const std::vector<uint8_t>& stream, int32_t count) {
    MemoryStream source(stream);
    MemoryStream expanded;
    compress::TCompThreadSafety run;
    run.BeginRun(expanded, source, false, 0, static_cast<int32_t>(stream.size()), {});
    compress::ExpandLZH(run, count);
    run.FinishRun();
    return expanded.Bytes();
}

std::vector<uint8_t> FromBits(const std::string& bits) {
    std::vector<uint8_t> out;
    int used = 0;
    for (char c : bits) {
        if (c != '0' && c != '1') continue;
        if (used == 0) out.push_back(0);
        if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> used);
        // used counts the bits already in the last byte, modulo 8: "101 1" fills 0xB0 and stays
        // one byte, with the rest left zero.
        used = (used + 1) & 7;
    }
    return out;
}

std::vector<uint8_t> RandomBytes(size_t count, uint64_t seed) {
    bench::CorpusRandom rng(seed);
    std::vector<uint8_t> out(count);
    for (auto& b : out) b = static_cast<uint8_t>(rng.Next());
    return out;
}

std::vector<uint8_t> LiteralOnlyBytes(size_t count, uint64_t seed) {
    bench::CorpusRandom rng(seed);
    std::vector<uint8_t> out;
    std::unordered_set<uint32_t> seen;
    while (out.size() < count) {
        const auto b = static_cast<uint8_t>(rng.Next());
        if (b == 0x20) continue;
        const size_t n = out.size();
        if (n >= 2) {
            const uint32_t trigram = (uint32_t{out[n - 2]} << 16) | (uint32_t{out[n - 1]} << 8) | b;
            // A byte that would repeat a three-byte sequence already seen is redrawn, as is 0x20
            // above.
            if (!seen.insert(trigram).second) continue;
        }
        out.push_back(b);
    }
    return out;
}

}  // namespace tarnwick::test::lzh
