// The media tool's terminal: whether someone is there to answer (the segment reader's
// questions are ui::ConsoleDialogs), and a progress bar that is only drawn on a terminal.
#pragma once

#include <string>

namespace tarnwick::media {

// Standard input and standard error are both terminals.
bool Interactive();
// Standard error is a terminal (the progress bar is drawn there).
bool ProgressVisible();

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
