// Writes the seed corpus of the archive fuzz target: small archives of every method, free,
// locked and ciphered, made with the archive writer. Usage: fuzz_archive_seeds <folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ArchiveHarness.h"
#include "compress/Compress.h"

namespace {

using namespace tarnwick;
using namespace tarnwick::compress;

struct Item {
    std::string name;
    std::string text;
};

std::vector<uint8_t> MakeArchive(TCompressionMethod method, int32_t lockLevel, const std::vector<Item>& items) {
    MemoryStream out;
    ArchiveWriter writer(out, MethodID(method), fuzz::kFuzzKey);
    for (const auto& item : items) {
        MemoryStream source(std::vector<uint8_t>(item.text.begin(), item.text.end()));
        writer.AddEntry({item.name, DosDateTime(2000, 1, 2, 3, 4, 6), 0x20, method, lockLevel}, source,
                        static_cast<int32_t>(item.text.size()));
    }
    writer.Finish();
    return out.Bytes();
}

void Save(const std::filesystem::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream file(folder / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::string runs = std::string(300, 'a') + std::string(5, '\x94') + "abcabcabcabcabc" + std::string(40, ' ');
    const std::vector<Item> items = {
        {"empty.txt", ""},
        {"readme.txt", "Read me first.\r\nThen the rest.\r\n"},
        {"sub\\runs.bin", runs},
        {"sub\\deeper\\text.txt", "the quick brown fox jumps over the lazy dog, the quick brown fox"},
    };
    for (TCompressionMethod method : {coNone, coRLE, coLZH, coLZH5}) {
        for (int32_t lock : {0, 1, 2}) {
            Save(folder, "seed-" + MethodID(method) + "-lock" + std::to_string(lock), MakeArchive(method, lock, items));
        }
    }
    // The skip ('!') and stop ('?') answers of the harness, and a header naming a custom ID.
    Save(folder, "seed-checkfile",
         MakeArchive(coRLE, 0, {{"a.txt", "aaaa"}, {"skip.txt!", "bbbb"}, {"c.txt", "cccc"}, {"stop?", "d"}, {"e", "e"}}));
    auto custom = MakeArchive(coNone, 0, {{"custom.bin", "custom data"}});
    custom[5] = 'X';  // "XON": accepted by the harness's OnRecognize as a custom method
    custom[kArchiveHeaderSize + 16] = coCustom;
    Save(folder, "seed-custom", custom);
    return 0;
}
