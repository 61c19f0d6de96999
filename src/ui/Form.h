// A top-level window.
//
// Life of a form: made by Application().CreateForm<T>() (which fires OnCreate after the
// constructor) or owned by the caller; shown with Show() or ShowModal(), each of which gives
// the form and its controls their native bodies first and fires OnShow; closed with Close().
//
// Close(): OnCloseQuery may refuse (CanClose := false). Then OnClose chooses what happens
// (Action starts as caHide): caNone keeps the form open; for a modal form the modal showing
// ends (ModalResult becomes mrCancel unless set), the form is hidden, and caFree frees it
// once the modal loop has returned; for the main form the application ends (Run returns);
// otherwise caHide hides, caMinimize minimises and caFree hides and frees the form at the
// next pass of the message loop (never inside its own handler).
//
// OnDestroy fires when the application frees the form (Release, caFree, the end of Run),
// while the form and its controls still exist.
//
// The client size is the area inside the frame. The headless backend draws no frame, so
// there Width equals ClientWidth; the win32 backend sizes the window around the client area
// with the frame of the border style. A maximised form takes the screen size (and the
// backend keeps it so when the screen changes); each change of size fires OnResize.
#pragma once

#include <functional>
#include <string>

#include "ui/Control.h"
#include "ui/Dialogs.h"

namespace tarnwick::ui {

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
using TBorderIcons = unsigned;
inline constexpr TBorderIcons biSystemMenu = 1, biMinimize = 2, biMaximize = 4;
enum TPosition { poDesigned, poScreenCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
// The keys that a form handles itself, whatever control has the focus.
enum class TDialogKey { Enter, Escape, Tab, ShiftTab };

class TButton;

using TCloseEvent = std::function<void(TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(bool& CanClose)>;

class TForm : public TControl {
public:
    explicit TForm(TComponent* owner = nullptr);
    ~TForm() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    // poScreenCenter centres the form on the screen each time it is shown.
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position);
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);

    // Sets Width and Height so that the client area has this size.
    void SetClientSize(int width, int height);
    void SetClientWidth(int width) { SetClientSize(width, ClientHeight()); }
    void SetClientHeight(int height) { SetClientSize(ClientWidth(), height); }
    TRect ClientRect() const override;
    // The frame around the client area (left, top, right, bottom widths). Set by the backend.
    TRect FrameInsets() const { return frame_; }
    void SetFrameInsets(const TRect& insets);

    // Name of the icon resource in the program (win32); empty for the default icon.
    const std::string& IconResource() const { return iconResource_; }
    void SetIconResource(const std::string& name);

    void Show();
    void Hide() { SetVisible(false); }
    // Visible := true shows the form as Show() does (OnShow included).
    void SetVisible(bool visible) override;
    // Shows the form modally: other forms are disabled and a loop runs until the form
    // closes (or ModalResult is set). Returns the modal result.
    ModalResult ShowModal();
    void Close();
    // Frees the form at the next pass of the message loop.
    void Release();
    bool Modal() const { return modal_; }
    bool Shown() const { return shown_; }

    ModalResult GetModalResult() const { return modalResult_; }
    void SetModalResult(ModalResult result) { modalResult_ = result; }
    // True when the modal loop should end.
    bool ModalEnded() const { return modalResult_ != ModalResult::None; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnResize;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnDestroy;

    // Keyboard. The focused control (nullptr for none); the backend reports where the user
    // put the focus with FocusChangedByBackend.
    TControl* ActiveControl() const { return active_; }
    void SetActiveControl(TControl* control) { active_ = control; }
    void FocusChangedByBackend(TControl* control) { active_ = control; }
    // The buttons Enter and Escape press: the first Default (Cancel) button, in tab order,
    // that shows and is enabled; nullptr for none.
    TButton* DefaultButton();
    TButton* CancelButton();
    // Enter presses the focused button, or else the default button (an editable multi-line
    // text keeps its Enter); Escape presses the cancel button; Tab and Shift+Tab move the
    // focus to the next or previous tab stop, round the end. False when the key did nothing.
    bool DialogKey(TDialogKey key);
    // Alt + letter: the first control in tab order that shows, is enabled and has that
    // accelerator (in any letter case) acts on it. False when none has it.
    bool PressAccelerator(char letter);
    // When the focused control no longer shows (its page was turned, it was hidden), the
    // focus goes to the default button, or else to the first tab stop.
    void KeepFocusVisible();

    // The screen changed size (backends call it): a maximised form takes the new size.
    void ScreenChanged() { FitScreen(); }

    // Fire the events (the application and backends call these).
    void DoCreate();
    void DoDestroy();
    bool CloseQuery();

protected:
    void Resized() override;

private:
    void PlaceOnScreen();
    void FitScreen();
    friend class TApplication;
    std::string caption_;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    TRect frame_;
    std::string iconResource_;
    bool modal_ = false;
    bool shown_ = false;
    bool destroyed_ = false;
    bool closeHandled_ = false;
    TCloseAction closeAction_ = caHide;
    ModalResult modalResult_ = ModalResult::None;
    TControl* active_ = nullptr;
};

}  // namespace tarnwick::ui
