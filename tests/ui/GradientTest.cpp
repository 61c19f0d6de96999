// The gradient panel's bands: bounds by MulDiv rounding and the truncated colour ramp.
#include <gtest/gtest.h>

#include "support/UiTestSupport.h"
#include "ui/Gradient.h"

namespace tarnwick::ui {
namespace {

TEST(GradientRamp, BoundsRoundToNearestAndCoverThePanel) {
    // 150 pixels: band edges at 1.5, 3, 4.5 ... round half away from zero.
    const auto bands = GradientBands(bdUp, clBlue, clBlack, 40, 150);
    ASSERT_EQ(bands.size(), 100u);
    EXPECT_EQ(bands[0].Bounds, (TRect{0, 0, 40, 2}));
    EXPECT_EQ(bands[1].Bounds, (TRect{0, 2, 40, 3}));
    EXPECT_EQ(bands[2].Bounds, (TRect{0, 3, 40, 5}));
    EXPECT_EQ(bands[99].Bounds, (TRect{0, 149, 40, 150}));  // round(148.5) .. 150
    for (std::size_t i = 1; i < bands.size(); ++i) EXPECT_EQ(bands[i].Bounds.Top, bands[i - 1].Bounds.Bottom) << i;

    // Vertical bands over the width; fewer pixels than bands leaves empty bands.
    const auto narrow = GradientBands(bdLeft, clBlue, clBlack, 30, 7);
    ASSERT_EQ(narrow.size(), 100u);
    EXPECT_EQ(narrow[0].Bounds, (TRect{0, 0, 0, 7}));   // 0 .. round(0.3)
    EXPECT_EQ(narrow[1].Bounds, (TRect{0, 0, 1, 7}));   // round(0.3) .. round(0.6)
    EXPECT_EQ(narrow[99].Bounds, (TRect{30, 0, 30, 7})); // round(29.7) .. 30
}

TEST(GradientRamp, ZeroAndNegativeSizesGiveEmptyBands) {
    for (const auto effect : {bdFlat, bdHorzIn, bdVertOut, bdTileImage}) {
        for (const auto& band : GradientBands(effect, clBlue, clBlack, 0, -5)) {
            EXPECT_EQ(band.Bounds.Width(), 0);
            EXPECT_EQ(band.Bounds.Height(), 0);
        }
    }
}

TEST(GradientRamp, StepsTruncateTowardZero) {
    const TColor a = ColorOf(200, 100, 0);
    const TColor b = ColorOf(0, 200, 50);
    EXPECT_EQ(RampColor(a, b, 0), a);
    EXPECT_EQ(RampColor(a, b, 1), ColorOf(198, 101, 0));   // blue 0.5 -> 0
    EXPECT_EQ(RampColor(a, b, 99), ColorOf(2, 199, 49));   // blue 49.5 -> 49
    EXPECT_EQ(RampColor(clBlue, clBlack, 1), ColorOf(0, 0, 252));  // 255 - 2.55
    EXPECT_EQ(RampColor(clBlack, clBlue, 99), ColorOf(0, 0, 252)); // 252.45
}

// Blue to black: the blue channel of bands 0, 49, 50 and 99 of each effect.
struct EffectCase {
    TBackgroundEffect Effect;
    bool Vertical;  // bands side by side (left to right)
    int First, Before, Middle, Last;
};

TEST(GradientRamp, FirstMiddleAndLastBandOfEachEffect) {
    const EffectCase cases[] = {
        // steps 1, 99, 98, 0 of blue -> black
        {bdHorzIn, false, 252, 2, 5, 255},
        {bdVertIn, true, 252, 2, 5, 255},
        // steps 1, 99, 98, 0 of black -> blue
        {bdHorzOut, false, 2, 252, 249, 0},
        {bdVertOut, true, 2, 252, 249, 0},
        // steps 0, 49, 50, 99 of blue -> black
        {bdUp, false, 255, 130, 127, 2},
        {bdLeft, true, 255, 130, 127, 2},
        // steps 0, 49, 50, 99 of black -> blue
        {bdDown, false, 0, 124, 127, 252},
        {bdRight, true, 0, 124, 127, 252},
    };
    for (const auto& c : cases) {
        const auto bands = GradientBands(c.Effect, clBlue, clBlack, 200, 400);
        ASSERT_EQ(bands.size(), 100u) << c.Effect;
        EXPECT_EQ(BlueOf(bands[0].Color), c.First) << c.Effect;
        EXPECT_EQ(BlueOf(bands[49].Color), c.Before) << c.Effect;
        EXPECT_EQ(BlueOf(bands[50].Color), c.Middle) << c.Effect;
        EXPECT_EQ(BlueOf(bands[99].Color), c.Last) << c.Effect;
        EXPECT_EQ(RedOf(bands[50].Color) | GreenOf(bands[50].Color), 0) << c.Effect;
        const TRect middle = bands[50].Bounds;
        if (c.Vertical) EXPECT_EQ(middle, (TRect{100, 0, 102, 400})) << c.Effect;
        else EXPECT_EQ(middle, (TRect{0, 200, 200, 204})) << c.Effect;
    }
}

TEST(GradientRamp, FlatAndBitmapEffectsAreOneBandOfTheStartColour) {
    for (const auto effect : {bdFlat, bdStretchImage, bdTileImage}) {
        const auto bands = GradientBands(effect, clNavy, clWhite, 320, 200);
        ASSERT_EQ(bands.size(), 1u);
        EXPECT_EQ(bands[0].Bounds, (TRect{0, 0, 320, 200}));
        EXPECT_EQ(bands[0].Color, clNavy);
    }
}

TEST(GradientRamp, SystemColoursAreResolved) {
    const auto bands = GradientBands(bdFlat, clBtnFace, clBlack, 10, 10);
    EXPECT_EQ(bands[0].Color, ColorOf(0xC0, 0xC0, 0xC0));
}

}  // namespace
}  // namespace tarnwick::ui
