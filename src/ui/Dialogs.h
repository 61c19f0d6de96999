// The application's modal dialogs: message boxes with chosen buttons and the input box.
// A process-wide implementation answers them: scripted in tests, the terminal in the
// command-line tools, real windows in the program (the window toolkit gives it).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick::ui {

enum class MsgType { Warning, Error, Information, Confirmation, Custom };

// Button sets a message dialog may show.
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoAll, YesNoCancel };

// Which button closed a dialog. The zero value is no answer.
enum class ModalResult { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, All = 8 };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box with an icon of the given type and the given buttons.
    virtual ModalResult MessageDlg(const std::string& text, MsgType type, MsgButtons buttons) = 0;
    // A plain box with the application's title and an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // An input box; false when cancelled, else value holds what was entered.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
};

Dialogs& CurrentDialogs();
std::unique_ptr<Dialogs> InstallDialogs(std::unique_ptr<Dialogs> dialogs);

// Answers from a queue and records what was shown. With the queue empty it answers like an
// absent user: OK where OK is the only button, otherwise Cancel (or No), and an input box
// with Cancel; so a loop that asks again and again always ends.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        std::string Kind;  // "message", "show", "input"
        std::string Text;  // the message, or caption + "|" + prompt + "|" + offered value
    };
    struct Answer {
        ModalResult Result = ModalResult::Ok;
        std::string Value;  // for input boxes
    };

    void Push(ModalResult result, std::string value = {}) { answers_.push_back({result, std::move(value)}); }
    const std::vector<Shown>& History() const { return shown_; }

    ModalResult MessageDlg(const std::string& text, MsgType type, MsgButtons buttons) override;
    void ShowMessage(const std::string& text) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;

private:
    std::deque<Answer> answers_;
    std::vector<Shown> shown_;
};

// Installs a dialog implementation for a scope, then puts the previous one back.
class ScopedDialogs {
public:
    explicit ScopedDialogs(std::unique_ptr<Dialogs> dialogs) : previous_(InstallDialogs(std::move(dialogs))) {}
    ~ScopedDialogs() { InstallDialogs(std::move(previous_)); }
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

private:
    std::unique_ptr<Dialogs> previous_;
};

}  // namespace tarnwick::ui
