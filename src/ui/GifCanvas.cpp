#include "ui/GifCanvas.h"

#include <algorithm>

namespace tarnwick::ui {

GifCanvas::GifCanvas(int width, int height)
    : width_(width), height_(height), rgba_(static_cast<std::size_t>(width) * height * 4, 0) {}

void GifCanvas::Draw(const GifFrameRect& rect, int disposal, int delayMs,
                     const std::function<uint32_t(int, int)>& pixel, std::vector<TPicture::Frame>& frames) {
    // The frame's rectangle clipped to the canvas, in 64 bits: left + width may pass 65535.
    const int x0 = std::clamp(rect.Left, 0, width_), y0 = std::clamp(rect.Top, 0, height_);
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t{rect.Left} + rect.Width, width_));
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t{rect.Top} + rect.Height, height_));
    const auto offset = [this](int x, int y) { return (static_cast<std::size_t>(y) * width_ + x) * 4; };

    // "Restore previous" needs what lay under the rectangle before the frame was drawn.
    std::vector<uint8_t> under;
    if (disposal == static_cast<int>(GifDisposal::Previous))
        for (int y = y0; y < y1; ++y)
            under.insert(under.end(), rgba_.begin() + offset(x0, y), rgba_.begin() + offset(x1, y));

    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = pixel(x - rect.Left, y - rect.Top);
            if ((p >> 24) == 0) continue;
            uint8_t* out = rgba_.data() + offset(x, y);
            for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(p >> (8 * i));
        }
    frames.push_back({rgba_, delayMs});

    if (disposal == static_cast<int>(GifDisposal::Background)) {
        for (int y = y0; y < y1; ++y) std::fill(rgba_.begin() + offset(x0, y), rgba_.begin() + offset(x1, y), 0);
    } else if (disposal == static_cast<int>(GifDisposal::Previous)) {
        const std::size_t row = static_cast<std::size_t>(x1 - x0) * 4;
        for (int y = y0; y < y1; ++y)
            std::copy_n(under.begin() + static_cast<std::ptrdiff_t>(row * (y - y0)), row, rgba_.begin() + offset(x0, y));
    }
}

}  // namespace tarnwick::ui
