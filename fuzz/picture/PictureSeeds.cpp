// Writes the seed corpus of the picture fuzz target: small bitmaps of every kind the
// readers take, GIFs with several frames, disposals and transparency, and the hostile
// shapes setup refuses (a huge canvas, too many frames).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/PictureFiles.h"

int main(int argc, char** argv) {
    using namespace tarnwick::test::pictures;
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_picture_seeds CORPUS_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    // Binary mode keeps the bytes unchanged.
    const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
    };
    // At one bit per pixel a 9-pixel row spans two bytes, so the reader must handle a partly used
    // last byte.
    write("bmp-1bit", BmpOf(9, 3, BmpKind::Bits1));
    // Width 5 at four bits leaves half of the row's third byte unused.
    write("bmp-4bit", BmpOf(5, 3, BmpKind::Bits4));
    write("bmp-8bit", BmpOf(5, 3, BmpKind::Bits8));
    write("bmp-rle8", BmpOf(5, 3, BmpKind::Rle8));
    write("bmp-16bit", BmpOf(5, 3, BmpKind::Bits16));
    // Five 24-bit pixels make 15 bytes per row, one short of the 4-byte boundary BMP rows are
    // padded to.
    write("bmp-24bit", BmpOf(5, 3, BmpKind::Bits24));
    write("bmp-32bit-top-down", BmpOf(5, 3, BmpKind::Bits32TopDown));
    write("gif-one-frame", GifOf(3, 2, {SolidFrame(0, 0, 3, 2, 2)}));
    GifFrame transparent = SolidFrame(1, 0, 2, 2, 4, 2, 5);
    transparent.Transparent = 4;
    transparent.Indices[0] = 3;
    write("gif-disposals", GifOf(4, 2, {SolidFrame(0, 0, 4, 2, 1, 1, 10), SolidFrame(1, 1, 2, 1, 0, 3, 10),
                                        transparent, SolidFrame(3, 1, 5, 5, 6, 0, 1)}));
    // 8000 by 8000 is 64,000,000 pixels a frame, 768,000,000 over the 12 frames.
    write("gif-huge-canvas", GifOf(8000, 8000, std::vector<GifFrame>(12, EmptyFrame(8000, 8000))));
    // Three frames of 9,000,000 pixels each, 27,000,000 in all.
    write("gif-restore-previous-large", GifOf(3000, 3000, std::vector<GifFrame>(3, EmptyFrame(3000, 3000, 3))));
    // 1100 one-pixel frames: tiny in pixels, large in frame count.
    write("gif-many-frames", GifOf(1, 1, std::vector<GifFrame>(1100, SolidFrame(0, 0, 1, 1, 1))));
    return 0;
}
