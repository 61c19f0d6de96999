// The banner's layout routines: the three upper text lines, the logo and the background.
#include <algorithm>
#include <cctype>

#include "startup/SetupLog.h"
#include "startup/Workspace.h"
#include "wizard/WizardWindow.h"

namespace tarnwick::wizard {

void TDisplayScreen::AdjustFonts1Click() {
    TextInfo1->SetBounds(8, 8, TextInfo1->Width(), TextInfo1->Height());
    TextInfo2->SetLeft(8);
    TextInfo3->SetLeft(8);
    if (startup::CenterTop) {
        const int W = SetupScreen->Width();
        TextInfo1->SetTop(startup::CenterTopStart);
        // Each label is centred by its own width: a 100-pixel label on a 640-pixel banner gets
        // left 270.
        for (auto* label : {TextInfo1, TextInfo2, TextInfo3}) label->SetLeft(W / 2 - label->Width() / 2);
    }
    TextInfo2->SetTop(TextInfo1->Top() + TextInfo1->Height() + 2);
    TextInfo3->SetTop(TextInfo2->Top() + TextInfo2->Height() + 2);
}

void TDisplayScreen::LoadLogo1Click() {
    // The holder is set to 1000 by 1000 before loading; its size is set from the picture only
    // after a load succeeds.
    ImageHolder1->SetBounds(ImageHolder1->Left(), ImageHolder1->Top(), 1000, 1000);
    LogoImage->SetAlign(ui::alNone);
    LogoImage->SetAutoSize(true);
    LogoImage2->SetAlign(ui::alNone);
    LogoImage2->SetAutoSize(true);
    ImageHolder1->Hide();
    LogoImage2->Hide();

    // An empty LogoFile leaves the holder and the bitmap image hidden, and only the placement
    // runs.
    if (!startup::LogoFile.empty()) {
        std::string upper = startup::LogoFile;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        const std::string path = startup::WorkDir + startup::LogoFile;
        // A name containing ".BMP" anywhere, in any letter case, goes to LogoImage2 and is drawn
        // transparent; any other picture is loaded into LogoImage inside the holder.
        if (upper.find(".BMP") != std::string::npos) {
            try {
                LogoImage2->LoadFromFile(path);
                LogoImage2->SetTransparent(true);
                Repaint();
                ImageHolder1->SetBounds(ImageHolder1->Left(), ImageHolder1->Top(), LogoImage2->Width(),
                                        LogoImage2->Height());
                LogoImage2->Show();
            } catch (const std::exception& error) {
                // A picture that fails to load hides the holder and is logged, and setup goes on
                // without a logo.
                ImageHolder1->Hide();
                startup::LogAction("skipped", path, error.what());
            }
        } else {
            try {
                LogoImage->LoadFromFile(path);
                const auto& picture = LogoImage->Picture();
                // The holder is 8 pixels larger than the picture in each direction: a 100 by 50
                // logo gives a 108 by 58 holder.
                ImageHolder1->SetBounds(ImageHolder1->Left(), ImageHolder1->Top(), picture->Width() + 8,
                                        picture->Height() + 8);
                LogoImage->SetAlign(ui::alClient);
                ImageHolder1->Show();
            } catch (const std::exception& error) {
                ImageHolder1->Hide();
                startup::LogAction("skipped", path, error.what());
            }
        }
    }
    // Placement runs in every case, including when no logo was loaded.
    LogoPosChanges1Click();
}

void TDisplayScreen::LogoPosChanges1Click() {
    BannerGeometry banner;
    banner.Width = SetupScreen->Width();
    banner.Height = SetupScreen->Height();
    banner.TextInfo3Bottom = TextInfo3->Top() + TextInfo3->Height();
    banner.TextInfo4Top = TextInfo4->Top();
    const auto at = LogoPlacement(startup::LogoPos, banner, ImageHolder1->Width(), ImageHolder1->Height());
    const int left = at ? at->X : ImageHolder1->Left();
    const int top = at ? at->Y : ImageHolder1->Top();
    ImageHolder1->SetBounds(left, top, ImageHolder1->Width(), ImageHolder1->Height());
    // The holder and the transparent bitmap image are moved to the same point, whichever of them
    // is showing.
    LogoImage2->SetBounds(left, top, LogoImage2->Width(), LogoImage2->Height());
}

void TDisplayScreen::DisplayStyleChanges1Click() {
    // A display style with no matching effect leaves the banner's current effect as it was.
    if (const auto effect = EffectForDisplayStyle(startup::DisplayStyle)) SetupScreen->SetEffect(*effect);
    // The transparent lines and the logo show the banner through them: they are painted
    // again over the new background.
    for (ui::TControl* onBanner : SetupScreen->Controls()) onBanner->Repaint();
}

}  // namespace tarnwick::wizard
