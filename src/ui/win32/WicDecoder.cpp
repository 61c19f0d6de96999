// Pictures on Windows: decoded by the Windows Imaging Component, the system's own decoder,
// so that setup.exe carries none of its own. The decoder is chosen by the format the probe
// found (a GIF named .bmp is read as the GIF it is). Every COM object is released by its
// owner below; the pixels are copied into our frames, and nothing of WIC's is freed here.
#include "platform/win32/WinApi.h"

#include <wincodec.h>

#include <memory>
#include <string>

#include "ui/GifCanvas.h"
#include "ui/PictureDecoder.h"

namespace tarnwick::ui {

namespace {

using platform::win32::ComPtr;
using platform::win32::ComScope;

// Every failing call gives the one message, with the system's error code.
void Check(HRESULT result) {
    if (SUCCEEDED(result)) return;
    std::string message = "Invalid picture: the system's decoder refused it (0x";
    for (int shift = 28; shift >= 0; shift -= 4) message += "0123456789ABCDEF"[(static_cast<unsigned long>(result) >> shift) & 0xF];
    message += ')';
    throw EInvalidGraphic(message);
}

// A number of the frame's metadata, whatever unsigned width the decoder stored it in;
// fallback when it is absent.
unsigned Metadata(IWICMetadataQueryReader* reader, const wchar_t* name, unsigned fallback) {
    if (!reader) return fallback;
    PROPVARIANT value;
    PropVariantInit(&value);
    unsigned result = fallback;
    if (SUCCEEDED(reader->GetMetadataByName(name, &value))) {
        if (value.vt == VT_UI1) result = value.bVal;
        if (value.vt == VT_UI2) result = value.uiVal;
        if (value.vt == VT_UI4) result = value.ulVal;
    }
    PropVariantClear(&value);
    return result;
}

// One frame as 32-bit BGRA pixels, rows from the top.
std::vector<uint8_t> FramePixels(IWICBitmapFrameDecode* frame, UINT width, UINT height) {
    IWICBitmapSource* rawConverted = nullptr;
    Check(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame, &rawConverted));
    ComPtr<IWICBitmapSource> converted(rawConverted);
    std::vector<uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    Check(converted->CopyPixels(nullptr, width * 4, static_cast<UINT>(bgra.size()), bgra.data()));
    return bgra;
}

}  // namespace

std::vector<TPicture::Frame> DecodePictureFrames(const uint8_t* data, std::size_t size, const PictureShape& shape) {
    ComScope com;
    IWICImagingFactory* rawFactory = nullptr;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           reinterpret_cast<void**>(&rawFactory)));
    ComPtr<IWICImagingFactory> factory(rawFactory);

    IWICStream* rawStream = nullptr;
    Check(factory->CreateStream(&rawStream));
    ComPtr<IWICStream> stream(rawStream);
    // WIC only reads the memory it is given.
    Check(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size)));

    const bool gif = shape.Format == PictureFormat::Gif;
    IWICBitmapDecoder* rawDecoder = nullptr;
    Check(factory->CreateDecoder(gif ? GUID_ContainerFormatGif : GUID_ContainerFormatBmp, nullptr, &rawDecoder));
    ComPtr<IWICBitmapDecoder> decoder(rawDecoder);
    Check(decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand));

    UINT count = 0;
    Check(decoder->GetFrameCount(&count));
    if (count != static_cast<UINT>(shape.Frames))
        throw EInvalidGraphic("Invalid picture: the decoder sees another picture than its header");

    std::vector<TPicture::Frame> frames;
    GifCanvas canvas(gif ? shape.Width : 1, gif ? shape.Height : 1);
    for (UINT i = 0; i < count; ++i) {
        IWICBitmapFrameDecode* rawFrame = nullptr;
        Check(decoder->GetFrame(i, &rawFrame));
        ComPtr<IWICBitmapFrameDecode> frame(rawFrame);
        UINT width = 0, height = 0;
        Check(frame->GetSize(&width, &height));
        if (!gif) {
            if (width != static_cast<UINT>(shape.Width) || height != static_cast<UINT>(shape.Height))
                throw EInvalidGraphic("Invalid picture: the decoder sees another size than the header");
            auto pixels = FramePixels(frame.get(), width, height);
            for (std::size_t p = 0; p < pixels.size(); p += 4) {
                std::swap(pixels[p], pixels[p + 2]);
                pixels[p + 3] = 0xFF;  // bitmaps are opaque; their transparency is the bottom-left rule
            }
            frames.push_back({std::move(pixels), 0});
            continue;
        }
        // The probe bounded every frame's own rectangle; the decoder must agree with it.
        if (uint64_t{width} * height > shape.FramePixels)
            throw EInvalidGraphic("Invalid picture: the decoder sees another size than the header");
        IWICMetadataQueryReader* rawReader = nullptr;
        ComPtr<IWICMetadataQueryReader> reader(SUCCEEDED(frame->GetMetadataQueryReader(&rawReader)) ? rawReader : nullptr);
        GifFrameRect rect;
        rect.Left = static_cast<int>(Metadata(reader.get(), L"/imgdesc/Left", 0));
        rect.Top = static_cast<int>(Metadata(reader.get(), L"/imgdesc/Top", 0));
        rect.Width = static_cast<int>(width);
        rect.Height = static_cast<int>(height);
        const int disposal = static_cast<int>(Metadata(reader.get(), L"/grctlext/Disposal", 0));
        const int delayMs = static_cast<int>(Metadata(reader.get(), L"/grctlext/Delay", 0)) * 10;
        const auto bgra = FramePixels(frame.get(), width, height);
        const auto pixel = [&](int x, int y) -> uint32_t {
            const uint8_t* p = bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            if (p[3] == 0) return 0;
            return 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        };
        canvas.Draw(rect, disposal, delayMs, pixel, frames);
    }
    return frames;
}

}  // namespace tarnwick::ui
