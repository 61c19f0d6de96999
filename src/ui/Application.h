// The application: its title, its forms, the message loop and the screen.
//
// One per process: Application(). Forms made with CreateForm are owned by it; the first one
// becomes the main form. Run() shows the main form and runs the message loop until the
// application is terminated (closing the main form terminates it), then frees every form it
// owns (each fires OnDestroy), main form last.
//
// Every event that a backend raises (clicks, timers, page changes, showing, closing) runs
// through Dispatch: an exception that escapes a handler does not leave the loop but goes to
// HandleException, which shows the standard error box (CurrentDialogs().ShowException).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Backend.h"
#include "ui/Form.h"

namespace tarnwick::ui {

class TApplication {
public:
    TApplication() = default;
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    // Makes a form owned by the application (T's constructor takes an owner first, here
    // nullptr), fires its OnCreate, and makes it the main form when there is none yet.
    template <class T, class... Args>
    T* CreateForm(Args&&... args) {
        auto form = std::make_unique<T>(nullptr, std::forward<Args>(args)...);
        T* made = form.get();
        Adopt(std::move(form));
        made->Loaded();
        Dispatch([made] { made->DoCreate(); });
        return made;
    }
    // Takes ownership of a form made elsewhere (no OnCreate).
    void Adopt(std::unique_ptr<TForm> form);
    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* form) { mainForm_ = form; }
    // The forms the application owns, in order of creation.
    std::vector<TForm*> Forms() const;

    void Run();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // Handles the waiting messages (paint, input, timers due) and frees released forms.
    void ProcessMessages();

    // Runs an event handler; an exception from it goes to HandleException.
    void Dispatch(const std::function<void()>& handler);
    void HandleException(const std::exception& error);

    TCursor ScreenCursor() const { return cursor_; }
    void SetScreenCursor(TCursor cursor);
    int ScreenWidth() const;
    int ScreenHeight() const;

    // The native handle of the main form (HWND on win32), nullptr when there is none.
    void* MainWindowHandle() const;

    // Frees every form, forgets the main form and the title, and clears Terminated (tests).
    void Reset();

    // Forms released (caFree, Release) are freed here; the loops call it between messages.
    void FreeReleasedForms();
    void ScheduleRelease(TForm* form);
    // Frees an owned form now (OnDestroy first).
    void FreeForm(TForm* form);

    // A form is going away (its destructor tells the application).
    void FormGone(TForm* form);

private:
    std::string title_;
    std::vector<std::unique_ptr<TForm>> forms_;
    std::vector<TForm*> released_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    TCursor cursor_ = crDefault;
};

TApplication& Application();

}  // namespace tarnwick::ui
