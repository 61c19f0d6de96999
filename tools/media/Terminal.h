// The media tool's terminal: whether someone is there to answer, the dialogs of the
// segment reader answered on the terminal (or refused, with the question kept for the
// error message, when nobody is there), and a progress bar that is only drawn on a terminal.
#pragma once

#include <string>

#include "ui/Dialogs.h"

namespace tarnwick::media {

// Standard input and standard error are both terminals.
bool Interactive();
// Standard error is a terminal (the progress bar is drawn there).
bool ProgressVisible();

// Asks on the terminal: OK/Cancel boxes as a one-letter question, input boxes as a line.
class TerminalDialogs : public ui::Dialogs {
public:
    ui::ModalResult MessageDlg(const std::string& text, ui::MsgType type, ui::MsgButtons buttons) override;
    void ShowMessage(const std::string& text) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
};

// Nobody to ask: every question is answered with Cancel and the last one is kept, so that
// the tool can say what was missing instead of "aborted by user".
class UnattendedDialogs : public ui::Dialogs {
public:
    ui::ModalResult MessageDlg(const std::string& text, ui::MsgType type, ui::MsgButtons buttons) override;
    void ShowMessage(const std::string& text) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
    const std::string& LastQuestion() const { return last_; }

private:
    std::string last_;
};

// A question's text on one line (the retry texts hold a line break).
std::string OneLine(const std::string& text);

class ProgressBar {
public:
    explicit ProgressBar(std::string label);
    ~ProgressBar();
    // fraction 0..1; note: a few words shown after the bar.
    void Update(double fraction, const std::string& note = {});
    // Clears the bar's line (before other output and at the end).
    void Clear();

private:
    std::string label_;
    bool visible_;
    int lastPermille_ = -1;
    std::string lastNote_;
    bool drawn_ = false;
};

}  // namespace tarnwick::media
