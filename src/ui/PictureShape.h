// What a picture file says about itself before anything is decoded: its format, its size
// and, for a GIF, its frames. The decoders (the platform's own on Windows, giflib and our
// bitmap reader on Linux) run only on pictures whose shape fits the budget below, so that a
// small file that names a huge canvas or thousands of frames is refused before any pixel
// memory is taken.
//
// GIF (the blocks the probe walks; every size field little-endian):
//
//   "GIF87a" | "GIF89a"
//   logical screen   width:2 height:2 flags:1 background:1 aspect:1
//                    [global colour table: 3 * 2^(flags&7 + 1) bytes when flags&0x80]
//   then blocks until 0x3B:
//     0x21 label sub-blocks...            extension (graphic control, comment, ...)
//     0x2C left:2 top:2 width:2 height:2 flags:1
//          [local colour table as above] lzw-code-size:1 sub-blocks...   one frame
//   sub-blocks: length:1 data[length] ..., ended by a block of length 0
//
// BMP:
//
//   "BM" file-size:4 reserved:4 pixel-offset:4
//   info header   size:4 (12: width:2 height:2 planes:2 bits:2;
//                         40 and larger: width:4 height:4 (negative: rows top down)
//                                        planes:2 bits:2 compression:4 ...)
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick::ui {

// The most pixels one picture may hold in all its frames together (width x height x frames,
// and likewise the frames' own rectangles): a full-HD bitmap fits. Decoded pictures are
// kept as 4 bytes a pixel, so one picture takes at most 8 MB, and the logo and the
// background together stay well inside setup's memory budget.
inline constexpr uint64_t kMaxPicturePixels = uint64_t{1} << 21;
// The most frames of an animation; more would cost memory for nothing a banner shows.
inline constexpr int kMaxPictureFrames = 1024;
// The largest picture file read: a bitmap at the pixel budget with 4 bytes a pixel, and
// room for its headers and palette. A GIF never needs more for the same pixels.
inline constexpr uint64_t kMaxPictureFileBytes = kMaxPicturePixels * 4 + (uint64_t{1} << 16);

enum class PictureFormat { Bmp = 1, Gif };

struct PictureShape {
    PictureFormat Format = PictureFormat::Bmp;
    int Width = 0;
    int Height = 0;
    int Frames = 0;
    // The pixels of the frames' own rectangles (a GIF frame may be smaller or larger than
    // the canvas); for a bitmap Width * Height.
    uint64_t FramePixels = 0;
};

// Reads the shape of a BMP or GIF from its bytes. Throws EInvalidGraphic naming what is
// wrong: another format, a header cut short, a size of zero, a GIF whose blocks end early.
PictureShape ProbePicture(const uint8_t* data, std::size_t size);

// Throws EInvalidGraphic when the picture is larger than the budget ("The picture is too
// large: 8000 x 8000 pixels in 12 frames; at most 2097152 pixels are shown").
void CheckPictureBudget(const PictureShape& shape);

}  // namespace tarnwick::ui
