// Encoder of the LZH method (layout in LZHFormat.h): hash-chain LZ77 match finding over the
// 4096-byte window with one step of lazy evaluation, the adaptive tree of the expander
// updated after every symbol, and the fixed position code.
//
// Positions are counted in one absolute space that starts with the 4036 spaces the expander
// puts in its window before the first byte: data byte n sits at 4036 + n, and absolute
// position a is window position a mod 4096 on the expanding side. A match may therefore
// reach back into the spaces, but never before position 0 (window positions 4036 to 4095
// hold no defined byte when the expansion starts).
#include <algorithm>
#include <cstring>
#include <memory>

#include "compress/LZHFormat.h"
#include "compress/Methods.h"
#include "platform/Exceptions.h"

namespace tarnwick::compress {
namespace lzh {
namespace {

// Most significant bit first, packed into bytes for the sink; the last byte is padded
// with zeros.
class BitWriter {
public:
    explicit BitWriter(EncodeSink& sink) : sink_(sink) {}

    // The low `length` bits of code, 0 <= length <= 32.
    void Put(uint32_t code, unsigned length) {
        if (length == 0) return;
        pending_ = (pending_ << length) | (code & ((uint64_t{1} << length) - 1));
        count_ += length;
        while (count_ >= 8) {
            count_ -= 8;
            sink_.Put(static_cast<uint8_t>(pending_ >> count_));
        }
    }

    void Flush() {
        if (count_ > 0) sink_.Put(static_cast<uint8_t>(pending_ << (8 - count_)));
        count_ = 0;
        pending_ = 0;
    }

private:
    EncodeSink& sink_;
    uint64_t pending_ = 0;  // the low count_ bits are not yet written
    unsigned count_ = 0;    // 0 .. 7 between calls
};

// Sends a symbol with the tree's current code (the path from the root to its leaf), then
// updates the tree exactly as the expander will after decoding it.
void PutSymbol(AdaptiveTree& tree, BitWriter& out, int symbol) {
    // Collect the path from the leaf up: the bit of a node is 1 when it is the upper child.
    // The tree is a Huffman tree of weights 1 .. 0x8000, so it is far less than 64 deep.
    uint64_t code = 0;
    unsigned depth = 0;
    for (int node = tree.LeafOf(symbol); node != kRoot; node = tree.Parent(node)) {
        const unsigned bit = static_cast<unsigned>(node - tree.Son(tree.Parent(node)));
        code |= static_cast<uint64_t>(bit) << depth;
        if (++depth == 64) throw Exception("LZH encoder: adaptive tree deeper than 64 levels");
    }
    if (depth > 32) {
        out.Put(static_cast<uint32_t>(code >> 32), depth - 32);
        depth = 32;
    }
    out.Put(static_cast<uint32_t>(code), depth);
    tree.Update(symbol);
}

void PutPosition(BitWriter& out, int position) {
    const int high = position >> 6;
    out.Put(kPositionCode.code[high], kPositionCode.length[high]);
    out.Put(static_cast<uint32_t>(position & 63), 6);
}

struct Match {
    int length = 0;    // 0: no match of kMinMatch bytes or more
    int distance = 0;  // 1 .. 4096
};

// Hash chains over the window. head_ holds, per hash of three bytes, the most recent
// position inserted; prev_ links each position to the previous one with the same hash.
// prev_ only needs the last 4096 positions: older ones are out of reach.
class MatchFinder {
public:
    static constexpr int kHashBits = 15;
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    static constexpr int kHistory = kWindowSize;
    static constexpr int kBlock = 1 << 16;
    static constexpr int kLookahead = kMaxMatch + 4;  // one match at pos and one at pos + 1
    static constexpr int kBufferSize = kHistory + kBlock + kLookahead;
    static constexpr int kMaxChain = 256;

    MatchFinder(Stream& source, int64_t size)
        : source_(source), end_(static_cast<uint32_t>(kFirstWindowPosition + size)) {
        std::fill(std::begin(head_), std::end(head_), kNone);
        std::memset(buffer_, kWindowFill, kFirstWindowPosition);
        filled_ = kFirstWindowPosition;
    }

    uint32_t End() const { return end_; }
    uint8_t ByteAt(uint32_t position) const { return buffer_[position - base_]; }

    // Makes sure the bytes from position - 4096 to position + kLookahead (or the end of the
    // data) are in the buffer.
    void Prepare(uint32_t position) {
        if (filled_ == end_ || filled_ - position >= static_cast<uint32_t>(kLookahead)) return;
        if (filled_ - base_ + kLookahead > static_cast<uint32_t>(kBufferSize)) {
            const uint32_t newBase = position - kHistory;  // position >= 4096 once the buffer is full
            std::memmove(buffer_, buffer_ + (newBase - base_), filled_ - newBase);
            base_ = newBase;
        }
        const uint32_t room = static_cast<uint32_t>(kBufferSize) - (filled_ - base_);
        const uint32_t count = std::min(room, end_ - filled_);
        source_.ReadBuffer(buffer_ + (filled_ - base_), static_cast<int32_t>(count));
        filled_ += count;
    }

    // The longest match for the bytes at position (at most 60 and never past the end of the
    // data); all positions before it are inserted first.
    Match Find(uint32_t position) {
        InsertUpTo(position);
        const uint32_t available = end_ - position;
        const int maxLength = available < static_cast<uint32_t>(kMaxMatch) ? static_cast<int>(available) : kMaxMatch;
        Match best;
        if (maxLength < kMinMatch) return best;
        const uint8_t* const current = buffer_ + (position - base_);
        int bestLength = kMinMatch - 1;
        uint32_t candidate = head_[Hash(current)];
        for (int chain = kMaxChain; chain > 0 && candidate < position && position - candidate <= kHistory; --chain) {
            const uint8_t* const match = buffer_ + (candidate - base_);
            if (match[bestLength] == current[bestLength] && match[0] == current[0] && match[1] == current[1]) {
                int length = 2;
                while (length < maxLength && match[length] == current[length]) ++length;
                if (length > bestLength) {
                    bestLength = length;
                    best = {length, static_cast<int>(position - candidate)};
                    if (length == maxLength) break;
                }
            }
            candidate = prev_[candidate & kWindowMask];
        }
        return best;
    }

private:
    static uint32_t Hash(const uint8_t* p) {
        const uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    void InsertUpTo(uint32_t position) {
        for (; inserted_ < position && inserted_ + kMinMatch <= end_; ++inserted_) {
            const uint32_t h = Hash(buffer_ + (inserted_ - base_));
            prev_[inserted_ & kWindowMask] = head_[h];
            head_[h] = inserted_;
        }
        if (inserted_ < position) inserted_ = position;
    }

    Stream& source_;
    const uint32_t end_;   // absolute end of the data
    uint32_t base_ = 0;    // absolute position of buffer_[0]
    uint32_t filled_ = 0;  // absolute end of the bytes in the buffer
    uint32_t inserted_ = 0;
    uint32_t head_[1u << kHashBits];
    uint32_t prev_[kWindowSize];
    uint8_t buffer_[kBufferSize];
};

// A match shorter than this is compared with the match one byte later before it is taken.
constexpr int kLazyLimit = 32;

// Matches up to this length are taken only when their code is shorter than the literals'.
constexpr int kCheckedLength = 4;

int PositionBits(int distance) { return kPositionCode.length[(distance - 1) >> 6] + 6; }

// Whether a short match codes in fewer bits than its bytes as literals, with the codes of
// the tree as it stands (both shift a little as the tree adapts; this is an estimate).
bool MatchPays(const AdaptiveTree& tree, const MatchFinder& finder, uint32_t position, const Match& match) {
    const int matchBits = tree.CodeLength(LengthSymbol(match.length)) + PositionBits(match.distance);
    int literalBits = 0;
    for (int k = 0; k < match.length; ++k) literalBits += tree.CodeLength(finder.ByteAt(position + static_cast<uint32_t>(k)));
    return matchBits < literalBits;
}

}  // namespace
}  // namespace lzh

void EncodeLZH(Stream& source, int64_t size, EncodeSink& sink) {
    using namespace lzh;
    if (size <= 0) return;
    if (size > 0x7FFFFFFF) throw Exception("LZH encoder: input larger than 2 GiB");
    auto tree = std::make_unique<AdaptiveTree>();
    auto finder = std::make_unique<MatchFinder>(source, size);
    tree->Start();
    BitWriter out(sink);

    const uint32_t end = finder->End();
    uint32_t position = kFirstWindowPosition;
    Match current;
    bool haveCurrent = false;
    while (position < end) {
        finder->Prepare(position);
        if (!haveCurrent) current = finder->Find(position);
        haveCurrent = false;
        if (current.length >= kMinMatch && current.length < kLazyLimit && position + 1 < end) {
            const Match next = finder->Find(position + 1);
            if (next.length > current.length) {
                PutSymbol(*tree, out, finder->ByteAt(position));
                ++position;
                current = next;
                haveCurrent = true;
                continue;
            }
        }
        if (current.length >= kMinMatch && current.length <= kCheckedLength &&
            !MatchPays(*tree, *finder, position, current)) {
            current.length = 0;
        }
        if (current.length >= kMinMatch) {
            PutSymbol(*tree, out, LengthSymbol(current.length));
            PutPosition(out, current.distance - 1);
            position += static_cast<uint32_t>(current.length);
        } else {
            PutSymbol(*tree, out, finder->ByteAt(position));
            ++position;
        }
    }
    out.Flush();
}

}  // namespace tarnwick::compress
