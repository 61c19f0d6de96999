/*
 * Turns an effect into painted bands: the effect chooses the axis, whether the two colours are
 * exchanged and whether the In/Out step pattern applies. Each of the 100 bands gets edges from
 * MulDiv and a colour from the ramp; the non-gradient effects give one start-colour band.
 */
#include "ui/Gradient.h"

#include <algorithm>

namespace tarnwick::ui {

namespace {

// Example: a 255, b 0, step 50 gives 255 - 127.5 = 127.5, truncated to 127.
int RampChannel(int a, int b, int step) { return static_cast<int>(a + (b - a) / 100.0 * step); }

// The ramp step that band i takes in the In and Out effects.
int InOutStep(int band) { return band < kGradientBands / 2 ? 2 * band + 1 : 2 * (kGradientBands - 1) - 2 * band; }

}  // namespace

TColor RampColor(TColor a, TColor b, int step) {
    return ColorOf(static_cast<uint8_t>(RampChannel(RedOf(a), RedOf(b), step)),
                   static_cast<uint8_t>(RampChannel(GreenOf(a), GreenOf(b), step)),
                   static_cast<uint8_t>(RampChannel(BlueOf(a), BlueOf(b), step)));
}

std::vector<GradientBand> GradientBands(TBackgroundEffect effect, TColor startColor, TColor endColor, int width, int height) {
    // Negative sizes count as 0, which still yields 100 bands, all empty.
    width = std::max(width, 0);
    height = std::max(height, 0);
    // System colours are resolved before their channels are split.
    const TColor start = ColorToRGB(startColor);
    const TColor end = ColorToRGB(endColor);
    bool horizontal = true;  // bands stacked from the top down
    bool exchanged = false;
    bool inOut = false;
    switch (effect) {
        case bdUp: break;
        case bdDown: exchanged = true; break;
        case bdLeft: horizontal = false; break;
        case bdRight: horizontal = false; exchanged = true; break;
        case bdHorzIn: inOut = true; break;
        case bdHorzOut: inOut = true; exchanged = true; break;
        case bdVertIn: horizontal = false; inOut = true; break;
        case bdVertOut: horizontal = false; inOut = true; exchanged = true; break;
        case bdFlat:
        case bdStretchImage:
        case bdTileImage:
        default:
            return {GradientBand{TRect{0, 0, width, height}, start}};
    }
    const TColor a = exchanged ? end : start;
    const TColor b = exchanged ? start : end;
    const int size = horizontal ? height : width;
    std::vector<GradientBand> bands;
    bands.reserve(kGradientBands);
    for (int i = 0; i < kGradientBands; ++i) {
        // Example: a height of 300 makes band 0 run from 0 to 3 and band 1 from 3 to 6.
        const int from = MulDiv(i, size, kGradientBands);
        const int to = MulDiv(i + 1, size, kGradientBands);
        const TRect bounds = horizontal ? TRect{0, from, width, to} : TRect{from, 0, to, height};
        // For In/Out effects band 0 takes step 1, band 49 step 99, band 50 step 98 and band 99
        // step 0.
        bands.push_back({bounds, RampColor(a, b, inOut ? InOutStep(i) : i)});
    }
    return bands;
}

}  // namespace tarnwick::ui
