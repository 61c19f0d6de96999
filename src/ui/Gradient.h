// The gradient panel's background: which bands of which colour cover the panel for each
// effect. A pure function, so both backends paint from it and tests check it directly.
//
// A gradient effect divides the panel into 100 bands along one axis. Band i (0..99) runs
// from MulDiv(i, size, 100) to MulDiv((i + 1), size, 100) (rounded to the nearest pixel;
// zero-width bands are kept, so there are always 100). Its colour is step s of the ramp from
// colour A to colour B: each of red, green and blue is A + (B - A) / 100 * s computed in
// double precision and truncated toward zero.
//
//   effect       axis        A      B      band i takes step
//   bdUp         horizontal  start  end    i                (top start .. bottom end)
//   bdDown       horizontal  end    start  i                (colours exchanged)
//   bdLeft       vertical    start  end    i                (left start .. right end)
//   bdRight      vertical    end    start  i                (colours exchanged)
//   bdHorzIn     horizontal  start  end    2i+1 for i < 50, 198-2i for i >= 50
//   bdHorzOut    horizontal  end    start  as bdHorzIn
//   bdVertIn     vertical    start  end    as bdHorzIn
//   bdVertOut    vertical    end    start  as bdHorzIn
//
// So bdHorzIn's upper half takes steps 1, 3, ... 99 from the top down and its lower half
// 98, 96, ... 0: top and bottom edge near the start colour, the middle near the end colour.
// bdFlat is one band over the whole panel in the start colour; bdStretchImage and
// bdTileImage give the same single band, which is what shows when there is no bitmap.
#pragma once

#include <vector>

#include "ui/Graphics.h"

namespace tarnwick::ui {

enum TBackgroundEffect {
    bdFlat,
    bdHorzIn,
    bdHorzOut,
    bdVertIn,
    bdVertOut,
    bdLeft,
    bdRight,
    bdUp,
    bdDown,
    bdStretchImage,
    bdTileImage,
};

inline constexpr int kGradientBands = 100;

struct GradientBand {
    TRect Bounds;
    TColor Color = clBlack;
    friend bool operator==(const GradientBand&, const GradientBand&) = default;
};

// Step s (0..99) of the ramp from a to b, both plain colours (resolve system colours first).
TColor RampColor(TColor a, TColor b, int step);

// The bands of an effect over a client rectangle of the given size, in painting order.
// System colours are resolved with ColorToRGB. A zero or negative size gives empty bands.
std::vector<GradientBand> GradientBands(TBackgroundEffect effect, TColor startColor, TColor endColor, int width, int height);

}  // namespace tarnwick::ui
