/*
 * Implements the headless backend: text is measured on a fixed character grid, forms are told when
 * the screen size changes, and a virtual clock drives timers through the map due_ from each
 * running timer to its next due time. Timers enter the map through TimerChanged. Advance and
 * AdvanceToNextTimer move now_ and leave the firing to FireDue, which dispatches one due timer at
 * a time. RunModal and RunLoop repeat AdvanceToNextTimer until their end condition holds or no
 * timer is left. The free functions let tests click controls, and ScopedHeadless installs a fresh
 * backend for a scope.
 */
#include "ui/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "ui/Application.h"
#include "ui/ListView.h"
#include "ui/Timer.h"

namespace tarnwick::ui::headless {

TSize HeadlessBackend::MeasureText(const TFont& font, const std::string& text, int wrapWidth) {
    const int pixelHeight = std::abs(font.Height()) > 0 ? std::abs(font.Height()) : 11;
    const int charWidth = (pixelHeight + 1) / 2 + ((font.Style() & fsBold) ? 1 : 0);
    const int lineHeight = pixelHeight * 5 / 4;
    // Split into the text's own lines first.
    std::vector<std::string> paragraphs(1);
    // "\r\n" is one break: its '\r' is skipped and the '\n' starts the next paragraph, while a
    // lone '\r' or '\n' starts one too. The empty text stays one empty paragraph.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' || text[i] == '\r') paragraphs.emplace_back();
        else paragraphs.back() += text[i];
    }
    int widest = 0;
    int lines = 0;
    for (const std::string& paragraph : paragraphs) {
        if (wrapWidth <= 0) {
            widest = std::max(widest, static_cast<int>(paragraph.size()) * charWidth);
            ++lines;
            continue;
        }
        // Fill lines word by word.
        int lineChars = -1;  // -1: empty line
        int paragraphLines = 1;
        std::size_t start = 0;
        // The test is <= so that the word after the last blank is measured too; start then passes
        // the end. Example: "ab cd" with width 6 and wrapWidth 24 gives "ab" (2), then 5 * 6 = 30
        // > 24, so 2 lines and widest 12.
        while (start <= paragraph.size()) {
            std::size_t end = paragraph.find(' ', start);
            if (end == std::string::npos) end = paragraph.size();
            const int word = static_cast<int>(end - start);
            const int joined = lineChars < 0 ? word : lineChars + 1 + word;
            // The first word of a line never breaks, so a word wider than wrapWidth stands on its
            // own line. Repeated blanks make empty words that still cost one blank each.
            if (lineChars >= 0 && joined * charWidth > wrapWidth) {
                widest = std::max(widest, lineChars * charWidth);
                ++paragraphLines;
                lineChars = word;
            } else {
                lineChars = joined;
            }
            start = end + 1;
        }
        widest = std::max(widest, std::max(lineChars, 0) * charWidth);
        lines += paragraphLines;
    }
    return {widest, lines * lineHeight};
}

void HeadlessBackend::SetScreenSize(int width, int height) {
    screen_ = {std::max(width, 0), std::max(height, 0)};
    // Negative sizes are taken as 0. Each form's ScreenChanged runs through Dispatch, one call per
    // form.
    for (TForm* form : Application().Forms()) Application().Dispatch([form] { form->ScreenChanged(); });
}

void HeadlessBackend::TimerChanged(TTimer& timer) {
    // Enabling a timer or changing its interval counts from now_ anew; a timer that is disabled or
    // has interval 0 leaves the map.
    if (timer.Running()) due_[&timer] = now_ + timer.Interval();
    else due_.erase(&timer);
}

bool HeadlessBackend::NextDue(const TTimer& timer, uint64_t& due) const {
    // The const_cast only makes the key type match for the lookup; nothing is changed.
    const auto found = due_.find(const_cast<TTimer*>(&timer));
    if (found == due_.end()) return false;
    due = found->second;
    return true;
}

void HeadlessBackend::FireDue() {
    // One timer at a time, earliest first: a handler may stop, start or destroy timers.
    for (;;) {
        TTimer* next = nullptr;
        uint64_t nextDue = 0;
        for (const auto& [timer, due] : due_)
            if (due <= now_ && (!next || due < nextDue)) {
                next = timer;
                nextDue = due;
            }
        if (!next) return;
        // The next due time is set before firing and counts from the old due time, not from now_,
        // so an overdue timer fires once per pass until it catches up. A handler that changes the
        // timer overrides this through TimerChanged. At least 1 ms keeps the loop moving.
        due_[next] = nextDue + std::max<uint32_t>(next->Interval(), 1);
        Application().Dispatch([next] { next->Fire(); });
        // Forms released by the handler are freed before the next timer fires.
        Application().FreeReleasedForms();
    }
}

void HeadlessBackend::Advance(uint64_t ms) {
    const uint64_t target = now_ + ms;
    for (;;) {
        // target + 1 stands for nothing due within ms. Example: from 0 with a 300 ms timer,
        // Advance(1000) fires at 300, 600 and 900 and leaves now_ at 1000.
        uint64_t earliest = target + 1;
        for (const auto& entry : due_) earliest = std::min(earliest, entry.second);
        if (earliest > target) break;
        // The clock never moves back when a due time already lies in the past.
        now_ = std::max(now_, earliest);
        FireDue();
    }
    now_ = target;
}

bool HeadlessBackend::AdvanceToNextTimer(const TForm* form) {
    bool found = false;
    uint64_t earliest = 0;
    for (const auto& [timer, due] : due_) {
        // With a form, only timers whose owner form it is choose the time; FireDue then fires
        // every timer due by then, whatever its form.
        if (form && timer->OwnerForm() != form) continue;
        if (!found || due < earliest) earliest = due;
        found = true;
    }
    if (!found) return false;
    now_ = std::max(now_, earliest);
    FireDue();
    return true;
}

void HeadlessBackend::RunModal(TForm& form) {
    // Each pass fires at least one timer, so the loop ends once the form ends its modal showing or
    // has no running timer.
    while (!form.ModalEnded())
        if (!AdvanceToNextTimer(&form)) return;
}

void HeadlessBackend::RunLoop(TApplication& application) {
    while (!application.Terminated() && application.MainForm()) {
        // Forms released during the last fire are freed before checking for timers again.
        application.FreeReleasedForms();
        if (!AdvanceToNextTimer(nullptr)) return;
    }
}

HeadlessBackend& Current() {
    auto* backend = dynamic_cast<HeadlessBackend*>(&CurrentBackend());
    if (!backend) throw std::logic_error("The toolkit backend in use is not the headless one");
    return *backend;
}

bool Click(TControl& control) {
    if (!control.Showing() || !control.EffectivelyEnabled()) return false;
    Application().Dispatch([&control] { control.Click(); });
    Application().FreeReleasedForms();
    return true;
}

bool ClickItemCheck(TListView& view, int index) {
    if (!view.Showing() || !view.EffectivelyEnabled() || !view.Checkboxes()) return false;
    if (index < 0 || index >= view.ItemCount()) return false;
    // The new state is the opposite of the row's current one, reported as if the backend saw it
    // change.
    Application().Dispatch([&view, index] { view.CheckChangedByBackend(index, !view.ItemChecked(index)); });
    return true;
}

ScopedHeadless::ScopedHeadless() {
    // Resetting before installing means the fresh backend starts with no forms of the previous
    // one; the destructor resets again before giving the previous backend back.
    Application().Reset();
    auto backend = std::make_unique<HeadlessBackend>();
    backend_ = backend.get();
    previous_ = InstallBackend(std::move(backend));
}

ScopedHeadless::~ScopedHeadless() {
    Application().Reset();
    InstallBackend(std::move(previous_));
}

}  // namespace tarnwick::ui::headless
