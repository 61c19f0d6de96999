// A headless toolkit with strict scripted dialogs for one test: a dialog that no answer
// was queued for fails the test, and so does an answer left unused. Header only: a test
// binary that uses it links tarnwick::ui itself.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/headless/HeadlessBackend.h"

namespace tarnwick::ui {
// Readable failure messages for rectangles, points and sizes.
inline void PrintTo(const TRect& r, std::ostream* os) { *os << "{" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << "}"; }
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }
inline void PrintTo(const TSize& s, std::ostream* os) { *os << s.Width << " x " << s.Height; }
}  // namespace tarnwick::ui

namespace tarnwick::ui::test {

// Scripted dialogs that can also act when a box is shown (a disk is "inserted" while the
// retry box waits).
class ActingDialogs : public ScriptedDialogs {
public:
    std::function<void(const std::string&)> OnMessageDlg;
    std::function<void(const std::string&)> OnShowMessage;

    ModalResult MessageDlg(const std::string& text, MsgType type, MsgButtons buttons) override {
        if (OnMessageDlg) OnMessageDlg(text);
        return ScriptedDialogs::MessageDlg(text, type, buttons);
    }
    void ShowMessage(const std::string& text) override {
        if (OnShowMessage) OnShowMessage(text);
        ScriptedDialogs::ShowMessage(text);
    }
};

class HeadlessTest : public ::testing::Test {
protected:
    HeadlessTest() {
        auto scripted = std::make_unique<ScriptedDialogs>();
        scripted->SetOnUnexpected([](const std::string& shown) { ADD_FAILURE() << "unexpected dialog: " << shown; });
        dialogs = scripted.get();
        dialogScope = std::make_unique<ScopedDialogs>(std::move(scripted));
    }
    ~HeadlessTest() override { EXPECT_EQ(dialogs->Pending(), 0u) << "answers left unused"; }

    headless::ScopedHeadless toolkit;
    headless::HeadlessBackend& backend = toolkit.Backend();
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<ScopedDialogs> dialogScope;
};

}  // namespace tarnwick::ui::test
