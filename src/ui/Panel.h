// A panel: a rectangle of colour with bevels, holding other controls.
//
// Its client area lies inside the outer bevel (1 pixel unless bvNone), the border width and
// the inner bevel (1 pixel unless bvNone), so a panel with the default raised outer bevel,
// border width 2 and a lowered inner bevel shows a child aligned alClient 4 pixels in
// from each edge. An optional caption is drawn centred.
#pragma once

#include <string>

#include "ui/Control.h"

namespace tarnwick::ui {

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TControl {
public:
    explicit TPanel(TComponent* parent);

    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut bevel);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut bevel);
    // Negative values are taken as 0.
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    // Outer bevel + border + inner bevel, on each side.
    int Inset() const { return (bevelOuter_ != bvNone ? 1 : 0) + borderWidth_ + (bevelInner_ != bvNone ? 1 : 0); }
    TRect ClientRect() const override;

private:
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int borderWidth_ = 0;
    std::string caption_;
};

// A titled frame around controls (the destination page's " Destination  Directory ").
class TGroupBox : public TControl {
public:
    explicit TGroupBox(TComponent* parent) : TControl(parent) {}
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // The accelerator gives the focus to the first tab stop inside the frame.
    char Accelerator() const override { return AcceleratorOf(caption_); }
    void AcceleratorPressed() override;

private:
    std::string caption_;
};

// A straight line (the line on top of the wizard's button bar).
enum TBevelShape { bsTopLine, bsBottomLine, bsFrame };
class TBevel : public TControl {
public:
    explicit TBevel(TComponent* parent) : TControl(parent) {}
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape shape);

private:
    TBevelShape shape_ = bsTopLine;
};

}  // namespace tarnwick::ui
