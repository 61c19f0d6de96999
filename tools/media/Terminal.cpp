#include "Terminal.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace tarnwick::media {

bool Interactive() { return isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1; }
bool ProgressVisible() { return isatty(STDERR_FILENO) == 1; }

std::string OneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        line += c == '\n' ? ' ' : c;
    }
    return line;
}

ui::ModalResult TerminalDialogs::MessageDlg(const std::string& text, ui::MsgType, ui::MsgButtons buttons) {
    std::cerr << "\n" << OneLine(text) << "\n";
    if (buttons == ui::MsgButtons::Ok) return ui::ModalResult::Ok;
    for (;;) {
        std::cerr << "[o]k / [c]ancel? " << std::flush;
        std::string answer;
        if (!std::getline(std::cin, answer)) return ui::ModalResult::Cancel;
        if (answer == "o" || answer == "O" || answer == "ok" || answer == "OK") return ui::ModalResult::Ok;
        if (answer == "c" || answer == "C" || answer == "cancel") return ui::ModalResult::Cancel;
    }
}

void TerminalDialogs::ShowMessage(const std::string& text) { std::cerr << OneLine(text) << "\n"; }

bool TerminalDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
    std::cerr << "\n" << caption << "\n" << prompt << " [" << value << "] (empty line: keep, '.' alone: cancel) "
              << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer) || answer == ".") return false;
    if (!answer.empty()) value = answer;
    return true;
}

ui::ModalResult UnattendedDialogs::MessageDlg(const std::string& text, ui::MsgType, ui::MsgButtons buttons) {
    last_ = text;
    return buttons == ui::MsgButtons::Ok ? ui::ModalResult::Ok : ui::ModalResult::Cancel;
}

void UnattendedDialogs::ShowMessage(const std::string& text) { last_ = text; }

bool UnattendedDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string&) {
    last_ = caption + ": " + prompt;
    return false;
}

ProgressBar::ProgressBar(std::string label) : label_(std::move(label)), visible_(ProgressVisible()) {}

ProgressBar::~ProgressBar() { Clear(); }

void ProgressBar::Update(double fraction, const std::string& note) {
    if (!visible_) return;
    fraction = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
    const int permille = static_cast<int>(fraction * 1000);
    if (permille == lastPermille_ && note == lastNote_) return;
    lastPermille_ = permille;
    lastNote_ = note;
    constexpr int kWidth = 30;
    const int filled = permille * kWidth / 1000;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '.');
    std::fprintf(stderr, "\r\033[K%s [%s] %3d%% %s", label_.c_str(), bar.c_str(), permille / 10, note.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::Clear() {
    if (!drawn_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    drawn_ = false;
    lastPermille_ = -1;
}

}  // namespace tarnwick::media
