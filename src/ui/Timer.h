// A timer: while Enabled (on by default) it fires OnTimer every Interval milliseconds
// (1000 by default; 0 stops it). Changing Interval or Enabled starts the count anew. The
// win32 backend uses window timers; the headless backend a virtual clock that tests advance.
#pragma once

#include <cstdint>

#include "ui/Control.h"

namespace tarnwick::ui {

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t interval);
    // Enabled with an interval above 0.
    bool Running() const { return enabled_ && interval_ > 0; }
    // The form this timer belongs to (through its owners); nullptr when none.
    TForm* OwnerForm() const;

    // Fires OnTimer (the backends call it when the interval has passed).
    void Fire();
    TNotifyEvent OnTimer;

private:
    bool enabled_ = true;
    uint32_t interval_ = 1000;
};

}  // namespace tarnwick::ui
