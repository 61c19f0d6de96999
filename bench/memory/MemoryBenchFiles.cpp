// Writes one picture of bench/memory/memory-bench.sh:
//   memory_bench_files KIND FILE
// KIND: bitmap-limit (1448 x 1448, 24 bits: just under the 2-megapixel budget),
// background-limit (1920 x 1080, 24 bits), animation-limit (a GIF of 256 x 256 in 32 frames,
// the budget exactly), huge-canvas (a GIF of 8000 x 8000 in 12 frames), restore-previous
// (a GIF of 3000 x 3000 in 3 frames that restore what lay under them).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/PictureFiles.h"

int main(int argc, char** argv) {
    using namespace tarnwick::test::pictures;
    if (argc != 3) {
        std::fprintf(stderr, "usage: memory_bench_files KIND FILE\n");
        return 2;
    }
    const std::string kind = argv[1];
    std::vector<uint8_t> bytes;
    if (kind == "bitmap-limit") {
        bytes = BmpOf(1448, 1448, BmpKind::Bits24);
    } else if (kind == "background-limit") {
        bytes = BmpOf(1920, 1080, BmpKind::Bits24);
    } else if (kind == "animation-limit") {
        std::vector<GifFrame> frames;
        for (int f = 0; f < 32; ++f) frames.push_back(SolidFrame(0, 0, 256, 256, static_cast<uint8_t>(f % 16), 1, 10));
        bytes = GifOf(256, 256, frames);
    } else if (kind == "huge-canvas") {
        bytes = GifOf(8000, 8000, std::vector<GifFrame>(12, EmptyFrame(8000, 8000)));
    } else if (kind == "restore-previous") {
        bytes = GifOf(3000, 3000, std::vector<GifFrame>(3, EmptyFrame(3000, 3000, 3)));
    } else {
        std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
        return 2;
    }
    std::ofstream(argv[2], std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
    return 0;
}
