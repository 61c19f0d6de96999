// Our bitmap reader for Linux, where no platform decoder exists (on Windows the Windows
// Imaging Component reads bitmaps). It reads what bitmap files carry in practice: 1, 4 and
// 8 bits a pixel with a palette (also run-length encoded, RLE8 and RLE4), 16 and 32 bits
// with or without bit-field masks, and 24 bits; rows bottom up or, with a negative height,
// top down. The layout of the headers is drawn in ui/PictureShape.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/PictureShape.h"

namespace tarnwick::ui {

// The pixels as RGBA (alpha 255), rows from the top: shape.Width x shape.Height x 4 bytes.
// Throws EInvalidGraphic for what it cannot read, naming it.
std::vector<uint8_t> ReadBmpPixels(const uint8_t* data, std::size_t size, const PictureShape& shape);

}  // namespace tarnwick::ui
