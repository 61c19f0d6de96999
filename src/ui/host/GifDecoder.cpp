// Pictures on Linux: GIFs through giflib (Debian's libgif), bitmaps through BmpReader.
// giflib owns what it allocates (the frames' rasters, colour maps and extension blocks);
// DGifCloseFile gives it all back, and nothing else here frees any of it.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "ui/GifCanvas.h"
#include "ui/PictureDecoder.h"
#include "ui/host/BmpReader.h"

namespace tarnwick::ui {

namespace {

struct MemoryInput {
    const uint8_t* Data;
    std::size_t Size;
    std::size_t At;
};

int ReadMemory(GifFileType* gif, GifByteType* into, int wanted) {
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(wanted, 0)), in->Size - in->At);
    std::memcpy(into, in->Data + in->At, count);
    in->At += count;
    return static_cast<int>(count);
}

struct CloseGif {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

[[noreturn]] void Refuse(int error) {
    const char* text = GifErrorString(error);
    throw EInvalidGraphic(std::string("Invalid picture: ") + (text ? text : "the GIF decoder failed"));
}

std::vector<TPicture::Frame> DecodeGif(const uint8_t* data, std::size_t size, const PictureShape& shape) {
    MemoryInput input{data, size, 0};
    int error = 0;
    std::unique_ptr<GifFileType, CloseGif> gif(DGifOpen(&input, ReadMemory, &error));
    if (!gif) Refuse(error);
    if (DGifSlurp(gif.get()) != GIF_OK) Refuse(gif->Error);
    // giflib reads the blocks the probe counted; anything else means the two disagree.
    if (gif->SWidth != shape.Width || gif->SHeight != shape.Height || gif->ImageCount != shape.Frames)
        throw EInvalidGraphic("Invalid picture: the GIF decoder sees another picture than its header");

    std::vector<TPicture::Frame> frames;
    GifCanvas canvas(shape.Width, shape.Height);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& desc = image.ImageDesc;
        GraphicsControlBlock control{};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        if (DGifSavedExtensionToGCB(gif.get(), i, &control) != GIF_OK) control.TransparentColor = NO_TRANSPARENT_COLOR;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!image.RasterBits) throw EInvalidGraphic("Invalid picture: a GIF frame has no pixels");
        const auto pixel = [&](int x, int y) -> uint32_t {
            const int index = image.RasterBits[static_cast<std::size_t>(y) * desc.Width + x];
            // An index that the colour table does not hold shows nothing, like the transparent one.
            if (index == control.TransparentColor || !map || index >= map->ColorCount) return 0;
            const GifColorType& c = map->Colors[index];
            return 0xFF000000u | uint32_t(c.Blue) << 16 | uint32_t(c.Green) << 8 | c.Red;
        };
        canvas.Draw({desc.Left, desc.Top, desc.Width, desc.Height}, control.DisposalMode, control.DelayTime * 10, pixel,
                    frames);
    }
    return frames;
}

}  // namespace

std::vector<TPicture::Frame> DecodePictureFrames(const uint8_t* data, std::size_t size, const PictureShape& shape) {
    if (shape.Format == PictureFormat::Gif) return DecodeGif(data, size, shape);
    std::vector<TPicture::Frame> frames;
    frames.push_back({ReadBmpPixels(data, size, shape), 0});
    return frames;
}

}  // namespace tarnwick::ui
