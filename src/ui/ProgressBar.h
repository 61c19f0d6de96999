// A progress bar. Position stays within Min..Max: a position written beyond either end is
// taken as that end, and changing the range moves the position into it. Max below Min is
// taken as Min.
#pragma once

#include "ui/Control.h"

namespace tarnwick::ui {

class TProgressBar : public TControl {
public:
    explicit TProgressBar(TComponent* parent);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetMin(int min) { SetRange(min, max_); }
    void SetMax(int max) { SetRange(min_, max); }
    void SetRange(int min, int max);
    void SetPosition(int position);
    void StepBy(int delta) { SetPosition(position_ + delta); }

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

}  // namespace tarnwick::ui
