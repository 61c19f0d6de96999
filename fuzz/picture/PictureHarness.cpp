/*
 * Writes the fuzz bytes to logo.gif, loads them with TPicture::LoadFromFile and records the frame
 * count or the Exception message, then deletes the file. A decoded picture with no area, too many
 * frames or pixels, or a frame buffer of the wrong size calls std::abort.
 */
#include "PictureHarness.h"

#include <cstdlib>

#include "platform/Platform.h"
#include "ui/Graphics.h"
#include "ui/PictureShape.h"

namespace tarnwick::fuzz {

PictureRunResult RunPictureInput(const uint8_t* data, size_t size, const std::string& folder) {
    PictureRunResult result;
    const std::string path = folder + "logo.gif";
    {
        auto file = platform::Files().Open(path, platform::OpenMode::Create);
        if (!file) std::abort();
        if (size > 0 && file->Write(data, static_cast<int32_t>(size)) != static_cast<int32_t>(size)) std::abort();
    }
    try {
        const auto picture = ui::TPicture::LoadFromFile(path);
        result.decoded = true;
        result.frames = static_cast<int>(picture->Frames().size());
        // Widened to 64 bits first: 30000 by 30000 by 4 is 3,600,000,000, past the int32 range.
        const auto frameBytes = static_cast<uint64_t>(picture->Width()) * picture->Height() * 4;
        if (picture->Width() <= 0 || picture->Height() <= 0 || result.frames <= 0 ||
            result.frames > ui::kMaxPictureFrames || frameBytes / 4 * result.frames > ui::kMaxPicturePixels)
            std::abort();
        for (const auto& frame : picture->Frames())
            if (frame.Rgba.size() != frameBytes) std::abort();
        // The transparent rule reads the bottom-left pixel.
        (void)picture->TransparentColor();
    } catch (const Exception& error) {
        result.failure = error.what();
    }
    platform::Files().DeleteFile(path);
    return result;
}

}  // namespace tarnwick::fuzz
