// A deterministic benchmark corpus: the same bytes on every machine and every run, so that
// throughput and ratio figures of different methods and tools can be compared.
//
// MakeBenchCorpus(bytes) gives exactly `bytes` bytes: the first half text-like (English-like
// prose from a fixed vocabulary with Zipf-like word frequencies, plus lines of an INI-like
// listing and program source), the second half binary-like (instruction-like code, tables of
// little-endian integers with small steps, UTF-16 strings, zero padding and a share of
// incompressible noise), roughly the mix an installer carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::bench {

// splitmix64: small, fast and fully specified, so the corpus never depends on the platform's
// standard library.
class CorpusRandom {
public:
    explicit CorpusRandom(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n) for n > 0 (the tiny bias of the modulo does not matter here).
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
    // Skewed towards 0: small values are far more frequent than large ones.
    uint32_t Skewed(uint32_t n) {
        const uint64_t a = Next() % n;
        const uint64_t b = Next() % n;
        return static_cast<uint32_t>(a * b / n);
    }

private:
    uint64_t state_;
};

namespace corpus_detail {

inline std::vector<std::string> MakeVocabulary(CorpusRandom& rng, size_t words) {
    static const char* const kSyllables[] = {
        "in", "stal", "la", "tion", "set", "up", "file", "con", "fig", "ure", "win", "dow",
        "pro", "gram", "di", "rec", "to", "ry", "the", "and", "of", "re", "ad", "me", "er",
        "ing", "ed", "ex", "pand", "com", "press", "sys", "tem", "reg", "is", "ter", "key",
        "val", "ue", "path", "name", "short", "cut", "desk", "top", "start", "menu", "run"};
    constexpr uint32_t kCount = sizeof(kSyllables) / sizeof(kSyllables[0]);
    std::vector<std::string> vocabulary;
    vocabulary.reserve(words);
    for (size_t i = 0; i < words; ++i) {
        std::string word;
        const uint32_t parts = 1 + rng.Skewed(4);
        for (uint32_t p = 0; p < parts; ++p) word += kSyllables[rng.Below(kCount)];
        vocabulary.push_back(std::move(word));
    }
    return vocabulary;
}

inline void AppendText(std::vector<uint8_t>& out, size_t end, CorpusRandom& rng) {
    const std::vector<std::string> vocabulary = MakeVocabulary(rng, 3000);
    const auto put = [&](const std::string& s) {
        for (char c : s) {
            if (out.size() == end) return;
            out.push_back(static_cast<uint8_t>(c));
        }
    };
    while (out.size() < end) {
        switch (rng.Below(8)) {
        case 0: {  // a listing line
            put("[" + vocabulary[rng.Skewed(200)] + "]\r\n");
            const uint32_t keys = 1 + rng.Below(6);
            for (uint32_t k = 0; k < keys; ++k)
                put(vocabulary[rng.Skewed(500)] + "=C:\\Program Files\\" + vocabulary[rng.Skewed(300)] + "\\" +
                    vocabulary[rng.Skewed(3000)] + "." + (rng.Below(2) ? "dll" : "exe") + "," +
                    std::to_string(rng.Below(100000)) + "\r\n");
            break;
        }
        case 1: {  // program source
            const uint32_t lines = 2 + rng.Below(8);
            for (uint32_t l = 0; l < lines; ++l)
                put(std::string(4 * (1 + rng.Below(3)), ' ') + "if (" + vocabulary[rng.Skewed(400)] + " != " +
                    std::to_string(rng.Skewed(1000)) + ") " + vocabulary[rng.Skewed(400)] + "(" +
                    vocabulary[rng.Skewed(800)] + ");\n");
            break;
        }
        default: {  // a paragraph of prose
            const uint32_t sentences = 1 + rng.Below(6);
            for (uint32_t s = 0; s < sentences; ++s) {
                const uint32_t words = 4 + rng.Below(14);
                std::string sentence;
                for (uint32_t w = 0; w < words; ++w) {
                    std::string word = vocabulary[rng.Skewed(3000)];
                    if (w == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
                    sentence += word;
                    sentence += (w + 1 == words) ? ". " : (rng.Below(9) == 0 ? ", " : " ");
                }
                put(sentence);
            }
            put("\n\n");
        }
        }
    }
}

inline void AppendBinary(std::vector<uint8_t>& out, size_t end, CorpusRandom& rng) {
    static const uint8_t kOpcodes[] = {0x8B, 0x89, 0xE8, 0x83, 0xFF, 0x50, 0x51, 0x52, 0x53, 0x55,
                                       0x56, 0x57, 0x5D, 0xC3, 0x33, 0x85, 0x74, 0x75, 0xEB, 0x8D,
                                       0x6A, 0x68, 0x0F, 0xC7, 0x3B, 0x2B, 0x03, 0x81, 0x90, 0xCC};
    constexpr uint32_t kOpcodeCount = sizeof(kOpcodes);
    const auto put = [&](uint8_t b) {
        if (out.size() < end) out.push_back(b);
    };
    while (out.size() < end) {
        const uint32_t kind = rng.Below(16);
        const uint32_t length = 256 + rng.Below(8192);
        const size_t stop = out.size() + length;
        if (kind < 7) {  // instruction-like code: common opcodes, short operands
            while (out.size() < stop && out.size() < end) {
                put(kOpcodes[rng.Skewed(kOpcodeCount)]);
                const uint32_t operands = rng.Skewed(5);
                for (uint32_t i = 0; i < operands; ++i) put(static_cast<uint8_t>(rng.Skewed(64) * 4));
            }
        } else if (kind < 10) {  // table of 32-bit values with small steps
            uint32_t value = static_cast<uint32_t>(rng.Next());
            while (out.size() < stop && out.size() < end) {
                value += rng.Skewed(300);
                for (int i = 0; i < 4; ++i) put(static_cast<uint8_t>(value >> (8 * i)));
            }
        } else if (kind < 12) {  // UTF-16 resource strings
            while (out.size() < stop && out.size() < end) {
                const uint32_t words = 1 + rng.Below(6);
                for (uint32_t w = 0; w < words; ++w) {
                    const uint32_t letters = 2 + rng.Skewed(10);
                    for (uint32_t l = 0; l < letters; ++l) {
                        put(static_cast<uint8_t>('a' + rng.Skewed(26)));
                        put(0);
                    }
                    put(' ');
                    put(0);
                }
                put(0);
                put(0);
            }
        } else if (kind < 14) {  // section padding
            while (out.size() < stop && out.size() < end) put(0);
        } else {  // compressed or encrypted payload: incompressible
            while (out.size() < stop && out.size() < end) put(static_cast<uint8_t>(rng.Next()));
        }
    }
}

}  // namespace corpus_detail

// Exactly `bytes` bytes: text-like first half, binary-like second half. Same output for the
// same size on every run; a longer corpus does not start with a shorter one's bytes.
inline std::vector<uint8_t> MakeBenchCorpus(size_t bytes) {
    std::vector<uint8_t> out;
    out.reserve(bytes);
    CorpusRandom rng(0x7A52'4E57'4943'4Bull ^ bytes);
    corpus_detail::AppendText(out, bytes / 2, rng);
    corpus_detail::AppendBinary(out, bytes, rng);
    return out;
}

}  // namespace tarnwick::bench
