// The application's dialogs on a console, for the command-line programs (the Linux front
// end, the media tool): a message is printed; a question is asked on the input stream when
// someone is there to answer, otherwise it is answered like an absent user (OK where OK is
// the only button, else Cancel or No; an input box is cancelled) and kept, so that the
// program can say what it could not ask.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "ui/Dialogs.h"

namespace tarnwick::ui {

class ConsoleDialogs : public Dialogs {
public:
    // out: where messages and questions are printed, or nullptr to print nothing; in: where
    // answers are read, or nullptr when nobody is there to answer.
    ConsoleDialogs(std::ostream* out, std::istream* in) : out_(out), in_(in) {}

    // Called before anything is printed (a progress line to clear first).
    std::function<void()> BeforeOutput;

    ModalResult MessageDlg(const std::string& text, MsgType type, MsgButtons buttons) override;
    void ShowMessage(const std::string& text) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;

    // The last question or message, on one line.
    const std::string& LastQuestion() const { return last_; }

private:
    std::ostream& Out();

    std::ostream* out_;
    std::istream* in_;
    std::string last_;
};

// A dialog's text on one line (the retry texts hold a line break).
std::string OneLine(const std::string& text);

}  // namespace tarnwick::ui
