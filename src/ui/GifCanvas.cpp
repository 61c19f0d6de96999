#include "ui/GifCanvas.h"

#include <algorithm>

namespace tarnwick::ui {

GifCanvas::GifCanvas(int width, int height)
    : width_(width), height_(height), rgba_(static_cast<std::size_t>(width) * height * 4, 0) {}

GifCanvas::Clip GifCanvas::Begin(const GifFrameRect& rect, int disposal) {
    // In 64 bits: left + width may pass 65535. Left and top are never negative (16-bit
    // fields), so the clipped rectangle is never turned inside out.
    Clip clip;
    clip.X0 = std::clamp(rect.Left, 0, width_);
    clip.Y0 = std::clamp(rect.Top, 0, height_);
    clip.X1 = static_cast<int>(std::clamp<int64_t>(int64_t{rect.Left} + rect.Width, clip.X0, width_));
    clip.Y1 = static_cast<int>(std::clamp<int64_t>(int64_t{rect.Top} + rect.Height, clip.Y0, height_));
    // "Restore previous" needs what lay under the rectangle before the frame was drawn.
    under_.clear();
    if (disposal == static_cast<int>(GifDisposal::Previous))
        for (int y = clip.Y0; y < clip.Y1; ++y)
            under_.insert(under_.end(), rgba_.begin() + Offset(clip.X0, y), rgba_.begin() + Offset(clip.X1, y));
    return clip;
}

void GifCanvas::End(const Clip& clip, int disposal, int delayMs, std::vector<TPicture::Frame>& frames) {
    frames.push_back({rgba_, delayMs});
    if (disposal == static_cast<int>(GifDisposal::Background)) {
        for (int y = clip.Y0; y < clip.Y1; ++y)
            std::fill(rgba_.begin() + Offset(clip.X0, y), rgba_.begin() + Offset(clip.X1, y), 0);
    } else if (disposal == static_cast<int>(GifDisposal::Previous)) {
        const std::size_t row = static_cast<std::size_t>(clip.X1 - clip.X0) * 4;
        for (int y = clip.Y0; y < clip.Y1; ++y)
            std::copy_n(under_.begin() + static_cast<std::ptrdiff_t>(row * (y - clip.Y0)), row,
                        rgba_.begin() + Offset(clip.X0, y));
    }
}

}  // namespace tarnwick::ui
