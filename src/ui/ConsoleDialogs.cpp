/*
 * Prints each message on one line and keeps it as the last question. A question is answered by
 * reading lines until one matches a button's keys. Without an input stream, or at end of input,
 * the absent-user answer is returned. Without an output stream, text goes to a scratch stream that
 * is emptied on each use.
 */
#include "ui/ConsoleDialogs.h"

#include <istream>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

namespace tarnwick::ui {

namespace {

struct Choice {
    const char* Keys;  // the answers accepted, "|"-separated
    ModalResult Result;
};

// The buttons of a box as answers typed on the console.
std::vector<Choice> ChoicesOf(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return {{"o|ok", ModalResult::Ok}};
    case MsgButtons::OkCancel: return {{"o|ok", ModalResult::Ok}, {"c|cancel", ModalResult::Cancel}};
    case MsgButtons::YesNo: return {{"y|yes", ModalResult::Yes}, {"n|no", ModalResult::No}};
    case MsgButtons::YesNoAll: return {{"y|yes", ModalResult::Yes}, {"n|no", ModalResult::No}, {"a|all", ModalResult::All}};
    case MsgButtons::YesNoCancel:
        return {{"y|yes", ModalResult::Yes}, {"n|no", ModalResult::No}, {"c|cancel", ModalResult::Cancel}};
    }
    return {};
}

std::string Prompt(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return "";
    case MsgButtons::OkCancel: return "[o]k / [c]ancel? ";
    case MsgButtons::YesNo: return "[y]es / [n]o? ";
    case MsgButtons::YesNoAll: return "[y]es / [n]o / [a]ll? ";
    case MsgButtons::YesNoCancel: return "[y]es / [n]o / [c]ancel? ";
    }
    return "";
}

bool Matches(const char* keys, std::string answer) {
    // The answer is lowercased in ASCII only and compared whole, with no trimming: "Yes" matches
    // "y|yes", " yes" does not.
    for (auto& c : answer) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::string_view rest(keys);
    while (!rest.empty()) {
        const auto bar = rest.find('|');
        // substr with npos takes the rest, so the last key is compared before the loop stops; keys
        // "y|yes" compare "y", then "yes".
        if (rest.substr(0, bar) == answer) return true;
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    return false;
}

// The answer of a user who is not there: OK when it is the only button, Cancel where Cancel is
// offered, otherwise No.
ModalResult AbsentAnswer(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return ModalResult::Ok;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel: return ModalResult::Cancel;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoAll: return ModalResult::No;
    }
    return ModalResult::Cancel;
}

}  // namespace

std::string OneLine(const std::string& text) {
    // Each run of line-break characters ("\n\r", "\r\n", a lone "\r" or "\n") becomes one blank,
    // so that the lines of a question neither run together nor gain double blanks.
    std::string line;
    bool inBreak = false;
    for (char c : text) {
        const bool lineBreak = c == '\r' || c == '\n';
        if (lineBreak && !inBreak) line += ' ';
        if (!lineBreak) line += c;
        inBreak = lineBreak;
    }
    return line;
}

std::ostream& ConsoleDialogs::Out() {
    // A static sink, so callers can always stream into the result; emptying it on each call keeps
    // it from growing.
    static std::ostringstream nowhere;
    if (!out_) {
        nowhere.str({});
        return nowhere;
    }
    // BeforeOutput runs each time Out is called, so a question runs it for its text and again for
    // every prompt.
    if (BeforeOutput) BeforeOutput();
    return *out_;
}

ModalResult ConsoleDialogs::MessageDlg(const std::string& text, MsgType, MsgButtons buttons) {
    last_ = OneLine(text);
    Out() << last_ << "\n";
    if (buttons == MsgButtons::Ok) return ModalResult::Ok;
    if (!in_) return AbsentAnswer(buttons);
    const auto choices = ChoicesOf(buttons);
    for (;;) {
        Out() << Prompt(buttons) << std::flush;
        std::string answer;
        // A line that matches no key asks again; end of input gives the absent answer.
        if (!std::getline(*in_, answer)) return AbsentAnswer(buttons);
        for (const auto& choice : choices)
            if (Matches(choice.Keys, answer)) return choice.Result;
    }
}

void ConsoleDialogs::ShowMessage(const std::string& text) {
    last_ = OneLine(text);
    Out() << last_ << "\n";
}

bool ConsoleDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
    // Kept even when there is no input, so the caller can report the query it could not ask.
    last_ = caption + ": " + prompt;
    if (!in_) return false;
    Out() << caption << "\n" << prompt << " [" << value << "] (empty line: keep, '.' alone: cancel) " << std::flush;
    std::string answer;
    if (!std::getline(*in_, answer) || answer == ".") return false;
    // An empty line keeps the given value yet still counts as accepted.
    if (!answer.empty()) value = answer;
    return true;
}

}  // namespace tarnwick::ui
