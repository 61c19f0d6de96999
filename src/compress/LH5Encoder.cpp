#include "compress/LH5Encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "compress/LH5Format.h"
#include "compress/Methods.h"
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

namespace {

// Bit output, most significant bit first.
struct BitOutput {
    std::vector<uint8_t> bytes;
    uint64_t acc = 0;
    int bits = 0;

    // value < 2^n, n from 0 to 32.
    void Put(uint32_t value, int n) {
        acc = (acc << n) | value;
        bits += n;
        while (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    void PadToByte() {
        if (bits > 0) Put(0, 8 - bits);
    }
};

int OnlySymbol(const uint32_t* freq, int n) {
    for (int s = 0; s < n; ++s)
        if (freq[s] != 0) return s;
    return 0;
}

int CountPresent(const uint32_t* freq, int n) {
    return static_cast<int>(std::count_if(freq, freq + n, [](uint32_t f) { return f != 0; }));
}

// A Huffman code for an alphabet of up to 510 symbols.
struct Code {
    uint8_t lengths[lh5::kCharLenSymbols] = {};
    uint16_t codes[lh5::kCharLenSymbols] = {};

    void Build(const uint32_t* freq, int n) {
        lh5::LimitedCodeLengths(freq, n, lh5::kMaxCodeLength, lengths);
        lh5::CanonicalCodes(lengths, n, codes);
    }
    void Put(BitOutput& out, int symbol) const { out.Put(codes[symbol], lengths[symbol]); }
};

// Short code lengths: a count, then each length as 3 bits, or for 7 and above as 111, one
// 1 per step above 7 and a 0; after index special a 2-bit run of zeros. With fewer than
// two symbols present: count 0 and the one symbol (each lookup then takes no bits).
void WriteShortCode(BitOutput& out, const uint32_t* freq, int nn, int countBits, int special, Code& code) {
    if (CountPresent(freq, nn) < 2) {
        out.Put(0, countBits);
        out.Put(static_cast<uint32_t>(OnlySymbol(freq, nn)), countBits);
        return;
    }
    code.Build(freq, nn);
    const uint8_t* lengths = code.lengths;
    int n = nn;
    while (n > 0 && lengths[n - 1] == 0) --n;
    out.Put(static_cast<uint32_t>(n), countBits);
    for (int i = 0; i < n;) {
        const int len = lengths[i++];
        if (len < 7) {
            out.Put(static_cast<uint32_t>(len), 3);
        } else {
            out.Put((1u << (len - 3)) - 2, len - 3);
        }
        if (i == special) {
            int zeros = 0;
            while (zeros < 3 && i + zeros < n && lengths[i + zeros] == 0) ++zeros;
            out.Put(static_cast<uint32_t>(zeros), 2);
            i += zeros;
        }
    }
}

// The character/length code lengths, coded with the code-length code (which goes first).
// Zero runs: 1 or 2 as single zeros, 3..18 with symbol 1, 19 as a single zero and 18,
// 20 and more with symbol 2.
void WriteCharLenLengths(BitOutput& out, const uint8_t* charLen) {
    using namespace lh5;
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
        } else if (zeros < kLongZeroRunBase) {
            items[itemCount++] = {0, 0};
            items[itemCount++] = {1, static_cast<uint16_t>(zeros - 1 - kShortZeroRunBase)};
        } else {
            items[itemCount++] = {2, static_cast<uint16_t>(zeros - kLongZeroRunBase)};
        }
    }
    uint32_t lengthFreq[kCodeLengthSymbols] = {};
    for (int k = 0; k < itemCount; ++k) ++lengthFreq[items[k].symbol];
    Code lengthCode;
    WriteShortCode(out, lengthFreq, kCodeLengthSymbols, kCodeLengthCountBits, kCodeLengthSpecialIndex, lengthCode);
    out.Put(static_cast<uint32_t>(listLength), kCharLenCountBits);
    for (int k = 0; k < itemCount; ++k) {
        lengthCode.Put(out, items[k].symbol);
        if (items[k].symbol == 1) out.Put(items[k].extra, kShortZeroRunBits);
        if (items[k].symbol == 2) out.Put(items[k].extra, kLongZeroRunBits);
    }
}

// One block of n symbols (for matches, positions[k] holds p = distance - 1).
void WriteBlock(BitOutput& out, const uint16_t* symbols, const uint16_t* positions, int n) {
    using namespace lh5;
    uint32_t charFreq[kCharLenSymbols] = {};
    uint32_t posFreq[kPositionSymbols] = {};
    for (int k = 0; k < n; ++k) {
        ++charFreq[symbols[k]];
        if (symbols[k] >= 256) ++posFreq[PositionSlot(positions[k])];
    }
    Code charCode, posCode;
    out.Put(static_cast<uint32_t>(n), kBlockSizeBits);
    if (CountPresent(charFreq, kCharLenSymbols) < 2) {
        // One symbol: a one-symbol code-length code (never used), then the symbol itself.
        out.Put(0, kCodeLengthCountBits);
        out.Put(0, kCodeLengthCountBits);
        out.Put(0, kCharLenCountBits);
        out.Put(static_cast<uint32_t>(OnlySymbol(charFreq, kCharLenSymbols)), kCharLenCountBits);
    } else {
        charCode.Build(charFreq, kCharLenSymbols);
        WriteCharLenLengths(out, charCode.lengths);
    }
    WriteShortCode(out, posFreq, kPositionSymbols, kPositionCountBits, -1, posCode);

    for (int k = 0; k < n; ++k) {
        const int symbol = symbols[k];
        charCode.Put(out, symbol);
        if (symbol < 256) continue;
        const uint32_t p = positions[k];
        const int slot = PositionSlot(p);
        posCode.Put(out, slot);
        if (slot > 1) out.Put(p - (1u << (slot - 1)), slot - 1);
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
// block header (about 5 bits per symbol present).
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

uint32_t Hash3(const uint8_t* p) {
    const uint32_t v = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
    return (v * 2654435761u) >> (32 - lh5::kHashBits);
}

}  // namespace

struct Lh5Encoder::State {
    // Input and match finder; positions are absolute offsets in the input.
    uint8_t buffer[lh5::kBufferSize];
    int64_t base = 0;    // position of buffer[0]
    int64_t filled = 0;  // end of the data in the buffer
    int64_t end = 0;     // end of the input
    int64_t head[lh5::kHashSize];
    int64_t chain[lh5::kWindowSize];

    // The symbols collected for the next block; for matches, positions[k] = distance - 1.
    uint16_t symbols[lh5::kMaxBlock];
    uint16_t positions[lh5::kMaxBlock];
    int count = 0;

    BitOutput out;

    // Keeps at least kLookahead bytes (or the rest of the input) from pos in the buffer,
    // and the window behind pos.
    void Fill(Stream& source, int64_t pos) {
        using namespace lh5;
        while (filled < end && filled < pos + kLookahead) {
            if (filled - base == kBufferSize) {
                const int64_t keepFrom = pos - kWindowSize;
                std::memmove(buffer, buffer + (keepFrom - base), static_cast<size_t>(filled - keepFrom));
                base = keepFrom;
            }
            const int64_t room = std::min<int64_t>(kBufferSize - (filled - base), end - filled);
            const int32_t got = source.Read(buffer + (filled - base), static_cast<int32_t>(room));
            if (got <= 0) throw EReadError();
            filled += got;
        }
    }

    // Adds pos to its hash chain; gives the previous head (-1 when none).
    int64_t Insert(int64_t pos) {
        if (end - pos < lh5::kMinMatch) return -1;
        const uint32_t h = Hash3(buffer + (pos - base));
        const int64_t previous = head[h];
        chain[pos & lh5::kWindowMask] = previous;
        head[h] = pos;
        return previous;
    }

    // The longest match for pos along the chain from candidate; 0 when none pays.
    int Longest(int64_t pos, int64_t candidate, int& bestDistance) const {
        using namespace lh5;
        const int maxLength = static_cast<int>(std::min<int64_t>(kMaxMatch, end - pos));
        if (maxLength < kMinMatch) return 0;
        const uint8_t* cur = buffer + (pos - base);
        int best = kMinMatch - 1;
        for (int steps = kMaxChain; candidate >= 0 && pos - candidate <= kWindowSize && steps > 0; --steps) {
            const uint8_t* m = buffer + (candidate - base);
            if (m[best] == cur[best] && m[0] == cur[0] && m[1] == cur[1]) {
                int len = 2;
                while (len < maxLength && m[len] == cur[len]) ++len;
                if (len > best) {
                    best = len;
                    bestDistance = static_cast<int>(pos - candidate);
                    if (len == maxLength) break;
                }
            }
            candidate = chain[candidate & kWindowMask];
        }
        if (best < kMinMatch || (best == kMinMatch && bestDistance > kFarThreeMatch)) return 0;
        return best;
    }

    // Codes the first n collected symbols as one block; the rest move to the front.
    void FlushBlock(int n, const Output& output) {
        WriteBlock(out, symbols, positions, n);
        const int rest = count - n;
        std::memmove(symbols, symbols + n, sizeof(uint16_t) * static_cast<size_t>(rest));
        std::memmove(positions, positions + n, sizeof(uint16_t) * static_cast<size_t>(rest));
        count = rest;
        output(out.bytes.data(), out.bytes.size());
        out.bytes.clear();
    }
};

Lh5Encoder::Lh5Encoder(Output output, int maxBlockSymbols)
    : output_(std::move(output)), maxBlockSymbols_(std::clamp(maxBlockSymbols, 1, lh5::kMaxBlock)) {}

Lh5Encoder::~Lh5Encoder() = default;

void Lh5Encoder::Encode(Stream& source, int64_t size) {
    using namespace lh5;
    if (size <= 0) return;
    auto s = std::make_unique<State>();
    s->end = size;
    s->out.bytes.reserve(1 << 17);
    std::fill(std::begin(s->head), std::end(s->head), int64_t{-1});
    std::fill(std::begin(s->chain), std::end(s->chain), int64_t{-1});

    // Block boundaries: the symbols are looked at in runs of kSplitRun. A run whose
    // statistics differ enough from the block so far that coding the two with separate codes
    // (and one more block header) is estimated cheaper than with one code starts a new block.
    BlockStatistics block, run;
    int runStart = 0;
    const auto endRun = [&] {
        if (runStart > 0 && SeparateCodesPay(block, run)) {
            s->FlushBlock(runStart, output_);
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
            s->FlushBlock(s->count, output_);
            block = BlockStatistics{};
            run = BlockStatistics{};
            runStart = 0;
        }
    };

    // One step of lazy matching: a match found at pos - 1 is held back until pos has been
    // searched; the longer of the two is coded.
    int64_t pos = 0;
    int heldLength = 0, heldDistance = 0;
    bool literalHeld = false;
    while (pos < s->end) {
        s->Fill(source, pos);
        const int64_t candidate = s->Insert(pos);
        int length = 0, distance = 0;
        if (candidate >= 0 && heldLength < kLazyLimit) length = s->Longest(pos, candidate, distance);

        if (heldLength >= kMinMatch && length <= heldLength) {
            emit(heldLength + kMatchSymbolBase, static_cast<uint32_t>(heldDistance - 1));
            const int64_t matchEnd = pos - 1 + heldLength;
            for (int64_t q = pos + 1; q < matchEnd; ++q) {
                s->Fill(source, q);
                s->Insert(q);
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
    if (s->count > 0) s->FlushBlock(s->count, output_);
    s->out.PadToByte();
    // One spare zero byte: some expanders (jlha) stop as soon as their input runs dry, even
    // when the symbols still to come take no bits (one-symbol codes). Expanders stop on the
    // count, so the byte is never decoded.
    s->out.Put(0, 8);
    output_(s->out.bytes.data(), s->out.bytes.size());
}

// The LH5 method's encoding entry point: the coded bytes go to the sink.
void EncodeLH5(Stream& source, int64_t size, EncodeSink& sink) {
    Lh5Encoder encoder([&sink](const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) sink.Put(bytes[i]);
    });
    encoder.Encode(source, size);
}

}  // namespace tarnwick::compress
