// The frames of an animated GIF as a player shows them. A GIF frame covers only a
// rectangle of its canvas, draws over what the frames before it left (its transparent
// pixels let them through), and says what becomes of its rectangle once its time is up
// (its disposal). Both picture decoders hand their frames to this canvas, so that the
// platform's decoder on Windows and giflib on Linux give the same pictures.
#pragma once

#include <cstdint>
#include <functional>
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
    void Draw(const GifFrameRect& rect, int disposal, int delayMs, const std::function<uint32_t(int, int)>& pixel,
              std::vector<TPicture::Frame>& frames);

private:
    int width_;
    int height_;
    std::vector<uint8_t> rgba_;
};

}  // namespace tarnwick::ui
