// Expander of the LZH method (layout in LZHFormat.h).
#include <memory>

#include "compress/LZHDecode.h"
#include "compress/Methods.h"

namespace tarnwick::compress {
namespace lzh {
namespace {

// The tables of one run, allocated together at its start and released at its end.
struct ExpandState {
    AdaptiveTree tree;
    uint8_t window[kWindowSize];
};

}  // namespace
}  // namespace lzh

void ExpandLZH(TCompThreadSafety& run, int32_t count) {
    using namespace lzh;
    if (count <= 0) return;
    auto state = std::make_unique<ExpandState>();
    AdaptiveTree& tree = state->tree;
    uint8_t* const window = state->window;
    tree.Start();
    LzhBitReader bits(run);
    for (int i = 0; i < kFirstWindowPosition; ++i) window[i] = kWindowFill;
    for (int i = kFirstWindowPosition; i < kWindowSize; ++i) window[i] = 0;

    int r = kFirstWindowPosition;
    int32_t done = 0;
    while (done < count) {
        const int c = DecodeSymbol(tree, bits);
        if (c < 256) {
            run.WriteByte(static_cast<uint8_t>(c));
            window[r] = static_cast<uint8_t>(c);
            r = WindowIndex(r + 1);
            ++done;
            continue;
        }
        const int p = DecodePosition(bits);
        const int from = r - p - 1;
        // A match never writes past the count: damaged data still gives exactly count bytes.
        int length = MatchLength(c);
        if (length > count - done) length = count - done;
        for (int k = 0; k < length; ++k) {
            const uint8_t b = window[WindowIndex(from + k)];
            run.WriteByte(b);
            window[r] = b;
            r = WindowIndex(r + 1);
        }
        done += length;
    }
}

}  // namespace tarnwick::compress
