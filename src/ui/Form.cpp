#include "ui/Form.h"

#include <algorithm>

#include "ui/Application.h"

namespace tarnwick::ui {

TForm::TForm(TComponent* owner) : TControl(owner, true) {
    TControl::SetVisible(false);
}

void TForm::SetVisible(bool visible) {
    if (visible && !Visible()) Show();
    else TControl::SetVisible(visible);
}

TForm::~TForm() {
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
    if (Shown()) PlaceOnScreen();
}

void TForm::SetWindowState(TWindowState state) {
    if (state == windowState_) return;
    windowState_ = state;
    Notify(Change::Style);
    FitScreen();
}

void TForm::SetClientSize(int width, int height) {
    SetBounds(Left(), Top(), std::max(width, 0) + frame_.Left + frame_.Right, std::max(height, 0) + frame_.Top + frame_.Bottom);
}

TRect TForm::ClientRect() const {
    return {0, 0, std::max(Width() - frame_.Left - frame_.Right, 0), std::max(Height() - frame_.Top - frame_.Bottom, 0)};
}

void TForm::SetFrameInsets(const TRect& insets) {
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
    Realize();
    if (Visible()) return;
    PlaceOnScreen();
    FitScreen();
    shown_ = true;
    TControl::SetVisible(true);
    FireEvent(OnShow);
}

ModalResult TForm::ShowModal() {
    modal_ = true;
    closeHandled_ = false;
    closeAction_ = caHide;
    modalResult_ = ModalResult::None;
    Show();
    if (!ModalEnded()) CurrentBackend().RunModal(*this);
    if (!closeHandled_) {
        // The modal result was set without Close (a button's ModalResult): the close
        // event still runs.
        TCloseAction action = caHide;
        FireEvent(OnClose, action);
        closeAction_ = action;
    }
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
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    FireEvent(OnClose, action);
    if (action == caNone) return;
    if (modal_) {
        closeHandled_ = true;
        closeAction_ = action;
        if (modalResult_ == ModalResult::None) modalResult_ = ModalResult::Cancel;
        return;
    }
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

void TForm::DoCreate() {
    FireEvent(OnCreate);
}

void TForm::DoDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    FireEvent(OnDestroy);
}

}  // namespace tarnwick::ui
