// An animated picture player for GIF files (a single-frame picture shows still).
//
// LoadFromFile as TImage. While Animate is on and the picture has more than one frame, the
// player shows each frame for its own delay (a delay under 20 ms counts as 100 ms, as
// browsers play such GIFs), looping. The frames advance on an internal TTimer, so the
// headless backend's virtual clock drives them in tests. AutoSize (off by default) sizes
// the control to the picture; Stretch and Center as TImage.
#pragma once

#include <string>

#include "ui/Control.h"

namespace tarnwick::ui {

class TTimer;

class TAnimatedImage : public TControl {
public:
    explicit TAnimatedImage(TComponent* parent);

    const TPictureRef& Picture() const { return picture_; }
    void SetPicture(TPictureRef picture);
    void LoadFromFile(const std::string& path);

    bool Animate() const { return animate_; }
    void SetAnimate(bool animate);
    int FrameIndex() const { return frame_; }
    void SetFrameIndex(int frame);
    // How long a frame stays, after the rule for short delays.
    static int FrameDelay(const TPicture& picture, int frame);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    bool Center() const { return center_; }
    void SetCenter(bool center);

private:
    void FitPicture();
    void UpdateTimer();
    void NextFrame();
    TPictureRef picture_;
    TTimer* timer_ = nullptr;
    bool animate_ = false;
    int frame_ = 0;
    bool autoSize_ = false;
    bool stretch_ = false;
    bool center_ = false;
};

// The animated picture player under the name the program's windows use for it.
using TRxGIFAnimator = TAnimatedImage;

}  // namespace tarnwick::ui
