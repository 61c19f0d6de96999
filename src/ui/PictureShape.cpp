#include "ui/PictureShape.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "platform/LittleEndian.h"
#include "ui/Graphics.h"

namespace tarnwick::ui {

namespace {

[[noreturn]] void Refuse(const char* why) {
    std::string message = "Invalid picture: ";
    message += why;
    throw EInvalidGraphic(message);
}

// A cursor over the picture's bytes; every read checks that the bytes are there.
class ByteCursor {
public:
    ByteCursor(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return at_ == size_; }
    const uint8_t* Take(std::size_t count) {
        if (count > size_ - at_) Refuse("the data ends early");
        const uint8_t* here = data_ + at_;
        at_ += count;
        return here;
    }
    uint8_t Byte() { return *Take(1); }
    uint16_t U16() { return le::U16(Take(2)); }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A colour table follows when bit 7 of the flags is set: 2^(n+1) entries of 3 bytes.
void SkipColorTable(ByteCursor& in, uint8_t flags) {
    if (flags & 0x80) in.Take(3u << ((flags & 7) + 1));
}

void SkipSubBlocks(ByteCursor& in) {
    for (uint8_t length = in.Byte(); length != 0; length = in.Byte()) in.Take(length);
}

PictureShape ProbeGif(const uint8_t* data, std::size_t size) {
    ByteCursor in(data, size);
    in.Take(6);
    PictureShape shape;
    shape.Format = PictureFormat::Gif;
    shape.Width = in.U16();
    shape.Height = in.U16();
    const uint8_t flags = in.Byte();
    in.Take(2);
    if (shape.Width == 0 || shape.Height == 0) Refuse("the picture has no pixels");
    SkipColorTable(in, flags);
    // A file that ends between blocks after its last frame, without the trailer, is
    // complete enough to show; one that ends inside a block is not.
    while (!in.AtEnd()) {
        const uint8_t block = in.Byte();
        if (block == 0x3B) break;
        if (block == 0x21) {
            in.Byte();
            SkipSubBlocks(in);
        } else if (block == 0x2C) {
            in.Take(4);
            const uint16_t width = in.U16();
            const uint16_t height = in.U16();
            const uint8_t frameFlags = in.Byte();
            if (width == 0 || height == 0) Refuse("a frame has no pixels");
            SkipColorTable(in, frameFlags);
            in.Byte();  // the LZW code size
            SkipSubBlocks(in);
            if (++shape.Frames > kMaxPictureFrames) break;  // refused by the budget
            shape.FramePixels += uint64_t{width} * height;
        } else {
            Refuse("an unknown GIF block");
        }
    }
    if (shape.Frames == 0) Refuse("the GIF holds no frame");
    return shape;
}

PictureShape ProbeBmp(const uint8_t* data, std::size_t size) {
    ByteCursor in(data, size);
    in.Take(14);
    const uint32_t headerSize = le::U32(in.Take(4));
    PictureShape shape;
    shape.Format = PictureFormat::Bmp;
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0;
    if (headerSize == 12) {
        width = in.U16();
        height = in.U16();
        in.Take(2);
        bits = in.U16();
    } else if (headerSize >= 40 && headerSize <= 124) {
        width = le::I32(in.Take(4));
        height = le::I32(in.Take(4));
        if (height < 0) height = -height;
        in.Take(2);
        bits = in.U16();
        compression = le::U32(in.Take(4));
    } else {
        Refuse("an unknown bitmap header");
    }
    if (width <= 0 || height <= 0) Refuse("the picture has no pixels");
    // Rows that are not run-length encoded take a known room: a file that lacks some of
    // it is cut short, whichever decoder would read it.
    const bool runLengths = compression == 1 || compression == 2;
    const uint64_t pixelOffset = le::U32(data + 10);
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    if (!runLengths && bits > 0 && bits <= 32 && uint64_t(width) * uint64_t(height) <= kMaxPicturePixels &&
        pixelOffset + stride * uint64_t(height) > size)
        Refuse("the data ends early");
    shape.Width = static_cast<int>(std::min<int64_t>(width, INT32_MAX));
    shape.Height = static_cast<int>(std::min<int64_t>(height, INT32_MAX));
    shape.Frames = 1;
    shape.FramePixels = uint64_t(width) * uint64_t(height);
    return shape;
}

}  // namespace

PictureShape ProbePicture(const uint8_t* data, std::size_t size) {
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return ProbeGif(data, size);
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ProbeBmp(data, size);
    Refuse("neither a bitmap nor a GIF");
}

void CheckPictureBudget(const PictureShape& shape) {
    const uint64_t canvas = uint64_t(shape.Width) * uint64_t(shape.Height) * uint64_t(shape.Frames);
    if (shape.Frames <= kMaxPictureFrames && canvas <= kMaxPicturePixels && shape.FramePixels <= kMaxPicturePixels)
        return;
    // The limits are spelled out in the message text; the asserts keep the two together.
    static_assert(kMaxPicturePixels == 2097152 && kMaxPictureFrames == 1024);
    std::string message = "The picture is too large: ";
    message += std::to_string(shape.Width);
    message += " x ";
    message += std::to_string(shape.Height);
    message += " pixels in ";
    if (shape.Frames > kMaxPictureFrames) {
        message += "more than 1024 frames";
    } else {
        message += std::to_string(shape.Frames);
        message += shape.Frames == 1 ? " frame" : " frames";
    }
    message += "; at most 2097152 pixels in all are shown";
    throw EInvalidGraphic(message);
}

}  // namespace tarnwick::ui
