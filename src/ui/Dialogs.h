// The application's modal dialogs: message boxes with chosen buttons, the input box, the
// folder dialog and the standard error box. A process-wide implementation answers them:
// scripted in tests, the terminal in the command-line tools, real windows in the program
// (ui/win32/Win32Dialogs.h). A process that installed none fails loudly: CurrentDialogs()
// throws std::logic_error rather than answering for an absent user.
#pragma once

#include <deque>
#include <functional>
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
    // A folder dialog starting at directory; false when cancelled, else directory holds the
    // chosen folder. Implementations without one answer Cancel.
    virtual bool SelectDirectory(const std::string& caption, std::string& directory) { return false; }
    // The standard error box for an exception that escaped an event handler (the
    // application's title as caption, a stop icon, OK). By default an error message box.
    virtual void ShowException(const std::string& message) { MessageDlg(message, MsgType::Error, MsgButtons::Ok); }
};

// The installed implementation; std::logic_error when none is installed.
Dialogs& CurrentDialogs();
bool DialogsInstalled();
std::unique_ptr<Dialogs> InstallDialogs(std::unique_ptr<Dialogs> dialogs);

// Answers from a queue and records what was shown. With the queue empty it answers like an
// absent user: OK where OK is the only button, otherwise Cancel (or No), an input box and a
// folder dialog with Cancel; so a loop that asks again and again always ends.
//
// Plain boxes (ShowMessage) and error boxes (ShowException) are only recorded.
//
// Strict mode (SetOnUnexpected): every dialog, plain and error boxes included, takes one
// answer from the queue (push ModalResult::Ok for a plain box); a dialog that finds the
// queue empty is reported to the callback (tests fail there, e.g. with ADD_FAILURE) before
// it is answered as above.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        std::string Kind;  // "message", "show", "input", "folder", "exception"
        std::string Text;  // the message, or caption + "|" + prompt + "|" + offered value
                           // (input), or caption + "|" + offered folder (folder)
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
    // Answer Ok with Value as the folder chooses it; any other result cancels.
    bool SelectDirectory(const std::string& caption, std::string& directory) override;
    // Recorded as "exception"; takes no answer from the queue.
    void ShowException(const std::string& message) override;

    // Strict mode: called with "kind: text" for each dialog shown while the queue is empty.
    void SetOnUnexpected(std::function<void(const std::string&)> onUnexpected) { onUnexpected_ = std::move(onUnexpected); }
    // Answers still waiting in the queue.
    std::size_t Pending() const { return answers_.size(); }

private:
    bool TakeAnswer(const Shown& shown, Answer& answer);
    std::deque<Answer> answers_;
    std::vector<Shown> shown_;
    std::function<void(const std::string&)> onUnexpected_;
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
