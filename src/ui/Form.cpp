/*
 * Runs a form's life and keyboard. Show realizes the native bodies, centres or maximises the form,
 * marks it shown and fires OnShow. ShowModal resets the modal state, lets the backend loop run
 * until a modal result is set, runs OnClose if Close did not, then hides the form and may release
 * it. Close asks OnCloseQuery and OnClose, then records the outcome for a modal form, ends the
 * application for the main form, or hides, minimises or releases the form. Enter, Escape, Tab and
 * accelerators are resolved by walking the form's tab stops and visible, enabled controls.
 */
#include "ui/Form.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "ui/Application.h"
#include "ui/Button.h"

namespace tarnwick::ui {

TForm::TForm(TComponent* owner) : TControl(owner, true) {
    // A form starts hidden; it shows only through Show, ShowModal or Visible := true.
    TControl::SetVisible(false);
}

void TForm::SetVisible(bool visible) {
    // Showing goes through Show so that placement and OnShow happen; hiding, or setting true on a
    // visible form, goes straight to the control.
    if (visible && !Visible()) Show();
    else TControl::SetVisible(visible);
}

TForm::~TForm() {
    // Owned controls go first, while the form still exists, and only then does the application
    // forget the form.
    DestroyOwned();
    Application().FormGone(this);
}

void TForm::SetCaption(const std::string& caption) {
    caption_ = caption;
    Notify(Change::Text);
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    Notify(Change::Style);
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    borderIcons_ = icons;
    Notify(Change::Style);
}

void TForm::SetPosition(TPosition position) {
    position_ = position;
    // Only a form already shown is placed again; an unshown one is placed by Show.
    if (Shown()) PlaceOnScreen();
}

void TForm::SetWindowState(TWindowState state) {
    // An unchanged state returns early, so no style notification or resize follows.
    if (state == windowState_) return;
    windowState_ = state;
    Notify(Change::Style);
    FitScreen();
}

void TForm::SetClientSize(int width, int height) {
    // Negative sizes count as 0 and the frame is added: client 300x200 with frame {8, 30, 8, 8}
    // gives a window of 316x238.
    SetBounds(Left(), Top(), std::max(width, 0) + frame_.Left + frame_.Right, std::max(height, 0) + frame_.Top + frame_.Bottom);
}

TRect TForm::ClientRect() const {
    return {0, 0, std::max(Width() - frame_.Left - frame_.Right, 0), std::max(Height() - frame_.Top - frame_.Bottom, 0)};
}

void TForm::SetFrameInsets(const TRect& insets) {
    // The client size is read under the old frame, so the window grows or shrinks around an
    // unchanged client area; a maximised form keeps the screen size.
    const int clientWidth = ClientWidth();
    const int clientHeight = ClientHeight();
    frame_ = insets;
    if (windowState_ == wsMaximized) return;
    BoundsChangedByBackend(Left(), Top(), clientWidth + frame_.Left + frame_.Right, clientHeight + frame_.Top + frame_.Bottom);
}

void TForm::SetIconResource(const std::string& name) {
    iconResource_ = name;
    Notify(Change::Style);
}

void TForm::PlaceOnScreen() {
    // Example: screen 1920x1080 and a form of 400x300 give left 760 and top 390.
    if (position_ != poScreenCenter || windowState_ == wsMaximized) return;
    const TSize screen = CurrentBackend().ScreenSize();
    SetBounds(screen.Width / 2 - Width() / 2, screen.Height / 2 - Height() / 2, Width(), Height());
}

void TForm::FitScreen() {
    if (windowState_ != wsMaximized) return;
    const TSize screen = CurrentBackend().ScreenSize();
    SetBounds(0, 0, screen.Width, screen.Height);
}

void TForm::Resized() {
    FireEvent(OnResize);
}

void TForm::Show() {
    // Realize runs on every call; a form that is already visible then does nothing more, so OnShow
    // fires once for each hide and show.
    Realize();
    if (Visible()) return;
    PlaceOnScreen();
    FitScreen();
    // Set before the focus is placed, since KeepFocusVisible does nothing until the form counts as
    // shown.
    shown_ = true;
    TControl::SetVisible(true);
    FireEvent(OnShow);
    KeepFocusVisible();
}

ModalResult TForm::ShowModal() {
    // Resets what a previous modal showing left, so that an old result cannot end this loop at
    // once.
    modal_ = true;
    closeHandled_ = false;
    closeAction_ = caHide;
    modalResult_ = ModalResult::None;
    Show();
    // When OnShow already set a result or closed the form, the loop is skipped.
    if (!ModalEnded()) CurrentBackend().RunModal(*this);
    if (!closeHandled_) {
        // The modal result was set without Close (a button's ModalResult): the close
        // event still runs.
        TCloseAction action = caHide;
        FireEvent(OnClose, action);
        closeAction_ = action;
    }
    // The result is kept before hiding, since a form with caFree is handed over for release
    // afterwards.
    modal_ = false;
    const ModalResult result = modalResult_;
    SetVisible(false);
    if (closeAction_ == caFree) Release();
    return result;
}

bool TForm::CloseQuery() {
    bool canClose = true;
    FireEvent(OnCloseQuery, canClose);
    return canClose;
}

void TForm::Close() {
    // A refusal from OnCloseQuery leaves everything as it was.
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    FireEvent(OnClose, action);
    if (action == caNone) return;
    if (modal_) {
        closeHandled_ = true;
        closeAction_ = action;
        // A close with no result counts as Cancel; a result set earlier, for example by a button,
        // is kept. The loop then ends and ShowModal hides the form.
        if (modalResult_ == ModalResult::None) modalResult_ = ModalResult::Cancel;
        return;
    }
    // Closing the main form ends the application instead of hiding it.
    if (Application().MainForm() == this) {
        Application().Terminate();
        return;
    }
    switch (action) {
        case caMinimize: SetWindowState(wsMinimized); break;
        case caFree:
            SetVisible(false);
            Release();
            break;
        default: SetVisible(false); break;
    }
}

void TForm::Release() { Application().ScheduleRelease(this); }

namespace {

// Returns the first button, in tab-stop order, for which the given member (Default or Cancel) is
// true.
TButton* FirstButton(TControl& root, bool (TButton::*flag)() const) {
    for (TControl* control : TabStops(root))
        if (auto* button = dynamic_cast<TButton*>(control); button && (button->*flag)()) return button;
    return nullptr;
}

// Every control below root that shows and is enabled, in tab order.
void Reachable(TControl& root, std::vector<TControl*>& found) {
    for (TControl* child : root.Controls()) {
        // A hidden or disabled control is skipped together with everything below it.
        if (!child->Visible() || !child->EffectivelyEnabled()) continue;
        found.push_back(child);
        Reachable(*child, found);
    }
}

}  // namespace

TButton* TForm::DefaultButton() { return FirstButton(*this, &TButton::Default); }
TButton* TForm::CancelButton() { return FirstButton(*this, &TButton::Cancel); }

bool TForm::DialogKey(TDialogKey key) {
    // A focused control that can no longer take focus is dropped, so Enter falls back to the
    // default button and Tab starts from an end.
    if (active_ && !active_->CanFocus()) active_ = nullptr;
    switch (key) {
        case TDialogKey::Enter: {
            // A control that wants Return keeps Enter, and no button is pressed.
            if (active_ && active_->WantsReturn()) return false;
            TButton* button = dynamic_cast<TButton*>(active_);
            if (!button) button = DefaultButton();
            if (!button) return false;
            button->Click();
            return true;
        }
        case TDialogKey::Escape: {
            TButton* button = CancelButton();
            if (!button) return false;
            button->Click();
            return true;
        }
        case TDialogKey::Tab:
        case TDialogKey::ShiftTab: {
            const auto stops = TabStops(*this);
            if (stops.empty()) return false;
            const auto count = static_cast<std::ptrdiff_t>(stops.size());
            // at equals count when nothing focused is a tab stop; Tab then goes to the first stop,
            // Shift+Tab to the last. With 3 stops, Tab at 2 gives 0 and Shift+Tab at 0 gives 2.
            const auto at = std::find(stops.begin(), stops.end(), active_) - stops.begin();
            std::ptrdiff_t next = 0;
            if (key == TDialogKey::Tab) next = at >= count ? 0 : (at + 1) % count;
            else next = at >= count ? count - 1 : (at + count - 1) % count;
            stops[static_cast<std::size_t>(next)]->SetFocus();
            return true;
        }
    }
    return false;
}

bool TForm::PressAccelerator(char letter) {
    // The letter is upper-cased through unsigned char, so bytes above 127 are not passed as
    // negative values; a NUL letter matches nothing.
    const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (!wanted) return false;
    std::vector<TControl*> controls;
    Reachable(*this, controls);
    for (TControl* control : controls) {
        if (control->Accelerator() != wanted) continue;
        control->AcceleratorPressed();
        return true;
    }
    return false;
}

void TForm::KeepFocusVisible() {
    // Nothing happens before the first show or while the focused control can still take focus.
    if (!Shown() || (active_ && active_->CanFocus())) return;
    active_ = nullptr;
    if (TButton* button = DefaultButton()) {
        button->SetFocus();
        return;
    }
    const auto stops = TabStops(*this);
    if (!stops.empty()) stops.front()->SetFocus();
}

void TForm::DoCreate() {
    FireEvent(OnCreate);
}

void TForm::DoDestroy() {
    // OnDestroy fires at most once however often this is called.
    if (destroyed_) return;
    destroyed_ = true;
    FireEvent(OnDestroy);
}

}  // namespace tarnwick::ui
