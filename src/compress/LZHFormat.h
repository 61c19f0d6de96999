// The LZH method (method ID "LZH", ordinal 2): LZ77 over a 4096-byte window with matches of
// 3 to 60 bytes, the adaptive-Huffman LZSS scheme known as LZHUF. The same bit stream is
// LHA's -lh1- method.
//
// Bit stream, most significant bit of each byte first, no header and no end mark:
//
//   symbol      adaptive Huffman code of one of 314 symbols, walked from the root of the
//               tree below (bit 0 = son, bit 1 = son + 1):
//                 0 .. 255    a literal byte
//                 256 .. 313  a match of length symbol - 253 (3 .. 60), followed by
//   position    p = distance back - 1 (0 .. 4095): the upper six bits p / 64 as the fixed
//               prefix code of PositionCodeLength / PositionCode, then the lower six bits
//               plain
//
// Both sides start from the same tree and update it after every symbol, so the code of a
// symbol changes as the data goes by. The window starts as 4036 spaces at positions 0 to
// 4035 with the first byte written at 4036; the stream ends when the expected count of
// bytes is written, so bits past the end of the data read as 0 and mean nothing.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tarnwick::compress::lzh {

inline constexpr int kWindowSize = 4096;
inline constexpr int kWindowMask = kWindowSize - 1;
inline constexpr int kMaxMatch = 60;
inline constexpr int kMinMatch = 3;
inline constexpr int kSymbols = 256 + kMaxMatch - kMinMatch + 1;  // 314
inline constexpr int kNodes = 2 * kSymbols - 1;                    // 627
inline constexpr int kRoot = kNodes - 1;                           // 626
inline constexpr unsigned kMaxFrequency = 0x8000;
inline constexpr uint8_t kWindowFill = 0x20;
inline constexpr int kFirstWindowPosition = kWindowSize - kMaxMatch;  // 4036

static_assert(kSymbols == 314 && kNodes == 627 && kFirstWindowPosition == 4036);
static_assert((kWindowSize & kWindowMask) == 0, "window positions wrap with a mask");

// The window index of any position: every position computed from stream data goes through
// here before it touches the window.
constexpr int WindowIndex(int position) { return position & kWindowMask; }

// Match length of a length symbol (256 .. 313) and back.
constexpr int MatchLength(int symbol) { return symbol - 256 + kMinMatch; }
constexpr int LengthSymbol(int length) { return length - kMinMatch + 256; }

// --- Position code ------------------------------------------------------------------------
//
// The upper six bits h of a position carry a fixed canonical prefix code whose length grows
// with h: 3 bits for h 0, 4 bits for 1-3, 5 for 4-11, 6 for 12-23, 7 for 24-47, 8 for 48-63.
// The lengths satisfy Kraft's equality, so the code is complete and every 8-bit value starts
// with exactly one code.

constexpr int PositionCodeLengthOf(int h) {
    return h < 1 ? 3 : h < 4 ? 4 : h < 12 ? 5 : h < 24 ? 6 : h < 48 ? 7 : 8;
}

struct PositionCodeTables {
    std::array<uint8_t, 64> length{};  // code length of h
    std::array<uint8_t, 64> code{};    // the code of h, right-aligned in `length` bits
    std::array<uint8_t, 256> decodeHigh{};    // h whose code is a prefix of the 8-bit value
    std::array<uint8_t, 256> decodeLength{};  // that code's length (3 .. 8)
};

constexpr PositionCodeTables MakePositionCodeTables() {
    PositionCodeTables t;
    unsigned next = 0;  // canonical: each code is the previous plus one, widened as lengths grow
    int previousLength = PositionCodeLengthOf(0);
    for (int h = 0; h < 64; ++h) {
        const int length = PositionCodeLengthOf(h);
        next <<= (length - previousLength);
        previousLength = length;
        t.length[h] = static_cast<uint8_t>(length);
        t.code[h] = static_cast<uint8_t>(next);
        // The code fills 2^(8 - length) consecutive 8-bit values.
        const unsigned first = next << (8 - length);
        for (unsigned v = first; v < first + (1u << (8 - length)); ++v) {
            t.decodeHigh[v] = static_cast<uint8_t>(h);
            t.decodeLength[v] = static_cast<uint8_t>(length);
        }
        ++next;
    }
    return t;
}

inline constexpr PositionCodeTables kPositionCode = MakePositionCodeTables();

static_assert(kPositionCode.code[0] == 0b000 && kPositionCode.length[0] == 3);
static_assert(kPositionCode.code[1] == 0b0010 && kPositionCode.code[3] == 0b0100);
static_assert(kPositionCode.code[4] == 0b01010 && kPositionCode.code[11] == 0b10001);
static_assert(kPositionCode.code[12] == 0b100100 && kPositionCode.code[23] == 0b101111);
static_assert(kPositionCode.code[24] == 0b1100000 && kPositionCode.code[47] == 0b1110111);
static_assert(kPositionCode.code[48] == 0b11110000 && kPositionCode.code[63] == 0b11111111);
static_assert(kPositionCode.decodeHigh[31] == 0 && kPositionCode.decodeHigh[32] == 1 &&
              kPositionCode.decodeLength[79] == 4 && kPositionCode.decodeHigh[80] == 4);

// --- Adaptive Huffman tree ------------------------------------------------------------------
//
// Nodes 0 .. 626 in non-decreasing order of frequency; 626 is the root. A leaf holds
// son = 627 + symbol; an inner node holds the lower of its two children in son (the other is
// son + 1; siblings always sit at an even and the following odd position). parent[0 .. 626]
// is each node's parent, parent[627 + s] the node holding the leaf of symbol s. The code of a
// symbol is the path from the root to its leaf. After every symbol its leaf and all nodes on
// the way up gain 1; a node whose frequency then exceeds its right neighbour's changes
// places with the last node of lower frequency, which keeps the order (and so the tree a
// Huffman tree). When the root reaches 0x8000, all leaf frequencies are halved and the inner
// nodes are built afresh.
//
// Frequencies from 627 on hold the stop value 0xFFFF, above any weight, so that the search
// for a node to change places with ends there.
//
// Every index used below is a node or leaf number the tree itself produced: symbols come
// from leaves (son >= 627, so son - 627 < 314), children from son (<= 625 for inner nodes).
// Nothing read from a stream indexes these arrays except the single bit added to a son.
class AdaptiveTree {
public:
    void Start() {
        for (int s = 0; s < kSymbols; ++s) {
            frequency_[s] = 1;
            son_[s] = static_cast<uint16_t>(s + kNodes);
            parent_[s + kNodes] = static_cast<uint16_t>(s);
        }
        for (int i = 0, j = kSymbols; j < kNodes; i += 2, ++j) {
            frequency_[j] = static_cast<uint16_t>(frequency_[i] + frequency_[i + 1]);
            son_[j] = static_cast<uint16_t>(i);
            parent_[i] = parent_[i + 1] = static_cast<uint16_t>(j);
        }
        for (int i = kNodes; i < kFrequencySlots; ++i) frequency_[i] = kStopFrequency;
        parent_[kRoot] = 0;
        prefixStale_ = true;
    }

    // The first kPrefixBits levels of the tree as a table, indexed by the next kPrefixBits
    // bits of a code: the nodes a walk passes with them (path, `used` of them: fewer when
    // it reaches a leaf first) and the son link it arrives at (next). Made afresh on the
    // first look after a change of places that touched a node the table went through, and
    // after a rebuild; changes of weight alone leave the links, and so the table, as they
    // are.
    static constexpr int kPrefixBits = 4;
    struct PrefixStep {
        uint16_t path[kPrefixBits];
        uint16_t next;
        uint16_t used;
    };
    const PrefixStep& Prefix(unsigned bits) {
        if (prefixStale_) [[unlikely]] MakePrefixTable();
        return prefix_[bits];
    }

    // The lower child of inner node `node`, or 627 + symbol for a leaf.
    int Son(int node) const { return son_[node]; }
    // All son links, indexed by node, for the decoder's walk.
    const uint16_t* Sons() const { return son_.data(); }
    // The node holding the leaf of a symbol.
    int LeafOf(int symbol) const { return parent_[symbol + kNodes]; }
    int Parent(int node) const { return parent_[node]; }
    unsigned Frequency(int node) const { return frequency_[node]; }
    // Bits in the current code of a symbol: the depth of its leaf.
    int CodeLength(int symbol) const {
        int depth = 0;
        for (int node = parent_[symbol + kNodes]; node != kRoot; node = parent_[node]) ++depth;
        return depth;
    }

    void Update(int symbol) {
        if (frequency_[kRoot] == kMaxFrequency) Rebuild();
        UpdateFrom(parent_[symbol + kNodes]);
    }

    // The same update as Update(symbol) when path[0 .. depth - 1] are the nodes on the way
    // from the root down to the leaf of symbol (path[0] a son of the root, path[depth - 1]
    // the node holding the leaf), as the decoder has just walked them. Until the first
    // change of places those are exactly the nodes the parent links lead through, taken
    // from the path without waiting for each link to load; from a change of places on (or
    // after a rebuild, which moves every node) the way up follows the parent links, out of
    // line: most updates move nothing.
    void UpdateAlong(int symbol, const uint16_t* path, int depth) {
        if (frequency_[kRoot] == kMaxFrequency) [[unlikely]] {
            RebuildAndUpdate(symbol);
            return;
        }
        for (int i = depth - 1; i >= 0; --i) {
            const int c = path[i];
            const unsigned k = ++frequency_[c];
            if (k > frequency_[c + 1]) [[unlikely]] {
                SwapAndUpdateAbove(c, k);
                return;
            }
        }
        // The root: its right neighbour is the stop value, so it never moves.
        ++frequency_[kRoot];
    }

    // The rest of UpdateAlong after a change of places at node c (grown to k), and the whole
    // of it after a rebuild. Defined in LZH.cpp.
    void SwapAndUpdateAbove(int c, unsigned k);
    void RebuildAndUpdate(int symbol);

    // Gives node c and all nodes on the way up from it to the root 1 more weight, moving
    // nodes so that the order holds.
    void UpdateFrom(size_t c) {
        do {
            const unsigned k = ++frequency_[c];
            // k <= 0x8000 < 0xFFFF, so the root (right neighbour: the stop value) never moves.
            if (k > frequency_[c + 1]) c = static_cast<size_t>(SwapWithLastBelow(static_cast<int>(c), k));
            c = parent_[c];
        } while (c != 0);
    }

    void Rebuild() {
        prefixStale_ = true;
        // Leaves in their old order, weights halved rounding up: still in order of weight.
        std::array<uint16_t, kSymbols> leafFrequency;
        std::array<uint16_t, kSymbols> leafSon;
        int leaves = 0;
        for (int i = 0; i < kNodes && leaves < kSymbols; ++i) {
            if (son_[i] >= kNodes) {
                leafFrequency[leaves] = static_cast<uint16_t>((frequency_[i] + 1u) / 2);
                leafSon[leaves] = son_[i];
                ++leaves;
            }
        }
        // Inner nodes: pairs joined in order, each sum placed behind every node not heavier
        // than it. The sums come in order of weight, so the nodes are the merge of the
        // leaves and the sums, a leaf first where weights are equal (a sum goes behind the
        // leaves of its weight and behind the sums made before it). Node 2j and 2j + 1 are
        // joined into sum j once both places are filled; a sum is heavier than either of
        // its nodes, so it takes a later place. The tree always holds kSymbols leaves, so
        // when no sum is waiting a leaf is.
        std::array<uint16_t, kSymbols - 1> innerFrequency;
        int nextLeaf = 0;
        int nextInner = 0;
        int innerMade = 0;
        int place = 0;
        const auto fill = [&] {
            if (nextInner == innerMade || (nextLeaf < leaves && leafFrequency[nextLeaf] <= innerFrequency[nextInner])) {
                frequency_[place] = leafFrequency[nextLeaf];
                son_[place] = leafSon[nextLeaf];
                ++nextLeaf;
            } else {
                frequency_[place] = innerFrequency[nextInner];
                son_[place] = static_cast<uint16_t>(2 * nextInner);
                ++nextInner;
            }
            ++place;
        };
        for (int j = 0; j < kSymbols - 1; ++j) {
            while (place < 2 * j + 2) fill();
            innerFrequency[innerMade++] = static_cast<uint16_t>(frequency_[2 * j] + frequency_[2 * j + 1]);
        }
        while (place < kNodes) fill();
        for (int i = 0; i < kNodes; ++i) {
            const int k = son_[i];
            parent_[k] = static_cast<uint16_t>(i);
            if (k < kNodes) parent_[k + 1] = static_cast<uint16_t>(i);
        }
    }

private:
    // Node c has just grown to weight k, above its right neighbour's: it changes places
    // with the last node of lower weight, l, and l is returned (where c's subtree now is).
    int SwapWithLastBelow(int c, unsigned k) {
        const int l = LastBelow(c + 1, k);
        if ((inPrefix_[c] | inPrefix_[l]) != 0) prefixStale_ = true;
        frequency_[c] = frequency_[l];
        frequency_[l] = static_cast<uint16_t>(k);
        const int i = son_[c];
        parent_[i] = static_cast<uint16_t>(l);
        if (i < kNodes) parent_[i + 1] = static_cast<uint16_t>(l);
        const int j = son_[l];
        son_[l] = static_cast<uint16_t>(i);
        parent_[j] = static_cast<uint16_t>(c);
        if (j < kNodes) parent_[j + 1] = static_cast<uint16_t>(c);
        son_[c] = static_cast<uint16_t>(j);
        return l;
    }

    // The last node from `from` on whose frequency is below k, where frequency_[from] is
    // k - 1 (the node before it has just grown from k - 1 to k and was heavier than it).
    // Frequencies never decrease along the nodes, so the nodes below k from `from` on are
    // exactly the run of k - 1 that starts there, and the answer is the node before the first
    // frequency that differs from k - 1. The stop values from 627 on (0xFFFF, never k - 1)
    // end the run. The frequencies are compared four at a time in one 64-bit word: on real
    // data a search crosses about nine nodes on average and now and then hundreds (runs of
    // equal weights among rare symbols). The stop values fill the array far enough for the
    // last word read.
    int LastBelow(int from, unsigned k) const {
        const uint64_t run = 0x0001'0001'0001'0001ull * (k - 1);
        for (int l = from + 1;; l += 4) {
            uint64_t word;
            std::memcpy(&word, frequency_.data() + l, sizeof word);
            if (const uint64_t differ = word ^ run; differ != 0) {
                // The slot at the lowest address sits in the low bits on a little-endian
                // machine, in the high bits on a big-endian one.
                const int first = std::endian::native == std::endian::little ? std::countr_zero(differ) / 16
                                                                             : std::countl_zero(differ) / 16;
                return l + first - 1;
            }
        }
    }

    void MakePrefixTable() {
        for (int i = 0; i < prefixNodeCount_; ++i) inPrefix_[prefixNodes_[i]] = 0;
        prefixNodeCount_ = 0;
        inPrefix_[kRoot] = 1;
        prefixNodes_[prefixNodeCount_++] = static_cast<uint16_t>(kRoot);
        PrefixStep step{};
        AddPrefixSteps(son_[kRoot], 0, step);
        prefixStale_ = false;
    }

    // The table entries of every code that starts with the `step.used` bits that led to c.
    void AddPrefixSteps(int c, unsigned bits, PrefixStep& step) {
        const int used = step.used;
        if (c >= kNodes || used == kPrefixBits) {
            step.next = static_cast<uint16_t>(c);
            const unsigned first = bits << (kPrefixBits - used);
            for (unsigned i = 0; i < (1u << (kPrefixBits - used)); ++i) prefix_[first + i] = step;
            return;
        }
        for (int bit = 0; bit < 2; ++bit) {
            const int node = c + bit;
            // Every node is reached on one way only, so none is noted twice.
            inPrefix_[node] = 1;
            prefixNodes_[prefixNodeCount_++] = static_cast<uint16_t>(node);
            step.path[used] = static_cast<uint16_t>(node);
            step.used = static_cast<uint16_t>(used + 1);
            AddPrefixSteps(son_[node], (bits << 1) | static_cast<unsigned>(bit), step);
        }
        step.path[used] = 0;
        step.used = static_cast<uint16_t>(used);
    }

    // Slots 627 on hold the stop value; enough of them that a 4-slot read starting at any
    // node stays inside the array.
    static constexpr uint16_t kStopFrequency = 0xFFFF;
    static constexpr int kFrequencySlots = kNodes + 4;
    std::array<uint16_t, kFrequencySlots> frequency_{};
    std::array<uint16_t, kNodes> son_{};
    std::array<uint16_t, kNodes + kSymbols> parent_{};

    std::array<PrefixStep, 1u << kPrefixBits> prefix_{};
    bool prefixStale_ = true;
    std::array<uint8_t, kNodes> inPrefix_{};  // 1: the table went through this node's son link
    // Those nodes: the root and at most 2 + 4 + ... + 2^kPrefixBits below it.
    std::array<uint16_t, (2u << kPrefixBits) - 1> prefixNodes_{};
    int prefixNodeCount_ = 0;
};

}  // namespace tarnwick::compress::lzh
