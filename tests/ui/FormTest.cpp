// Forms, the application, timers, modal showing and dialogs on the headless backend.
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/UiTestSupport.h"
#include "support/TestSupport.h"
#include "ui/Button.h"
#include "ui/DirectoryEdit.h"
#include "ui/Timer.h"

namespace tarnwick::ui {
namespace {

using FormTest = test::HeadlessTest;

TEST_F(FormTest, MaximisedFormsFollowTheScreenAndFireResize) {
    // The first form created becomes the main form.
    auto* form = Application().CreateForm<TForm>();
    std::vector<TSize> sizes;
    form->OnResize = [&] { sizes.push_back({form->ClientWidth(), form->ClientHeight()}); };
    form->SetBorderStyle(bsNone);
    // Maximising a borderless form fills the default 800x600 screen and fires OnResize, which
    // gives the first logged size.
    form->SetWindowState(wsMaximized);
    EXPECT_EQ(form->BoundsRect(), (TRect{0, 0, 800, 600}));
    backend.SetScreenSize(1024, 768);
    EXPECT_EQ(sizes, (std::vector<TSize>{{800, 600}, {1024, 768}}));
    EXPECT_EQ(Application().ScreenWidth(), 1024);

    auto* dialog = Application().CreateForm<TForm>();
    dialog->SetClientSize(339, 71);
    dialog->SetPosition(poScreenCenter);
    dialog->Show();
    // The integer halves are 169 and 35, so the left edge is 512 - 169 = 343 and the right edge is
    // 343 + 339 = 682.
    EXPECT_EQ(dialog->BoundsRect(), (TRect{343, 349, 682, 420}));  // 1024/2 - 339/2, 768/2 - 71/2
    backend.SetScreenSize(640, 480);
    EXPECT_EQ(dialog->Width(), 339);  // not maximised: unchanged
}

// The bootstrap window's pattern: shown modally, a timer starts the work one second later,
// the work closes the window, which frees itself.
class Worker : public TForm {
public:
    Worker(TComponent* owner, std::vector<std::string>& log) : TForm(owner), log_(log) {
        // The timer starts disabled, so the one-second count begins only when OnShow enables it.
        timer = Create<TTimer>();
        timer->SetEnabled(false);
        timer->OnTimer = [this] {
            // Disabling first makes it fire once. ProcessMessages inside the handler exercises
            // nested message processing during a timer event.
            timer->SetEnabled(false);
            log_.push_back("timer at " + std::to_string(headless::Current().Now()));
            Application().ProcessMessages();
            Close();
        };
        OnShow = [this] {
            log_.push_back("show");
            timer->SetEnabled(true);
        };
        OnClose = [this](TCloseAction& action) {
            log_.push_back("close");
            // caFree makes Close schedule the form's destruction rather than only hiding it.
            action = caFree;
        };
        OnDestroy = [this] { log_.push_back("destroy"); };
    }
    TTimer* timer = nullptr;

private:
    std::vector<std::string>& log_;
};

TEST_F(FormTest, ShowModalRunsTheFormsTimersUntilItCloses) {
    std::vector<std::string> log;
    auto* main = Application().CreateForm<TForm>();
    auto* worker = Application().CreateForm<Worker>(log);
    EXPECT_EQ(Application().MainForm(), main);
    // With no modal result set, closing ends ShowModal with Cancel. The timer fired at 1000 on the
    // headless clock, one default interval after the show.
    EXPECT_EQ(worker->ShowModal(), ModalResult::Cancel);
    EXPECT_EQ(log, (std::vector<std::string>{"show", "timer at 1000", "close"}));
    EXPECT_FALSE(worker->Visible());
    EXPECT_EQ(Application().Forms().size(), 2u);  // freed at the next pass of the loop
    Application().ProcessMessages();
    EXPECT_EQ(log.back(), "destroy");
    EXPECT_EQ(Application().Forms(), (std::vector<TForm*>{main}));
}

TEST_F(FormTest, ShowModalReturnsWhenNoTimerIsLeft) {
    auto* form = Application().CreateForm<TForm>();
    auto* idle = Application().CreateForm<TForm>();
    // With no enabled timer there is nothing to wait for, so ShowModal returns None at once.
    EXPECT_EQ(idle->ShowModal(), ModalResult::None);
    auto* button = idle->Create<TButton>();
    button->SetModalResult(ModalResult::Ok);
    auto* timer = idle->Create<TTimer>();
    timer->SetInterval(250);
    int ticks = 0;
    timer->OnTimer = [&] {
        // The third tick, at 3 x 250 = 750 ms, clicks a button whose modal result Ok ends the
        // modal loop; the clock stops exactly there.
        if (++ticks == 3) headless::Click(*button);
    };
    EXPECT_EQ(idle->ShowModal(), ModalResult::Ok);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(backend.Now(), 750u);
    EXPECT_NE(form, nullptr);
}

TEST_F(FormTest, TimersFireAsTheClockAdvances) {
    TForm form;
    auto* timer = form.Create<TTimer>();  // enabled, 1000 ms by default
    int fired = 0;
    timer->OnTimer = [&] { ++fired; };
    // 999 ms falls short of the first tick. 2001 more reaches 3000 ms and fires at 1000, 2000 and
    // 3000.
    backend.Advance(999);
    EXPECT_EQ(fired, 0);
    backend.Advance(2001);
    EXPECT_EQ(fired, 3);
    timer->SetEnabled(false);
    backend.Advance(5000);
    EXPECT_EQ(fired, 3);
    timer->SetInterval(100);
    timer->SetEnabled(true);  // counts anew from now
    // After re-enabling, the 100 ms interval counts from the current time, so 150 ms holds exactly
    // one tick.
    backend.Advance(150);
    EXPECT_EQ(fired, 4);
    timer->SetInterval(0);
    // An interval of 0 leaves no pending timer.
    EXPECT_FALSE(backend.AdvanceToNextTimer());
    form.DestroyComponent(timer);
    backend.Advance(1000);  // a destroyed timer is forgotten
    EXPECT_EQ(fired, 4);
}

TEST_F(FormTest, RunEndsWhenTheMainFormClosesAndFreesEveryForm) {
    std::vector<std::string> log;
    auto* wizard = Application().CreateForm<TForm>();
    Application().SetTitle("Tarnwick 2000");
    auto* start = wizard->Create<TTimer>();
    start->SetEnabled(false);
    wizard->OnShow = [&] { start->SetEnabled(true); log.push_back("show"); };
    start->OnTimer = [&] { start->SetEnabled(false); wizard->Close(); };
    // Minimising from inside OnCloseQuery must not stop the close that follows.
    wizard->OnCloseQuery = [&](bool& canClose) { log.push_back("query"); canClose = true; wizard->SetWindowState(wsMinimized); };
    wizard->OnClose = [&](TCloseAction&) { log.push_back("close"); };
    wizard->OnDestroy = [&] { log.push_back("destroy"); };
    auto* other = Application().CreateForm<TForm>();
    other->OnDestroy = [&] { log.push_back("other destroyed"); };
    Application().Run();
    EXPECT_TRUE(Application().Terminated());
    // When Run ends it frees every form, and the log shows the other form destroyed before the
    // main form.
    EXPECT_EQ(log, (std::vector<std::string>{"show", "query", "close", "other destroyed", "destroy"}));
    EXPECT_TRUE(Application().Forms().empty());
    EXPECT_EQ(Application().MainForm(), nullptr);
}

TEST_F(FormTest, CloseQueryCanRefuseAndHandlersMayDetachThemselves) {
    auto* form = Application().CreateForm<TForm>();
    auto* second = Application().CreateForm<TForm>();
    second->Show();
    auto* cancel = second->Create<TButton>();
    bool allow = false;
    second->OnCloseQuery = [&](bool& canClose) {
        canClose = allow;
        // The click that runs this handler still has to finish after its own OnClick is cleared.
        cancel->OnClick = nullptr;  // detaches the handler that is running
    };
    cancel->OnClick = [&] { second->Close(); };
    headless::Click(*cancel);
    // A refused close leaves the form shown.
    EXPECT_TRUE(second->Visible());
    EXPECT_FALSE(cancel->OnClick);
    allow = true;
    second->Close();
    EXPECT_FALSE(second->Visible());
    EXPECT_NE(form, nullptr);
}

TEST_F(FormTest, AnExceptionEscapingAHandlerShowsTheErrorBox) {
    TForm form;
    form.Show();
    auto* button = form.Create<TButton>();
    button->OnClick = [] { throw std::runtime_error("Cannot open file C:\\x"); };
    // The escaping exception is caught by the click dispatch and shown as an "exception" box.
    // Click still returns true, and this queued Ok answers that box, so the fixture's check finds
    // no answer left.
    dialogs->Push(ModalResult::Ok);
    EXPECT_TRUE(headless::Click(*button));
    ASSERT_EQ(dialogs->History().size(), 1u);
    EXPECT_EQ(dialogs->History()[0].Kind, "exception");
    EXPECT_EQ(dialogs->History()[0].Text, "Cannot open file C:\\x");
}

TEST(Dialogs, ANoDialogProcessFailsLoudly) {
    // A plain TEST, so no fixture dialogs exist. With dialogs explicitly absent, asking for them
    // throws, and the escaping handler exception turns into that logic_error instead of being
    // swallowed.
    ScopedDialogs none(nullptr);
    EXPECT_FALSE(DialogsInstalled());
    EXPECT_THROW(CurrentDialogs(), std::logic_error);
    // An escaping exception then does not vanish either.
    headless::ScopedHeadless toolkit;
    TForm form;
    form.Show();
    auto* button = form.Create<TButton>();
    button->OnClick = [] { throw std::runtime_error("boom"); };
    EXPECT_THROW(headless::Click(*button), std::logic_error);
}

TEST(Dialogs, StrictModeReportsUnexpectedDialogs) {
    ScriptedDialogs dialogs;
    std::vector<std::string> unexpected;
    dialogs.SetOnUnexpected([&](const std::string& shown) { unexpected.push_back(shown); });
    dialogs.Push(ModalResult::Yes);
    EXPECT_EQ(dialogs.MessageDlg("Remove?", MsgType::Confirmation, MsgButtons::YesNoAll), ModalResult::Yes);
    // An unanswered MessageDlg returns No and an unanswered InputQuery returns false. Each
    // unanswered dialog is reported as "kind: text", with InputQuery fields joined by "|".
    EXPECT_EQ(dialogs.MessageDlg("Again?", MsgType::Confirmation, MsgButtons::YesNoAll), ModalResult::No);
    std::string value = "a:\\";
    EXPECT_FALSE(dialogs.InputQuery("Disk", "Directory Path:", value));
    dialogs.ShowMessage("done");
    EXPECT_EQ(unexpected, (std::vector<std::string>{"message: Again?", "input: Disk|Directory Path:|a:\\", "show: done"}));

    ScriptedDialogs lenient;  // without the callback, plain boxes take no answer
    lenient.ShowMessage("x");
    lenient.Push(ModalResult::Ok, "C:\\Folder");
    std::string folder = "C:\\";
    EXPECT_TRUE(lenient.SelectDirectory("Select Directory", folder));
    EXPECT_EQ(folder, "C:\\Folder");
}

class DirectoryEditTest : public test::HeadlessTest {
protected:
    // Built after the HeadlessTest base and destroyed before the base's pending-answer check,
    // giving Browse a scratch folder to create folders in.
    tarnwick::test::VirtualWindows windows;
};

TEST_F(DirectoryEditTest, BrowseCreatesAMissingFolderAfterAsking) {
    TForm form;
    auto* edit = form.Create<TDirectoryEdit>();
    edit->SetButtonHint("Browse for Directory");
    edit->SetText(windows.Scratch());
    int changes = 0;
    edit->OnChange = [&] { ++changes; };
    const std::string wanted = windows.Scratch() + "New\\Deeper";

    // Each Browse takes two answers: one for the folder selection, and one for the create question
    // when the folder is missing.
    dialogs->Push(ModalResult::Ok, wanted);
    dialogs->Push(ModalResult::No);
    EXPECT_FALSE(edit->Browse());
    EXPECT_FALSE(windows.Exists(wanted));
    EXPECT_EQ(edit->Text(), windows.Scratch());

    dialogs->Push(ModalResult::Ok, wanted);
    dialogs->Push(ModalResult::Yes);
    // Yes creates "Deeper" together with its missing parent "New", sets the text and fires
    // OnChange once.
    EXPECT_TRUE(edit->Browse());
    EXPECT_TRUE(windows.Exists(wanted));
    EXPECT_EQ(edit->Text(), wanted);
    EXPECT_EQ(changes, 1);
    // History keeps both rounds: entries 0 and 2 are the selections ("title|start folder"), and
    // entries 1 and 3 are the create questions.
    EXPECT_EQ(dialogs->History()[0].Text, "Select Directory|" + windows.Scratch());
    EXPECT_EQ(dialogs->History()[3].Text, "The folder " + wanted + " does not exist. Create it?");

    // Cancelling the selection ends Browse before any question and leaves the text as it was.
    dialogs->Push(ModalResult::Cancel);
    EXPECT_FALSE(edit->Browse());
    EXPECT_EQ(edit->Text(), wanted);
}

}  // namespace
}  // namespace tarnwick::ui
