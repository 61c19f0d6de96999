/*
 * Keeps the single application: the forms it owns, the main form, a queue of forms to free, the
 * terminated flag and the cursor. Run shows the main form through Dispatch, lets the backend run
 * the loop, then frees every owned form, main form last. All freeing goes through FreeForm, which
 * runs OnDestroy under Dispatch before it destroys the form.
 */
#include "ui/Application.h"

#include <algorithm>
#include <stdexcept>

namespace tarnwick::ui {

TApplication& Application() {
    // Never destroyed: forms and timers may still talk to it while the process ends.
    static auto* application = new TApplication;
    return *application;
}

TApplication::~TApplication() = default;

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    if (!mainForm_) mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

std::vector<TForm*> TApplication::Forms() const {
    std::vector<TForm*> forms;
    for (const auto& form : forms_) forms.push_back(form.get());
    return forms;
}

void TApplication::Run() {
    // Showing the main form runs handlers that may terminate the application, so the flag is
    // checked again before the loop starts.
    if (mainForm_ && !terminated_) {
        TForm* main = mainForm_;
        Dispatch([main] { main->Show(); });
    }
    if (mainForm_ && !terminated_) CurrentBackend().RunLoop(*this);
    FreeReleasedForms();
    // Every form goes, the main form last.
    std::vector<TForm*> order;
    for (const auto& form : forms_)
        if (form.get() != mainForm_) order.push_back(form.get());
    if (mainForm_) order.push_back(mainForm_);
    for (TForm* form : order) FreeForm(form);
}

void TApplication::ProcessMessages() {
    CurrentBackend().ProcessMessages();
    FreeReleasedForms();
}

void TApplication::Dispatch(const std::function<void()>& handler) {
    try {
        // Any throw, standard or not, is caught here, so a handler's exception never leaves the
        // message loop.
        handler();
    } catch (const std::exception& error) {
        HandleException(error);
    } catch (...) {
        HandleException(std::runtime_error("Unknown exception"));
    }
}

void TApplication::HandleException(const std::exception& error) { CurrentDialogs().ShowException(error.what()); }

void TApplication::SetScreenCursor(TCursor cursor) {
    cursor_ = cursor;
    CurrentBackend().SetCursor(cursor);
}

int TApplication::ScreenWidth() const { return CurrentBackend().ScreenSize().Width; }
int TApplication::ScreenHeight() const { return CurrentBackend().ScreenSize().Height; }

void* TApplication::MainWindowHandle() const { return mainForm_ ? mainForm_->NativeHandle() : nullptr; }

void TApplication::ScheduleRelease(TForm* form) {
    // A form released twice before the queue is drained is queued only once.
    if (std::find(released_.begin(), released_.end(), form) == released_.end()) released_.push_back(form);
}

void TApplication::FreeReleasedForms() {
    // Takes the front each time instead of iterating, because freeing runs OnDestroy, which may
    // release more forms or remove queued ones.
    while (!released_.empty()) {
        TForm* form = released_.front();
        released_.erase(released_.begin());
        FreeForm(form);
    }
}

void TApplication::FreeForm(TForm* form) {
    auto owned = std::find_if(forms_.begin(), forms_.end(), [form](const auto& f) { return f.get() == form; });
    if (owned == forms_.end()) return;
    Dispatch([form] { form->DoDestroy(); });
    // Found again: the handler may have freed other forms.
    owned = std::find_if(forms_.begin(), forms_.end(), [form](const auto& f) { return f.get() == form; });
    if (owned == forms_.end()) return;
    // The form leaves forms_ before it is destroyed, so when its destructor calls FormGone it is
    // no longer listed.
    std::unique_ptr<TForm> going = std::move(*owned);
    forms_.erase(owned);
    going.reset();
}

void TApplication::FormGone(TForm* form) {
    if (mainForm_ == form) mainForm_ = nullptr;
    released_.erase(std::remove(released_.begin(), released_.end(), form), released_.end());
}

void TApplication::Reset() {
    // The queue is emptied first, then owned forms are freed newest first until none remain.
    released_.clear();
    while (!forms_.empty()) FreeForm(forms_.back().get());
    mainForm_ = nullptr;
    title_.clear();
    terminated_ = false;
    cursor_ = crDefault;
}

}  // namespace tarnwick::ui
