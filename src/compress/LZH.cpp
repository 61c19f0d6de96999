// Expander of the LZH method (layout in LZHFormat.h). It produces exactly `count` bytes:
// the stream has no end mark, bits past the end of the input read as zero, and a match that
// would run past the count is cut there (an encoder never sends one, so only damaged or
// wrongly keyed data is cut; it then fails the entry's checksum or key test).
//
// Every index into the window is masked with WindowIndex; symbols come from the tree's own
// leaves and positions from 256-entry tables indexed by a byte, so no bit pattern can reach
// outside a table.
#include <cstring>
#include <memory>

#include "compress/LZHDecode.h"
#include "compress/Methods.h"

namespace tarnwick::compress {
namespace lzh {

// The rare ways of AdaptiveTree::UpdateAlong, kept out of the decoder's loop.
void AdaptiveTree::SwapAndUpdateAbove(int c, unsigned k) { UpdateFrom(parent_[SwapWithLastBelow(c, k)]); }

void AdaptiveTree::RebuildAndUpdate(int symbol) {
    Rebuild();
    UpdateFrom(parent_[symbol + kNodes]);
}

namespace {

// The tables of one run, allocated together at its start and released at its end.
struct ExpandState {
    AdaptiveTree tree;
    uint8_t window[kWindowSize];
    WalkPath path;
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
    // Spaces before the first position. The 60 positions after it hold no defined byte
    // until written; zeros there keep the output of a damaged stream reproducible.
    for (int i = 0; i < kFirstWindowPosition; ++i) window[i] = kWindowFill;
    for (int i = kFirstWindowPosition; i < kWindowSize; ++i) window[i] = 0;

    int r = kFirstWindowPosition;
    int32_t done = 0;
    while (done < count) {
        const int c = DecodeSymbol(tree, bits, state->path);
        if (c < 256) {
            run.WriteByte(static_cast<uint8_t>(c));
            window[r] = static_cast<uint8_t>(c);
            r = WindowIndex(r + 1);
            ++done;
            continue;
        }
        const int p = DecodePosition(bits);
        const int from = WindowIndex(r - p - 1);
        int length = MatchLength(c);
        if (length > count - done) length = count - done;
        // The match goes into the window first, then to the output in one or two blocks
        // (WriteBytes is the same as a WriteByte per byte; nothing is read in between).
        const int start = r;
        if (from + length <= kWindowSize && r + length <= kWindowSize && (from + length <= r || r + length <= from)) {
            // Neither range wraps and they do not meet: one block copy.
            std::memcpy(window + r, window + from, static_cast<size_t>(length));
            r = WindowIndex(r + length);
        } else {
            // Byte by byte: a match may overlap the bytes it is writing.
            for (int k = 0; k < length; ++k) {
                window[r] = window[WindowIndex(from + k)];
                r = WindowIndex(r + 1);
            }
        }
        if (start + length <= kWindowSize) {
            run.WriteBytes(window + start, length);
        } else {
            run.WriteBytes(window + start, kWindowSize - start);
            run.WriteBytes(window, start + length - kWindowSize);
        }
        done += length;
    }
}

}  // namespace tarnwick::compress
