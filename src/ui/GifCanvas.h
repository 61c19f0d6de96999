// The frames of an animated GIF as a player shows them. A GIF frame covers only a
// rectangle of its canvas, draws over what the frames before it left (its transparent
// pixels let them through), and says what becomes of its rectangle once its time is up
// (its disposal). Both picture decoders hand their frames to this canvas, so that the
// platform's decoder on Windows and giflib on Linux give the same pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/Graphics.h"

namespace tarnwick::ui {

// Disposal methods of the graphic control extension (bits 2-4 of its flags).
enum class GifDisposal { Keep = 1, Background = 2, Previous = 3 };

struct GifFrameRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

class GifCanvas {
public:
    // The canvas starts transparent.
    GifCanvas(int width, int height);

    // Draws one frame: pixel(x, y) gives the frame's own pixel at (x, y) inside its
    // rectangle as 0xAABBGGRR (alpha 0: transparent). The part of the rectangle outside the
    // canvas is not drawn. Appends the canvas as shown to frames, then applies the disposal.
    // Disposal values other than 2 and 3 keep the frame.
    template <class Pixel>
    void Draw(const GifFrameRect& rect, int disposal, int delayMs, const Pixel& pixel,
              std::vector<TPicture::Frame>& frames) {
        const Clip clip = Begin(rect, disposal);
        for (int y = clip.Y0; y < clip.Y1; ++y)
            for (int x = clip.X0; x < clip.X1; ++x) {
                const uint32_t p = pixel(x - rect.Left, y - rect.Top);
                if ((p >> 24) == 0) continue;
                uint8_t* out = rgba_.data() + Offset(x, y);
                for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(p >> (8 * i));
            }
        End(clip, disposal, delayMs, frames);
    }

private:
    // The frame's rectangle clipped to the canvas.
    struct Clip {
        int X0, Y0, X1, Y1;
    };
    std::size_t Offset(int x, int y) const { return (static_cast<std::size_t>(y) * width_ + x) * 4; }
    // Clips the rectangle and keeps what lies under it when the disposal restores it.
    Clip Begin(const GifFrameRect& rect, int disposal);
    // Appends the canvas as shown, then applies the disposal.
    void End(const Clip& clip, int disposal, int delayMs, std::vector<TPicture::Frame>& frames);

    int width_;
    int height_;
    std::vector<uint8_t> rgba_;
    std::vector<uint8_t> under_;
};

}  // namespace tarnwick::ui
