// The toolkit backend: what gives the controls of the model a body. The model (every other
// header of ui/) holds all properties and raises all events; a backend creates a native
// body (a peer) for each control when its form is first shown, mirrors property changes
// into it, runs the message loop and the timers, and measures text.
//
// Two backends exist: headless (ui/headless/, every target: no windows, a virtual clock,
// driven by tests and the Linux front end) and win32 (ui/win32/, Windows builds only: real
// windows and common controls). The program entry installs one for the whole process, as
// it does with the platform backend; before any is installed the default one is used.
#pragma once

#include <memory>
#include <string>

#include "ui/Graphics.h"

namespace tarnwick::ui {

class TControl;
class TForm;
class TTimer;
class TApplication;

// What changed on a control, so that a peer updates only that.
enum class Change {
    Bounds,    // Left, Top, Width, Height
    Visible,
    Enabled,
    Text,      // caption, text, lines, hint
    Font,
    Color,     // colours, bevels, border, effect
    State,     // checked, position, page, default, read-only, alignment, word wrap ...
    Items,     // list view rows and columns
    Picture,   // picture, glyph, bitmap, animation frame
    Style,     // form border style, icons, window state
    Focus,     // the control takes the keyboard focus
};

// The native body of one control. Destroyed with its control (children first).
class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual void Changed(Change what) = 0;
    // The native window handle (HWND on win32), nullptr where there is none.
    virtual void* NativeHandle() const { return nullptr; }
};

enum TCursor { crDefault = 0, crArrow = -2, crHourGlass = -11 };

class Backend {
public:
    virtual ~Backend() = default;

    // A body for the control; nullptr when the backend needs none. Called once per control,
    // parents before children.
    virtual std::unique_ptr<ControlPeer> CreatePeer(TControl& control) = 0;

    // Size of a text in a font: one line, or wrapped into wrapWidth pixels when wrapWidth > 0.
    // The text is drawn as it stands (accelerator marks already removed).
    virtual TSize MeasureText(const TFont& font, const std::string& text, int wrapWidth) = 0;

    virtual TSize ScreenSize() = 0;
    virtual void SetCursor(TCursor cursor) = 0;

    // Handles the messages waiting now, then returns.
    virtual void ProcessMessages() = 0;
    // Runs the message loop until the application is terminated.
    virtual void RunLoop(TApplication& application) = 0;
    // Runs a modal loop until the form's modal showing ends (TForm::ModalEnded).
    virtual void RunModal(TForm& form) = 0;

    // A timer was enabled, disabled or given another interval, or is going away.
    virtual void TimerChanged(TTimer& timer) = 0;
    virtual void TimerDestroyed(TTimer& timer) = 0;

    // The desktop window (HWND on win32, nullptr headless).
    virtual void* DesktopWindow() { return nullptr; }
};

// The backend in use; the default one until another is installed.
Backend& CurrentBackend();
// The default backend: the headless one (ui/headless/DefaultBackend.cpp). A program that
// always installs a backend of its own may define this function itself, returning that
// backend; the headless backend is then not linked into it at all.
std::unique_ptr<Backend> MakeDefaultBackend();
// Replaces the backend in use and gives back the previous one. Install before the first
// form is shown: controls keep the peers of the backend that made them.
std::unique_ptr<Backend> InstallBackend(std::unique_ptr<Backend> backend);

}  // namespace tarnwick::ui
