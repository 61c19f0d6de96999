// The headless toolkit backend: no windows at all. Controls have no bodies; every property
// is read from the model. Tests (and the Linux front end) drive it:
//
// - Text is measured by a fixed rule: each character is (|Height| + 1) / 2 pixels wide
//   (one more when bold), a line is |Height| * 5 / 4 pixels high (Height of the font in
//   pixels, default 11). With a wrap width, words (split at blanks) fill lines up to that
//   width; a word longer than a line stands on a line of its own. Line breaks in the text
//   start new lines. The empty text is one line high and 0 wide.
// - The screen is 800 x 600 unless SetScreenSize says otherwise; maximised forms take the
//   new size and fire OnResize.
// - A virtual clock in milliseconds drives the timers: Advance(ms) fires, in time order,
//   every timer that falls due. A timer fires every Interval ms from the moment it was
//   enabled (or its interval changed).
// - RunModal (ShowModal) advances the clock from one due time of the modal form's own
//   enabled timers to the next (timers of other forms falling due meanwhile fire too) until
//   the form's modal showing ends, and returns when the form has no enabled timer left, so
//   nothing hangs; the form's result is then ModalResult::None.
// - RunLoop (Application().Run) does the same with every timer until the application is
//   terminated or no enabled timer is left.
// - ProcessMessages has nothing to deliver; it counts its calls.
// - Clicks from tests: Click() fires only when the control is showing and enabled.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ui/Backend.h"

namespace tarnwick::ui {
class TControl;
class TListView;
}  // namespace tarnwick::ui

namespace tarnwick::ui::headless {

class HeadlessBackend : public Backend {
public:
    std::unique_ptr<ControlPeer> CreatePeer(TControl& control) override { return nullptr; }
    TSize MeasureText(const TFont& font, const std::string& text, int wrapWidth) override;
    TSize ScreenSize() override { return screen_; }
    void SetCursor(TCursor cursor) override { cursor_ = cursor; }
    void ProcessMessages() override { ++processed_; }
    void RunLoop(TApplication& application) override;
    void RunModal(TForm& form) override;
    void TimerChanged(TTimer& timer) override;
    void TimerDestroyed(TTimer& timer) override { due_.erase(&timer); }

    // The screen size; maximised forms of the application follow it.
    void SetScreenSize(int width, int height);
    TCursor Cursor() const { return cursor_; }
    int ProcessMessagesCalls() const { return processed_; }

    // Milliseconds since the backend was made.
    uint64_t Now() const { return now_; }
    // Moves the clock on by ms, firing the timers that fall due on the way.
    void Advance(uint64_t ms);
    // Moves the clock to the next due time (of the form's timers when form is set) and fires
    // what is due then; false when no such timer is running.
    bool AdvanceToNextTimer(const TForm* form = nullptr);
    // When the timer fires next; false when it is not running.
    bool NextDue(const TTimer& timer, uint64_t& due) const;

private:
    void FireDue();
    TSize screen_{800, 600};
    TCursor cursor_ = crDefault;
    int processed_ = 0;
    uint64_t now_ = 0;
    std::map<TTimer*, uint64_t> due_;
};

// The headless backend in use; std::logic_error when another backend is installed.
HeadlessBackend& Current();

// A user's click on a control: fires (through Application().Dispatch) only when the
// control is showing and enabled. False when it did not fire.
bool Click(TControl& control);
// A user's click on a row's check box in a list view (toggles it). False when the view is
// not showing, not enabled, has no check boxes or no such row.
bool ClickItemCheck(TListView& view, int index);

// Installs a fresh headless backend for a scope and resets the application (forms, title)
// on entry and on exit; puts the previous backend back.
class ScopedHeadless {
public:
    ScopedHeadless();
    ~ScopedHeadless();
    ScopedHeadless(const ScopedHeadless&) = delete;
    ScopedHeadless& operator=(const ScopedHeadless&) = delete;
    HeadlessBackend& Backend() { return *backend_; }

private:
    HeadlessBackend* backend_ = nullptr;
    std::unique_ptr<ui::Backend> previous_;
};

}  // namespace tarnwick::ui::headless
