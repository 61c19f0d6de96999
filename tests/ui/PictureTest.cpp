// Pictures read through the platform file service: BMP and animated GIF, the transparent
// colour, and the errors of missing and corrupt files.
#include <gtest/gtest.h>

#include <map>

#include "support/PictureFiles.h"
#include "support/UiTestSupport.h"
#include "support/TestSupport.h"
#include "ui/AnimatedImage.h"
#include "ui/GradientPanel.h"
#include "ui/Image.h"

namespace tarnwick::ui {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A 24-bit BMP, 2 x 2: top row red, blue; bottom row magenta, green (rows stored bottom up).
std::vector<uint8_t> SmallBmp() {
    std::vector<uint8_t> bmp{'B', 'M'};
    Put32(bmp, 70);
    Put32(bmp, 0);
    Put32(bmp, 54);
    Put32(bmp, 40);
    Put32(bmp, 2);
    Put32(bmp, 2);
    Put16(bmp, 1);
    Put16(bmp, 24);
    for (int i = 0; i < 6; ++i) Put32(bmp, 0);
    const uint8_t rows[] = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0,   // magenta, green
                            0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0};  // red, blue
    bmp.insert(bmp.end(), std::begin(rows), std::end(rows));
    return bmp;
}

// A 1 x 1 GIF of two frames (white for 50 ms, black for 10 ms) in a two-colour palette.
std::vector<uint8_t> TwoFrameGif() {
    return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
            0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00,
            0x21, 0xF9, 4, 0x00, 5, 0, 0, 0,                 // delay 5/100 s
            0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0,  // pixel 0
            0x21, 0xF9, 4, 0x00, 1, 0, 0, 0,                 // delay 1/100 s
            0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0,  // pixel 1
            0x3B};
}

class PictureTest : public test::HeadlessTest {
protected:
    tarnwick::test::VirtualWindows windows;
};

TEST_F(PictureTest, BitmapsDecodeWithTheBottomLeftPixelAsTransparentColour) {
    windows.WriteFileBytes(windows.Scratch() + "Logo.bmp", SmallBmp());
    const auto picture = TPicture::LoadFromFile(windows.Scratch() + "Logo.bmp");
    ASSERT_EQ(picture->Width(), 2);
    ASSERT_EQ(picture->Height(), 2);
    EXPECT_EQ(picture->PixelColor(0, 0), clRed);
    EXPECT_EQ(picture->PixelColor(1, 0), clBlue);
    EXPECT_EQ(picture->PixelColor(0, 1), clFuchsia);
    EXPECT_EQ(picture->PixelColor(1, 1), clLime);
    EXPECT_EQ(picture->TransparentColor(), clFuchsia);
    EXPECT_EQ(picture->PixelColor(2, 0), clNone);

    TForm form;
    auto* image = form.Create<TImage>();
    image->SetBounds(5, 5, 1000, 1000);
    image->SetAutoSize(true);
    image->SetTransparent(true);
    image->LoadFromFile(windows.Scratch() + "LOGO.BMP");  // names ignore letter case
    EXPECT_EQ(image->BoundsRect(), (TRect{5, 5, 7, 7}));
}

TEST_F(PictureTest, GifFramesPlayOnTheVirtualClock) {
    windows.WriteFileBytes(windows.Scratch() + "logo.gif", TwoFrameGif());
    TForm form;
    auto* player = form.Create<TAnimatedImage>();
    player->SetAutoSize(true);
    player->LoadFromFile(windows.Scratch() + "logo.gif");
    const auto& picture = *player->Picture();
    ASSERT_EQ(picture.Frames().size(), 2u);
    EXPECT_EQ(player->Width(), 1);
    EXPECT_EQ(picture.Frames()[0].DelayMs, 50);
    EXPECT_EQ(picture.PixelColor(0, 0, 0), clWhite);
    EXPECT_EQ(picture.PixelColor(0, 0, 1), clBlack);
    EXPECT_EQ(TAnimatedImage::FrameDelay(picture, 1), 100);  // 10 ms plays as 100 ms

    backend.Advance(500);
    EXPECT_EQ(player->FrameIndex(), 0);  // not animating yet
    player->SetAnimate(true);
    backend.Advance(50);
    EXPECT_EQ(player->FrameIndex(), 1);
    backend.Advance(99);
    EXPECT_EQ(player->FrameIndex(), 1);
    backend.Advance(1);
    EXPECT_EQ(player->FrameIndex(), 0);
    player->SetAnimate(false);
    backend.Advance(1000);
    EXPECT_EQ(player->FrameIndex(), 0);
}

TEST_F(PictureTest, MissingAndCorruptFilesRaiseAndKeepThePicture) {
    TForm form;
    auto* image = form.Create<TImage>();
    auto* banner = form.Create<TGradientPanel>();
    auto* player = form.Create<TAnimatedImage>();
    windows.WriteFileBytes(windows.Scratch() + "good.bmp", SmallBmp());
    image->LoadFromFile(windows.Scratch() + "good.bmp");
    const auto kept = image->Picture();

    EXPECT_THROW(image->LoadFromFile(windows.Scratch() + "missing.bmp"), EFOpenError);
    EXPECT_THROW(banner->LoadBitmap(windows.Scratch() + "missing.bmp"), EFOpenError);
    EXPECT_THROW(player->LoadFromFile(windows.Scratch() + "missing.gif"), EFOpenError);

    auto truncated = SmallBmp();
    truncated.resize(40);
    auto badGif = TwoFrameGif();
    badGif.resize(20);
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> corrupt = {
        {"empty.bmp", {}},
        {"text.bmp", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated.bmp", truncated},
        {"truncated.gif", badGif},
    };
    for (const auto& [name, bytes] : corrupt) {
        windows.WriteFileBytes(windows.Scratch() + name, bytes);
        EXPECT_THROW(image->LoadFromFile(windows.Scratch() + name), EInvalidGraphic) << name;
        EXPECT_THROW(player->LoadFromFile(windows.Scratch() + name), EInvalidGraphic) << name;
    }
    EXPECT_EQ(image->Picture(), kept);
    EXPECT_EQ(banner->Bitmap(), nullptr);
}

// Pictures are bitmaps and GIFs only: a well-formed picture of another format (a 1 x 1 PNG)
// is refused like a corrupt one, whatever its file is called.
TEST_F(PictureTest, OtherFormatsAreInvalidPictures) {
    const std::vector<uint8_t> png = {
        0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1,
        8, 6, 0, 0, 0, 0x1F, 0x15, 0xC4, 0x89, 0, 0, 0, 0x0A, 'I', 'D', 'A', 'T', 0x78, 0x9C, 0x63, 0, 1, 0, 0,
        5, 0, 1, 0x0D, 0x0A, 0x2D, 0xB4, 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    TForm form;
    auto* image = form.Create<TImage>();
    for (const char* name : {"logo.png", "logo.bmp"}) {
        windows.WriteFileBytes(windows.Scratch() + name, png);
        EXPECT_THROW(image->LoadFromFile(windows.Scratch() + name), EInvalidGraphic) << name;
    }
    EXPECT_EQ(image->Picture(), nullptr);
}

// The platform's decoder (WIC on Windows, our reader on Linux) gives every kind of bitmap
// pixel for pixel; 16-bit pixels keep 5 bits of each colour.
TEST_F(PictureTest, BitmapsOfEveryKindDecodeAlike) {
    using namespace tarnwick::test::pictures;
    const BmpKind kinds[] = {BmpKind::Bits1, BmpKind::Bits4, BmpKind::Bits8, BmpKind::Rle8,
                             BmpKind::Bits16, BmpKind::Bits24, BmpKind::Bits32TopDown};
    for (const BmpKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        const auto picture = TPicture::Decode(BmpOf(9, 3, kind));
        ASSERT_EQ(picture->Width(), 9);
        ASSERT_EQ(picture->Height(), 3);
        const int colours = kind == BmpKind::Bits1 ? 2 : 16;
        const int tolerance = kind == BmpKind::Bits16 ? 8 : 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 9; ++x) {
                const uint32_t rgb = Palette16()[static_cast<std::size_t>(PatternIndex(x, y, colours))];
                const TColor got = picture->PixelColor(x, y);
                EXPECT_NEAR(RedOf(got), rgb >> 16, tolerance) << x << "," << y;
                EXPECT_NEAR(GreenOf(got), (rgb >> 8) & 0xFF, tolerance) << x << "," << y;
                EXPECT_NEAR(BlueOf(got), rgb & 0xFF, tolerance) << x << "," << y;
            }
    }
}

// Each frame is the canvas as a player shows it: frames cover their rectangle only (a part
// outside the canvas is cut off), transparent pixels let the frames before show, and the
// disposal of a frame decides what the next one draws over.
TEST_F(PictureTest, GifFramesFollowTheirRectanglesAndDisposal) {
    using namespace tarnwick::test::pictures;
    GifFrame green = SolidFrame(1, 0, 2, 2, 4, /*background*/ 2, 5);
    green.Transparent = 4;
    green.Indices[0] = 3;
    const auto picture = TPicture::Decode(GifOf(4, 2, {SolidFrame(0, 0, 4, 2, 1, /*keep*/ 1, 10),
                                                       SolidFrame(1, 1, 2, 1, 0, /*previous*/ 3, 10), green,
                                                       SolidFrame(3, 1, 5, 5, 6)}));
    ASSERT_EQ(picture->Frames().size(), 4u);
    // W white, B black, G green, C cyan, . transparent; rows top first.
    const char* expected[4] = {"WWWW" "WWWW", "WWWW" "WBBW", "WGWW" "WWWW", "W..W" "W..C"};
    const std::map<char, TColor> colours = {{'W', clWhite}, {'B', clBlack}, {'G', clLime}, {'C', clAqua}};
    for (std::size_t f = 0; f < 4; ++f)
        for (int i = 0; i < 8; ++i) {
            const int x = i % 4, y = i / 4;
            const uint8_t alpha = picture->Frames()[f].Rgba[static_cast<std::size_t>(i) * 4 + 3];
            if (expected[f][i] == '.') {
                EXPECT_EQ(alpha, 0) << "frame " << f << " at " << x << "," << y;
            } else {
                EXPECT_EQ(alpha, 255) << "frame " << f << " at " << x << "," << y;
                EXPECT_EQ(picture->PixelColor(x, y, f), colours.at(expected[f][i])) << "frame " << f << " at " << x << "," << y;
            }
        }
    EXPECT_EQ(picture->Frames()[0].DelayMs, 100);
    EXPECT_EQ(picture->Frames()[2].DelayMs, 50);
}

// Damaged and hostile pictures are refused before any pixel memory is taken, with a reason
// the install log can give; none crashes or takes the process's memory.
TEST_F(PictureTest, HostilePicturesAreRefusedWithTheirReason) {
    using namespace tarnwick::test::pictures;
    auto truncatedGif = GifOf(4, 2, {SolidFrame(0, 0, 4, 2, 1), SolidFrame(0, 0, 4, 2, 2)});
    truncatedGif.resize(truncatedGif.size() - 12);
    auto shortBmp = BmpOf(40, 40, BmpKind::Bits24);
    shortBmp.resize(shortBmp.size() / 2);
    auto hugeBmp = BmpOf(1, 1, BmpKind::Bits24);
    hugeBmp[18] = 0xA0, hugeBmp[19] = 0x0F;              // 4000 pixels wide
    hugeBmp[22] = 0xA0, hugeBmp[23] = 0x0F;              // and high
    auto lowestBmp = BmpOf(1, 1, BmpKind::Bits24);
    lowestBmp[22] = 0, lowestBmp[23] = 0, lowestBmp[24] = 0, lowestBmp[25] = 0x80;  // height -2^31
    struct Case {
        const char* Label;
        std::vector<uint8_t> Bytes;
        const char* Reason;
    };
    const Case cases[] = {
        {"8000 x 8000, 12 frames", GifOf(8000, 8000, std::vector<GifFrame>(12, EmptyFrame(8000, 8000))), "too large"},
        {"3000 x 3000, 3 frames, restore previous", GifOf(3000, 3000, std::vector<GifFrame>(3, EmptyFrame(3000, 3000, 3))),
         "too large"},
        {"small canvas, huge frame", GifOf(2, 2, {EmptyFrame(8000, 8000)}), "too large"},
        {"1100 frames", GifOf(1, 1, std::vector<GifFrame>(1100, SolidFrame(0, 0, 1, 1, 1))), "more than 1024 frames"},
        {"GIF cut short", truncatedGif, "ends early"},
        {"GIF without a frame", GifOf(4, 2, {}), "no frame"},
        {"GIF canvas of 0 pixels", GifOf(0, 5, {SolidFrame(0, 0, 1, 1, 1)}), "no pixels"},
        {"bitmap cut short", shortBmp, "ends early"},
        {"bitmap of 4000 x 4000", hugeBmp, "too large"},
        {"bitmap 2^31 rows high", lowestBmp, "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        windows.WriteFileBytes(windows.Scratch() + "logo.bmp", c.Bytes);
        try {
            TPicture::LoadFromFile(windows.Scratch() + "logo.bmp");
            ADD_FAILURE() << "decoded";
        } catch (const EInvalidGraphic& error) {
            EXPECT_NE(std::string(error.what()).find(c.Reason), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace tarnwick::ui
