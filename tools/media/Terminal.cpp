/*
 * Uses isatty to decide whether a person is at the terminal, and draws a one-line progress bar on
 * standard error. ProgressBar fixes its visibility once, at construction. Update redraws the line
 * in place only when the tenth-of-a-percent value or the note changes. Clear, also run by the
 * destructor, erases the line and forgets the last value.
 */
#include "Terminal.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace tarnwick::media {

bool Interactive() { return isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1; }
bool ProgressVisible() { return isatty(STDERR_FILENO) == 1; }

ProgressBar::ProgressBar(std::string label) : label_(std::move(label)), visible_(ProgressVisible()) {}

ProgressBar::~ProgressBar() { Clear(); }

void ProgressBar::Update(double fraction, const std::string& note) {
    if (!visible_) return;
    fraction = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
    // Example: 0.4567 gives permille 456, 13 of 30 cells filled, shown as 45%.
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
    // Forgetting the value makes the next Update redraw even an unchanged fraction on the erased
    // line.
    lastPermille_ = -1;
}

}  // namespace tarnwick::media
