#include "compress/LH5Encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "compress/LH5Format.h"
#include "platform/Exceptions.h"

namespace tarnwick::compress {

namespace lh5 {

void LimitedCodeLengths(const uint32_t* freq, int n, int maxLength, uint8_t* lengths) {
    std::fill(lengths, lengths + n, uint8_t{0});
    std::vector<int> present;
    for (int s = 0; s < n; ++s)
        if (freq[s] != 0) present.push_back(s);
    const int m = static_cast<int>(present.size());
    if (m < 2) return;
    std::stable_sort(present.begin(), present.end(), [&](int a, int b) { return freq[a] < freq[b]; });

    // Package-merge: nodes 0..m-1 are the leaves by increasing weight; a package joins two
    // neighbouring items of the level below. A leaf's code length is the number of times
    // it appears under the 2m - 2 lightest items of the top level.
    struct Node {
        uint64_t weight;
        int32_t left;   // -1 for a leaf
        int32_t right;  // the symbol of a leaf
    };
    std::vector<Node> nodes;
    nodes.reserve(static_cast<size_t>(m) * static_cast<size_t>(maxLength + 1));
    for (int s : present) nodes.push_back({freq[s], -1, s});

    std::vector<int32_t> level(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) level[static_cast<size_t>(i)] = i;
    std::vector<int32_t> next;
    for (int depth = 1; depth < maxLength; ++depth) {
        next.clear();
        const size_t pairs = level.size() / 2;
        size_t leaf = 0, pair = 0;
        while (leaf < static_cast<size_t>(m) || pair < pairs) {
            const uint64_t packageWeight =
                pair < pairs ? nodes[static_cast<size_t>(level[2 * pair])].weight +
                                   nodes[static_cast<size_t>(level[2 * pair + 1])].weight
                             : std::numeric_limits<uint64_t>::max();
            if (leaf < static_cast<size_t>(m) && nodes[leaf].weight <= packageWeight) {
                next.push_back(static_cast<int32_t>(leaf++));
            } else {
                nodes.push_back({packageWeight, level[2 * pair], level[2 * pair + 1]});
                next.push_back(static_cast<int32_t>(nodes.size() - 1));
                ++pair;
            }
        }
        level.swap(next);
    }

    std::vector<int32_t> stack(level.begin(), level.begin() + (2 * m - 2));
    while (!stack.empty()) {
        const Node& node = nodes[static_cast<size_t>(stack.back())];
        stack.pop_back();
        if (node.left < 0) {
            ++lengths[node.right];
        } else {
            stack.push_back(node.left);
            stack.push_back(node.right);
        }
    }
}

void CanonicalCodes(const uint8_t* lengths, int n, uint16_t* codes) {
    uint32_t count[kMaxCodeLength + 1] = {};
    for (int s = 0; s < n; ++s) ++count[lengths[s]];
    uint32_t next[kMaxCodeLength + 1] = {};
    uint32_t code = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
        next[len] = code;
        code = (code + count[len]) << 1;
    }
    for (int s = 0; s < n; ++s) codes[s] = lengths[s] ? static_cast<uint16_t>(next[lengths[s]]++) : 0;
}

namespace {

constexpr int kMaxBlock = 65535;
constexpr int kHashBits = 15;
constexpr int kHashSize = 1 << kHashBits;
constexpr int kMaxChain = 192;
constexpr int kLazyLimit = 64;      // a match this long is taken without looking one byte on
constexpr int kFarThreeMatch = 4096;  // a 3-byte match further back costs more than literals
// Input buffer: the window behind the current position plus a long read-ahead.
constexpr int kBufferSize = 8 * kWindowSize;
constexpr int kLookahead = kMaxMatch + 1;

}  // namespace

}  // namespace lh5

struct Lh5Encoder::State {
    // Input and match finder; positions are absolute offsets in the input.
    uint8_t buffer[lh5::kBufferSize];
    int64_t base = 0;    // position of buffer[0]
    int64_t filled = 0;  // end of the data in the buffer
    int64_t end = 0;     // end of the input
    int64_t head[lh5::kHashSize];
    int64_t chain[lh5::kWindowSize];

    // The block being collected: symbol and, for matches, the position p (distance - 1).
    uint16_t symbols[lh5::kMaxBlock];
    uint16_t positions[lh5::kMaxBlock];
    int count = 0;

    // Bit output, most significant bit first.
    std::vector<uint8_t> out;
    uint64_t acc = 0;
    int bits = 0;

    void PutBits(uint32_t value, int n) {
        acc = (acc << n) | value;
        bits += n;
        while (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
};

namespace {

uint32_t Hash3(const uint8_t* p) {
    const uint32_t v = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
    return (v * 2654435761u) >> (32 - lh5::kHashBits);
}

}  // namespace

Lh5Encoder::Lh5Encoder(Output output, int maxBlockSymbols)
    : output_(std::move(output)), maxBlockSymbols_(std::clamp(maxBlockSymbols, 1, lh5::kMaxBlock)) {}

Lh5Encoder::~Lh5Encoder() = default;

namespace {

// Writes lengths in the short form: a count, then each length as 3 bits, or for 7 and
// above as 111, one 1 per step above 7 and a 0; after index special a 2-bit run of zeros.
template <class Put>
void WriteShortLengths(Put&& put, const uint8_t* lengths, int nn, int countBits, int special) {
    int n = nn;
    while (n > 0 && lengths[n - 1] == 0) --n;
    put(static_cast<uint32_t>(n), countBits);
    for (int i = 0; i < n;) {
        const int len = lengths[i++];
        if (len < 7) {
            put(static_cast<uint32_t>(len), 3);
        } else {
            put((1u << (len - 3)) - 2, len - 3);
        }
        if (i == special) {
            int zeros = 0;
            while (zeros < 3 && i + zeros < n && lengths[i + zeros] == 0) ++zeros;
            put(static_cast<uint32_t>(zeros), 2);
            i += zeros;
        }
    }
}

constexpr int kSplitRun = 512;

// Symbol counts of a stretch of symbols, for the choice of block boundaries.
struct BlockStatistics {
    uint32_t charFreq[lh5::kCharLenSymbols] = {};
    uint32_t posFreq[lh5::kPositionSymbols] = {};

    void Count(int symbol, uint32_t p) {
        ++charFreq[symbol];
        if (symbol >= 256) ++posFreq[lh5::PositionSlot(p)];
    }
    void Add(const BlockStatistics& other) {
        for (int i = 0; i < lh5::kCharLenSymbols; ++i) charFreq[i] += other.charFreq[i];
        for (int i = 0; i < lh5::kPositionSymbols; ++i) posFreq[i] += other.posFreq[i];
    }
};

// Bits of an ideal code for these counts, plus a rough price of the code lengths in the
// block header (about 5 bits per symbol present and a fixed part).
double AlphabetCost(const uint32_t* freq, int n) {
    double total = 0;
    for (int i = 0; i < n; ++i) total += freq[i];
    if (total == 0) return 0;
    double bits = 0;
    int present = 0;
    for (int i = 0; i < n; ++i) {
        if (freq[i] == 0) continue;
        ++present;
        bits += freq[i] * std::log2(total / freq[i]);
    }
    return bits + 5.0 * present;
}

double BlockCost(const BlockStatistics& b) {
    constexpr double kHeaderBits = 16 + 5 * 19 / 2 + 9 + 4 + 3 * 8;
    return kHeaderBits + AlphabetCost(b.charFreq, lh5::kCharLenSymbols) +
           AlphabetCost(b.posFreq, lh5::kPositionSymbols);
}

bool SeparateCodesPay(const BlockStatistics& block, const BlockStatistics& run) {
    BlockStatistics merged = block;
    merged.Add(run);
    return BlockCost(block) + BlockCost(run) < BlockCost(merged);
}

int OnlySymbol(const uint32_t* freq, int n) {
    for (int s = 0; s < n; ++s)
        if (freq[s] != 0) return s;
    return 0;
}

int CountPresent(const uint32_t* freq, int n) {
    return static_cast<int>(std::count_if(freq, freq + n, [](uint32_t f) { return f != 0; }));
}

}  // namespace

void Lh5Encoder::Encode(Stream& source, int64_t size) {
    using namespace lh5;
    if (size <= 0) return;
    auto s = std::make_unique<State>();
    s->end = size;
    s->out.reserve(1 << 17);
    std::fill(std::begin(s->head), std::end(s->head), int64_t{-1});
    std::fill(std::begin(s->chain), std::end(s->chain), int64_t{-1});

    const auto put = [&](uint32_t value, int n) { s->PutBits(value, n); };

    // Codes the first n collected symbols as one block; the rest move to the front.
    const auto writeBlock = [&](int n) {
        uint32_t charFreq[kCharLenSymbols] = {};
        uint32_t posFreq[kPositionSymbols] = {};
        for (int k = 0; k < n; ++k) {
            ++charFreq[s->symbols[k]];
            if (s->symbols[k] >= 256) ++posFreq[PositionSlot(s->positions[k])];
        }
        uint8_t charLen[kCharLenSymbols] = {};
        uint16_t charCode[kCharLenSymbols] = {};
        uint8_t posLen[kPositionSymbols] = {};
        uint16_t posCode[kPositionSymbols] = {};

        put(static_cast<uint32_t>(n), kBlockSizeBits);
        if (CountPresent(charFreq, kCharLenSymbols) < 2) {
            // One symbol: a one-symbol code-length code (never used) and the symbol itself.
            put(0, kCodeLengthCountBits);
            put(0, kCodeLengthCountBits);
            put(0, kCharLenCountBits);
            put(static_cast<uint32_t>(OnlySymbol(charFreq, kCharLenSymbols)), kCharLenCountBits);
        } else {
            LimitedCodeLengths(charFreq, kCharLenSymbols, kMaxCodeLength, charLen);
            CanonicalCodes(charLen, kCharLenSymbols, charCode);

            // The lengths as code-length symbols with their extra bits.
            int listLength = kCharLenSymbols;
            while (listLength > 0 && charLen[listLength - 1] == 0) --listLength;
            struct Item {
                uint8_t symbol;
                uint16_t extra;
            };
            Item items[kCharLenSymbols + 1];
            int itemCount = 0;
            for (int i = 0; i < listLength;) {
                if (charLen[i] != 0) {
                    items[itemCount++] = {static_cast<uint8_t>(charLen[i] + kFirstLengthSymbol - 1), 0};
                    ++i;
                    continue;
                }
                int zeros = 0;
                while (i + zeros < listLength && charLen[i + zeros] == 0) ++zeros;
                i += zeros;
                if (zeros <= 2) {
                    for (int k = 0; k < zeros; ++k) items[itemCount++] = {0, 0};
                } else if (zeros < kShortZeroRunBase + (1 << kShortZeroRunBits)) {
                    items[itemCount++] = {1, static_cast<uint16_t>(zeros - kShortZeroRunBase)};
                } else if (zeros < kLongZeroRunBase) {  // 19: one single zero and a run of 18
                    items[itemCount++] = {0, 0};
                    items[itemCount++] = {1, static_cast<uint16_t>(zeros - 1 - kShortZeroRunBase)};
                } else {
                    items[itemCount++] = {2, static_cast<uint16_t>(zeros - kLongZeroRunBase)};
                }
            }
            uint32_t lenFreq[kCodeLengthSymbols] = {};
            for (int k = 0; k < itemCount; ++k) ++lenFreq[items[k].symbol];
            uint8_t lenLen[kCodeLengthSymbols] = {};
            uint16_t lenCode[kCodeLengthSymbols] = {};
            if (CountPresent(lenFreq, kCodeLengthSymbols) < 2) {
                put(0, kCodeLengthCountBits);
                put(static_cast<uint32_t>(OnlySymbol(lenFreq, kCodeLengthSymbols)), kCodeLengthCountBits);
            } else {
                LimitedCodeLengths(lenFreq, kCodeLengthSymbols, kMaxCodeLength, lenLen);
                CanonicalCodes(lenLen, kCodeLengthSymbols, lenCode);
                WriteShortLengths(put, lenLen, kCodeLengthSymbols, kCodeLengthCountBits, kCodeLengthSpecialIndex);
            }
            put(static_cast<uint32_t>(listLength), kCharLenCountBits);
            for (int k = 0; k < itemCount; ++k) {
                const Item item = items[k];
                put(lenCode[item.symbol], lenLen[item.symbol]);
                if (item.symbol == 1) put(item.extra, kShortZeroRunBits);
                if (item.symbol == 2) put(item.extra, kLongZeroRunBits);
            }
        }

        if (CountPresent(posFreq, kPositionSymbols) < 2) {
            put(0, kPositionCountBits);
            put(static_cast<uint32_t>(OnlySymbol(posFreq, kPositionSymbols)), kPositionCountBits);
        } else {
            LimitedCodeLengths(posFreq, kPositionSymbols, kMaxCodeLength, posLen);
            CanonicalCodes(posLen, kPositionSymbols, posCode);
            WriteShortLengths(put, posLen, kPositionSymbols, kPositionCountBits, -1);
        }

        for (int k = 0; k < n; ++k) {
            const int symbol = s->symbols[k];
            put(charCode[symbol], charLen[symbol]);
            if (symbol < 256) continue;
            const uint32_t p = s->positions[k];
            const int slot = PositionSlot(p);
            put(posCode[slot], posLen[slot]);
            if (slot > 1) put(p - (1u << (slot - 1)), slot - 1);
        }
        const int rest = s->count - n;
        std::memmove(s->symbols, s->symbols + n, sizeof(uint16_t) * static_cast<size_t>(rest));
        std::memmove(s->positions, s->positions + n, sizeof(uint16_t) * static_cast<size_t>(rest));
        s->count = rest;
        output_(s->out.data(), s->out.size());
        s->out.clear();
    };

    // Block boundaries: the symbols are looked at in runs of kSplitRun. A run whose
    // statistics differ enough from the block so far that coding the two with separate codes
    // (and one more block header) is estimated cheaper than with one code starts a new block.
    BlockStatistics block, run;
    int runStart = 0;
    const auto endRun = [&] {
        if (runStart > 0 && SeparateCodesPay(block, run)) {
            writeBlock(runStart);
            block = run;
        } else {
            block.Add(run);
        }
        run = BlockStatistics{};
        runStart = s->count;
    };

    const auto emit = [&](int symbol, uint32_t p) {
        s->symbols[s->count] = static_cast<uint16_t>(symbol);
        s->positions[s->count] = static_cast<uint16_t>(p);
        run.Count(symbol, p);
        ++s->count;
        if (s->count - runStart == kSplitRun) endRun();
        if (s->count == maxBlockSymbols_) {
            writeBlock(s->count);
            block = BlockStatistics{};
            run = BlockStatistics{};
            runStart = 0;
        }
    };

    // Keeps at least kLookahead bytes (or the rest of the input) from pos in the buffer,
    // and the window behind pos.
    const auto fill = [&](int64_t pos) {
        while (s->filled < s->end && s->filled < pos + kLookahead) {
            if (s->filled - s->base == kBufferSize) {
                const int64_t keepFrom = pos - kWindowSize;
                const int64_t shift = keepFrom - s->base;
                std::memmove(s->buffer, s->buffer + shift, static_cast<size_t>(s->filled - keepFrom));
                s->base = keepFrom;
            }
            const int64_t room = std::min<int64_t>(kBufferSize - (s->filled - s->base), s->end - s->filled);
            const int32_t got = source.Read(s->buffer + (s->filled - s->base), static_cast<int32_t>(room));
            if (got <= 0) throw EReadError();
            s->filled += got;
        }
    };

    // Adds pos to its hash chain; gives the previous head (-1 when none).
    const auto insert = [&](int64_t pos) -> int64_t {
        if (s->end - pos < kMinMatch) return -1;
        const uint32_t h = Hash3(s->buffer + (pos - s->base));
        const int64_t previous = s->head[h];
        s->chain[pos & kWindowMask] = previous;
        s->head[h] = pos;
        return previous;
    };

    // The longest match for pos along the chain from candidate; length 0 when none pays.
    const auto longest = [&](int64_t pos, int64_t candidate, int& bestDistance) -> int {
        const int64_t maxLength64 = std::min<int64_t>(kMaxMatch, s->end - pos);
        const int maxLength = static_cast<int>(maxLength64);
        if (maxLength < kMinMatch) return 0;
        const uint8_t* cur = s->buffer + (pos - s->base);
        int best = kMinMatch - 1;
        for (int steps = kMaxChain; candidate >= 0 && pos - candidate <= kWindowSize && steps > 0; --steps) {
            const uint8_t* m = s->buffer + (candidate - s->base);
            if (m[best] == cur[best] && m[0] == cur[0] && m[1] == cur[1]) {
                int len = 2;
                while (len < maxLength && m[len] == cur[len]) ++len;
                if (len > best) {
                    best = len;
                    bestDistance = static_cast<int>(pos - candidate);
                    if (len == maxLength) break;
                }
            }
            candidate = s->chain[candidate & kWindowMask];
        }
        if (best < kMinMatch || (best == kMinMatch && bestDistance > kFarThreeMatch)) return 0;
        return best;
    };

    // One step of lazy matching: a match found at pos is held back until pos + 1 has been
    // searched; the longer of the two is coded.
    int64_t pos = 0;
    int heldLength = 0, heldDistance = 0;
    bool literalHeld = false;
    while (pos < s->end) {
        fill(pos);
        const int64_t candidate = insert(pos);
        int length = 0, distance = 0;
        if (candidate >= 0 && heldLength < kLazyLimit) length = longest(pos, candidate, distance);

        if (heldLength >= kMinMatch && length <= heldLength) {
            // Code the held match, which started at pos - 1.
            emit(heldLength + kMatchSymbolBase, static_cast<uint32_t>(heldDistance - 1));
            const int64_t matchEnd = pos - 1 + heldLength;
            for (int64_t q = pos + 1; q < matchEnd; ++q) {
                fill(q);
                insert(q);
            }
            pos = matchEnd;
            heldLength = 0;
            literalHeld = false;
            continue;
        }
        if (literalHeld) emit(s->buffer[pos - 1 - s->base], 0);
        heldLength = length;
        heldDistance = distance;
        literalHeld = true;
        ++pos;
    }
    if (literalHeld) emit(s->buffer[pos - 1 - s->base], 0);
    if (s->count - runStart > 0) endRun();
    if (s->count > 0) writeBlock(s->count);
    if (s->bits > 0) s->PutBits(0, 8 - s->bits);
    // One spare zero byte: some expanders (jlha) stop as soon as their input runs dry, even
    // when the symbols still to come take no bits (one-symbol codes). Expanders stop on the
    // count, so the byte is never decoded.
    s->PutBits(0, 8);
    output_(s->out.data(), s->out.size());
}

}  // namespace tarnwick::compress
