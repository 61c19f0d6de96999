// The decoder of the platform: on Windows the Windows Imaging Component (ui/win32), on
// Linux giflib and our own bitmap reader (ui/host). TPicture::Decode calls it only for a
// picture whose shape (ui/PictureShape.h) fits the budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/Graphics.h"
#include "ui/PictureShape.h"

namespace tarnwick::ui {

// The frames of the picture, each shape.Width x shape.Height RGBA pixels, rows from the
// top. Throws EInvalidGraphic when the decoder refuses the data or sees another size than
// the probe did.
std::vector<TPicture::Frame> DecodePictureFrames(const uint8_t* data, std::size_t size, const PictureShape& shape);

}  // namespace tarnwick::ui
