// The keyboard of a form on the headless backend: Enter, Escape, Tab and Alt + accelerator,
// and where the focus goes when the focused control stops showing. The form is a small
// wizard: a page book over a button bar made after it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/UiTestSupport.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/DirectoryEdit.h"
#include "ui/Label.h"
#include "ui/Memo.h"
#include "ui/PageBook.h"
#include "ui/Panel.h"

namespace tarnwick::ui {
namespace {

using KeyboardTest = test::HeadlessTest;

struct Wizard {
    TForm* form = nullptr;
    TPageBook* book = nullptr;
    TLabel* folderLabel = nullptr;
    TDirectoryEdit* folder = nullptr;
    TCheckBox* desktop = nullptr;
    TMemo* notes = nullptr;    // editable: keeps its Enter
    TMemo* licence = nullptr;  // page 1, read-only
    TButton* finish = nullptr;  // page 1's own default button
    TButton* cancel = nullptr;
    TButton* back = nullptr;
    TButton* next = nullptr;
    std::vector<std::string> clicks;

    Wizard() {
        form = Application().CreateForm<TForm>();
        book = form->Create<TPageBook>();
        book->SetAlign(alClient);
        TPage* first = book->AddPage("first");
        TPage* second = book->AddPage("second");
        folderLabel = Named(first->Create<TLabel>(), "folderLabel");
        folderLabel->SetCaption("&Folder:");
        auto* where = Named(first->Create<TGroupBox>(), "where");
        where->SetCaption(" &Where ");
        folder = Named(where->Create<TDirectoryEdit>(), "folder");
        folderLabel->SetFocusControl(folder);
        desktop = Named(first->Create<TCheckBox>(), "desktop");
        desktop->SetCaption("Add to &Desktop");
        notes = Named(first->Create<TMemo>(), "notes");
        licence = Named(second->Create<TMemo>(), "licence");
        licence->SetReadOnly(true);
        finish = Button(second, "finish", "&Finish");
        finish->SetDefault(true);
        auto* bar = form->Create<TPanel>();
        bar->SetAlign(alBottom);
        cancel = Button(bar, "cancel", "&Cancel");
        cancel->SetCancel(true);
        back = Button(bar, "back", "<< &Back");
        back->Hide();
        next = Button(bar, "next", "&Next >>");
        next->SetDefault(true);
        book->SetPageIndex(0);
        form->Show();
    }

    template <class T>
    T* Named(T* control, const std::string& name) {
        control->SetName(name);
        return control;
    }
    TButton* Button(TControl* parent, const std::string& name, const std::string& caption) {
        auto* button = Named(parent->Create<TButton>(), name);
        button->SetCaption(caption);
        button->OnClick = [this, name] { clicks.push_back(name); };
        return button;
    }
    std::string Focused() const { return form->ActiveControl() ? form->ActiveControl()->Name() : "(none)"; }
};

TEST_F(KeyboardTest, AltAndTheAcceleratorActsOnTheControlThatShowsIt) {
    struct Case {
        char letter;
        bool used;
        const char* focused;
        const char* clicked;  // "" for no click
    };
    const Case cases[] = {
        {'F', true, "folder", ""},     // the label hands the focus to its control
        {'w', true, "folder", ""},     // the group box to its first field; any letter case
        {'D', true, "desktop", ""},    // a check box takes the focus and toggles
        {'N', true, "next", "next"},   // a button takes the focus and is pressed
        {'C', true, "cancel", "cancel"},
        {'B', false, "(none)", ""},    // Back is hidden
        {'I', false, "(none)", ""},    // Finish lies on the page that does not show
        {'X', false, "(none)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter));
        Wizard w;
        w.form->SetActiveControl(nullptr);
        EXPECT_EQ(w.form->PressAccelerator(c.letter), c.used);
        EXPECT_EQ(w.Focused(), c.focused);
        EXPECT_EQ(w.clicks, c.clicked[0] ? std::vector<std::string>{c.clicked} : std::vector<std::string>{});
        EXPECT_EQ(w.desktop->Checked(), c.letter == 'D');
    }
}

TEST_F(KeyboardTest, EnterAndEscapePressThePagesDefaultAndCancelButtons) {
    struct Case {
        const char* name;
        int page;
        const char* focus;  // the control that has the focus first; "" for none
        TDialogKey key;
        bool used;
        const char* clicked;
    };
    const Case cases[] = {
        {"Enter on a field", 0, "desktop", TDialogKey::Enter, true, "next"},
        {"Enter without focus", 0, "", TDialogKey::Enter, true, "next"},
        {"Enter on a button", 0, "cancel", TDialogKey::Enter, true, "cancel"},
        {"Enter in an editable text", 0, "notes", TDialogKey::Enter, false, ""},
        {"Enter in a read-only text", 1, "licence", TDialogKey::Enter, true, "finish"},  // the page's own default first
        {"Escape", 0, "folder", TDialogKey::Escape, true, "cancel"},
        {"Escape in an editable text", 0, "notes", TDialogKey::Escape, true, "cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wizard w;
        w.book->SetPageIndex(c.page);
        w.form->SetActiveControl(nullptr);
        if (c.focus[0]) static_cast<TControl*>(w.form->FindComponent(c.focus))->SetFocus();
        EXPECT_EQ(w.form->DialogKey(c.key), c.used);
        EXPECT_EQ(w.clicks, c.clicked[0] ? std::vector<std::string>{c.clicked} : std::vector<std::string>{});
    }

    Wizard w;  // no default button that can be pressed: Enter does nothing
    w.next->SetEnabled(false);
    EXPECT_FALSE(w.form->DialogKey(TDialogKey::Enter));
    EXPECT_TRUE(w.clicks.empty());
}

TEST_F(KeyboardTest, TabFollowsThePageThenTheButtonBarAndWrapsRound) {
    Wizard w;
    w.form->SetActiveControl(nullptr);
    std::vector<std::string> order;
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(w.form->DialogKey(TDialogKey::Tab));
        order.push_back(w.Focused());
    }
    // Labels and group boxes take no focus; hidden Back is passed over.
    EXPECT_EQ(order, (std::vector<std::string>{"folder", "desktop", "notes", "cancel", "next", "folder"}));
    EXPECT_TRUE(w.form->DialogKey(TDialogKey::ShiftTab));
    EXPECT_EQ(w.Focused(), "next");
}

TEST_F(KeyboardTest, TheFocusLeavesWhatStopsShowing) {
    Wizard w;
    EXPECT_EQ(w.Focused(), "next") << "shown: the default button has the focus";
    w.desktop->SetFocus();
    w.book->SetPageIndex(1);  // the page's own default button
    EXPECT_EQ(w.Focused(), "finish");
    w.book->SetPageIndex(0);  // Finish went with its page
    EXPECT_EQ(w.Focused(), "next");
    w.next->Hide();  // no default button left: the first tab stop
    EXPECT_EQ(w.Focused(), "folder");
}

}  // namespace
}  // namespace tarnwick::ui
