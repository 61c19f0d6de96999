// The controls of the model on the headless backend: layout, text measurement, state and
// clicks.
#include <gtest/gtest.h>

#include "support/UiTestSupport.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/GradientPanel.h"
#include "ui/Label.h"
#include "ui/ListView.h"
#include "ui/Memo.h"
#include "ui/PageBook.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"
#include "ui/RadioButton.h"

namespace tarnwick::ui {
namespace {

using ModelTest = test::HeadlessTest;

// The expected heights follow size times pixels per inch over 72, rounded half away from zero and
// negated: the default 8 points at 96 give 10.67, so -11, and 12 points give exactly -16.
TEST(Font, SizeAndHeightFollowPixelsPerInch) {
    TFont font;
    EXPECT_EQ(font.Name(), "MS Sans Serif");
    EXPECT_EQ(font.Height(), -11);
    EXPECT_EQ(font.Size(), 8);
    font.SetSize(12);
    EXPECT_EQ(font.Height(), -16);
    // Changing only the resolution leaves the stored height alone; the next SetSize(12) then gives
    // 12 * 120 / 72 = 20.
    font.SetPixelsPerInch(120);
    EXPECT_EQ(font.Height(), -16);  // kept
    font.SetSize(12);
    EXPECT_EQ(font.Height(), -20);
    font.SetHeight(-32);
    EXPECT_EQ(font.Size(), 19);     // 32 * 72 / 120 = 19.2
    // A resolution of zero is not kept; the font falls back to 96.
    font.SetPixelsPerInch(0);
    EXPECT_EQ(font.PixelsPerInch(), 96);
    // Three changes are expected: one each for the name, the style and the assignment of a fresh
    // font.
    int changes = 0;
    font.OnChange = [&changes] { ++changes; };
    font.SetName("Times New Roman");
    font.SetStyle(fsBold | fsItalic);
    font = TFont();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(font.Name(), "MS Sans Serif");
    EXPECT_TRUE(font.OnChange);  // assignment keeps the owner's callback
}

// 1 * 150 / 100 = 1.5 rounds to 2, 4.5 to 5 and -4.5 to -5; a zero divisor gives -1, and 2e9 * 3
// only fits once the product is widened to 64 bits.
TEST(Font, MulDivRoundsHalfAwayFromZero) {
    EXPECT_EQ(MulDiv(1, 150, 100), 2);
    EXPECT_EQ(MulDiv(3, 150, 100), 5);
    EXPECT_EQ(MulDiv(-3, 150, 100), -5);
    EXPECT_EQ(MulDiv(12, 96, 72), 16);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    EXPECT_EQ(MulDiv(2000000000, 3, 4), 1500000000);  // 64-bit product
}

// The holder is 108 x 58 and its client area is inset by 4 on every side, so the alClient child
// spans 4..104 by 4..54 and sits at 10 + 4, 20 + 4 on the form.
TEST_F(ModelTest, PanelsInsetTheirClientAreaAndAlignChildren) {
    TForm form;
    form.SetClientSize(441, 273);
    auto* holder = form.Create<TPanel>();
    holder->SetBevelInner(bvLowered);
    holder->SetBorderWidth(2);
    auto* inside = holder->Create<TPanel>();
    inside->SetAlign(alClient);
    holder->SetBounds(10, 20, 108, 58);
    // Raised outer bevel 1 + border 2 + lowered inner bevel 1.
    EXPECT_EQ(inside->BoundsRect(), (TRect{4, 4, 104, 54}));
    EXPECT_EQ(inside->PositionOnForm(), (TPoint{14, 24}));

    auto* bar = holder->Create<TPanel>();
    bar->SetHeight(20);
    bar->SetAlign(alBottom);
    // A 20-pixel alBottom bar takes 34..54 of the client area, and the alClient panel shrinks to
    // end at 34.
    EXPECT_EQ(bar->BoundsRect(), (TRect{4, 34, 104, 54}));
    EXPECT_EQ(inside->BoundsRect(), (TRect{4, 4, 104, 34}));
    bar->Hide();  // a hidden bar leaves its room to the client control
    EXPECT_EQ(inside->BoundsRect(), (TRect{4, 4, 104, 54}));
    // The insets of 4 exceed a zero-sized holder, but the child's size stays at 0 instead of going
    // negative.
    holder->SetBounds(0, 0, 0, 0);  // zero size: nothing negative
    EXPECT_EQ(inside->Width(), 0);
    EXPECT_EQ(inside->Height(), 0);
}

// The label is created after the form's font is set and copies its height and colour.
TEST_F(ModelTest, ControlsTakeTheParentsFontAndDestroyWithIt) {
    auto form = std::make_unique<TForm>();
    form->Font().SetHeight(-13);
    form->Font().SetColor(clBlack);
    auto* label = form->Create<TLabel>();
    label->SetName("Label1");
    EXPECT_EQ(label->Font().Height(), -13);
    EXPECT_EQ(label->Font().Color(), clBlack);
    EXPECT_EQ(form->FindComponent("Label1"), label);
    // Destroying the label removes it from both the name lookup and the form's control list.
    form->DestroyComponent(label);
    EXPECT_EQ(form->FindComponent("Label1"), nullptr);
    EXPECT_TRUE(form->Controls().empty());
}

// Auto-sized width is the character count after ampersand handling times the character width;
// "&Next >>" shows as 7 characters, 7 * 8 = 56, on one line of 20.
TEST_F(ModelTest, LabelsSizeThemselvesByTheDocumentedRule) {
    TForm form;
    auto* label = form.Create<TLabel>();
    label->Font().SetHeight(-16);          // 8 pixels a character, lines of 20
    label->SetCaption("&Next >>");        // "Next >>": 7 characters
    EXPECT_EQ(label->DisplayText(), "Next >>");
    EXPECT_EQ(label->Width(), 56);
    EXPECT_EQ(label->Height(), 20);
    label->SetCaption("");                 // an empty caption: one empty line
    EXPECT_EQ(label->Width(), 0);
    EXPECT_EQ(label->Height(), 20);
    // A doubled ampersand shows as one, leaving 5 characters; with bold each takes 9 pixels, 45 in
    // all.
    label->SetCaption("a && b");
    EXPECT_EQ(label->DisplayText(), "a & b");
    label->Font().SetStyle(fsBold);        // a pixel more per character
    EXPECT_EQ(label->Width(), 5 * 9);

    // Wrapped labels keep the width they are given and grow in height: 50 pixels hold 10
    // characters, giving two lines of 12, while 20 pixels hold only 4, so four words make 48.
    auto* wrapped = form.Create<TLabel>();
    wrapped->Font().SetHeight(-10);        // 5 pixels a character, lines of 12
    wrapped->SetWordWrap(true);
    wrapped->SetWidth(50);                 // 10 characters a line
    wrapped->SetCaption("one two three four");
    EXPECT_EQ(wrapped->Width(), 50);
    EXPECT_EQ(wrapped->Height(), 24);      // "one two" / "three four" (10 characters: fits)
    wrapped->SetWidth(20);                 // every word on its own line
    EXPECT_EQ(wrapped->Height(), 48);

    // With auto-size off, the bounds 16, 8, 313 wide and 33 high stay as set whatever the
    // caption's length.
    auto* fixed = form.Create<TLabel>();
    fixed->SetAutoSize(false);
    fixed->SetBounds(16, 8, 313, 33);
    fixed->SetCaption("Tarnwick is De-Compressing files needed to Setup the Wizard. Please Standby.");
    EXPECT_EQ(fixed->BoundsRect(), (TRect{16, 8, 329, 41}));
}

// The panel has no outer bevel, so its 800 x 600 client area starts at 0, 0 and the bottom-aligned
// label is laid against y = 600.
TEST_F(ModelTest, AutoSizedLabelsKeepTheirSizeAndFollowTheirAlignment) {
    TForm form;
    auto* banner = form.Create<TPanel>();
    banner->SetBevelOuter(bvNone);
    banner->SetBounds(0, 0, 800, 600);
    auto* bottom = banner->Create<TShadowLabel>();
    bottom->Font().SetHeight(-12);  // 6 a character, lines of 15
    bottom->SetAlignment(taCenter);
    bottom->SetAlign(alBottom);
    bottom->SetCaption("www.example.com");
    // One line of 15 plus the shadow of 1 gives 16 rows, 584..600; two lines give 31, 569..600,
    // and returning to one line shrinks it back.
    EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 584, 800, 600}));  // full width, text height + shadow
    bottom->SetCaption("a\nb");  // two lines: taller, still along the bottom edge
    EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 569, 800, 600}));
    bottom->SetCaption("x");
    EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 584, 800, 600}));
    // The bottom-aligned label stretches to the parent's new width while keeping its text height.
    banner->SetWidth(1024);
    EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 584, 1024, 600}));

    auto* line = banner->Create<TLabel>();
    line->Font().SetHeight(-12);
    line->SetCaption("Setup");
    // "Setup" is 5 * 6 = 30 wide, so an auto-sized label ignores the 300 until auto-size is turned
    // off.
    line->SetWidth(300);  // an auto-sized label snaps back to its text
    EXPECT_EQ(line->Width(), 30);
    line->SetAutoSize(false);
    line->SetWidth(300);
    EXPECT_EQ(line->Width(), 300);
}

// 5 characters of 16 pixels are 80 wide and the line is 40 high; the shadow of 1 adds one pixel to
// each, giving 81 by 41.
TEST_F(ModelTest, ShadowLabelsGrowByTheShadow) {
    TForm form;
    auto* label = form.Create<TShadowLabel>();
    label->Font().SetName("Times New Roman");
    label->Font().SetHeight(-32);  // 16 a character, lines of 40
    label->SetCaption("Setup");
    EXPECT_EQ(label->ShadowColor(), clBlack);
    EXPECT_EQ(label->ShadowSize(), 1);
    EXPECT_EQ(label->Width(), 81);
    EXPECT_EQ(label->Height(), 41);
    // A negative shadow size is clamped to 0, which drops the width back to the bare text.
    label->SetShadowSize(-3);
    EXPECT_EQ(label->ShadowSize(), 0);
    EXPECT_EQ(label->Width(), 80);
}

// Click reports whether OnClick ran; it is refused before the form is shown, when the button is
// disabled or hidden, or when a parent panel is disabled.
TEST_F(ModelTest, ClicksFireOnlyOnShowingEnabledControls) {
    TForm form;
    auto* button = form.Create<TButton>();
    int clicks = 0;
    button->OnClick = [&clicks] { ++clicks; };
    EXPECT_FALSE(headless::Click(*button));  // the form is not shown yet
    form.Show();
    EXPECT_TRUE(headless::Click(*button));
    button->SetEnabled(false);
    EXPECT_FALSE(headless::Click(*button));
    button->SetEnabled(true);
    button->Hide();
    EXPECT_FALSE(headless::Click(*button));
    button->Show();
    auto* panel = form.Create<TPanel>();
    auto* inner = panel->Create<TButton>();
    inner->OnClick = [&clicks] { clicks += 10; };
    panel->SetEnabled(false);
    EXPECT_FALSE(headless::Click(*inner));
    panel->SetEnabled(true);
    EXPECT_TRUE(headless::Click(*inner));
    // One click of the button adds 1 and one click of the inner button adds 10.
    EXPECT_EQ(clicks, 11);
}

// Radio buttons group by parent: checking one clears its siblings under the same panel but not the
// radio button placed directly on the form.
TEST_F(ModelTest, RadioButtonsUncheckTheirGroupAndCheckBoxesToggle) {
    TForm form;
    form.Show();
    auto* page = form.Create<TPanel>();
    auto* reboot = page->Create<TRadioButton>();
    auto* launch = page->Create<TRadioButton>();
    auto* back = page->Create<TRadioButton>();
    auto* other = form.Create<TRadioButton>();  // another parent: another group
    other->SetChecked(true);
    reboot->SetChecked(true);
    std::string clicked;
    launch->OnClick = [&] { clicked += "launch"; };
    EXPECT_TRUE(headless::Click(*launch));
    EXPECT_EQ(clicked, "launch");
    EXPECT_FALSE(reboot->Checked());
    EXPECT_TRUE(launch->Checked());
    EXPECT_FALSE(back->Checked());
    EXPECT_TRUE(other->Checked());
    // Setting Checked in code clears the group just as a click does.
    back->SetChecked(true);
    EXPECT_FALSE(launch->Checked());

    auto* box = form.Create<TCheckBox>();
    box->SetCaption("Add Folder to Desktop");
    // Each click of a check box flips its state.
    EXPECT_TRUE(headless::Click(*box));
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(headless::Click(*box));
    EXPECT_FALSE(box->Checked());
}

// Every page takes the book's full bounds, and only the page at PageIndex shows, so a button on
// page 1 cannot be clicked at first.
TEST_F(ModelTest, PageBookShowsOnePageAndReportsChanges) {
    TForm form;
    form.Show();
    auto* book = form.Create<TPageBook>();
    book->SetBounds(0, 0, 300, 200);
    for (const char* name : {"page1", "Page2", "Page3"}) book->AddPage(name);
    auto* next = book->Page(1)->Create<TButton>();
    EXPECT_EQ(book->PageIndex(), 0);
    EXPECT_EQ(book->Page(2)->BoundsRect(), (TRect{0, 0, 300, 200}));
    EXPECT_FALSE(headless::Click(*next));  // on a hidden page

    std::vector<int> seen;
    // The handler changes the page again from inside itself; the nested change raises its own
    // event, so both 1 and 2 are recorded.
    book->OnPageChanged = [&] {
        seen.push_back(book->PageIndex());
        if (book->PageIndex() == 1) book->SetPageIndex(2);  // passed over at once
    };
    book->SetPageIndex(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(book->ActivePage(), "Page3");
    EXPECT_FALSE(book->Page(1)->Visible());
    // Neither setting to the current page nor to an index past the last page raises an event.
    book->SetPageIndex(2);   // unchanged: no event
    book->SetPageIndex(7);   // no such page: ignored
    EXPECT_EQ(seen.size(), 2u);
    // Page names are matched with their exact letter case.
    EXPECT_TRUE(book->SetActivePage("page1"));
    EXPECT_FALSE(book->SetActivePage("PAGE1"));
    EXPECT_EQ(book->PageIndex(), 0);
}

TEST_F(ModelTest, ListViewRowsKeepOrderAndChecks) {
    TForm form;
    form.Show();
    auto* view = form.Create<TListView>();
    view->AddColumn("Program to Add", 205);
    view->AddColumn("Where to Add", 110);
    view->UseSystemSmallImages(true);
    // Only the "Desktop" row starts checked; each row has image index 3 and one sub-item.
    for (const char* where : {"StartMenu", "Desktop", "Quick Launch"})
        view->AddItem({"Editor", 3, {where}, std::string(where) == "Desktop"});
    EXPECT_EQ(view->ItemCount(), 3);
    EXPECT_EQ(view->Item(2).SubItems.at(0), "Quick Launch");
    // Without check boxes the check click is refused, and the check state does not change.
    EXPECT_FALSE(headless::ClickItemCheck(*view, 0));  // no check boxes yet
    view->SetCheckboxes(true);
    int reported = -1;
    view->OnItemChecked = [&](int index) { reported = index; };
    // Row 0 starts unchecked, so the click checks it and reports index 0; index 3 lies past the
    // three rows and is refused.
    EXPECT_TRUE(headless::ClickItemCheck(*view, 0));
    EXPECT_EQ(reported, 0);
    EXPECT_TRUE(view->ItemChecked(0));
    EXPECT_TRUE(view->ItemChecked(1));
    EXPECT_FALSE(view->ItemChecked(2));
    EXPECT_FALSE(headless::ClickItemCheck(*view, 3));
    // Turning check boxes off and on again keeps each row's checked state.
    view->SetCheckboxes(false);
    view->SetCheckboxes(true);
    EXPECT_TRUE(view->ItemChecked(0));  // kept across the switch
    view->ClearItems();
    EXPECT_EQ(view->ItemCount(), 0);
}

TEST_F(ModelTest, ProgressBarKeepsThePositionInRange) {
    TForm form;
    auto* bar = form.Create<TProgressBar>();
    bar->SetMax(2);
    bar->SetPosition(0);
    // Five steps of 1 from 0 stop at the maximum of 2.
    for (int i = 0; i < 5; ++i) bar->StepBy(1);
    EXPECT_EQ(bar->Position(), 2);
    // With the maximum below the minimum, the maximum is raised to 10, and every position, -4
    // included, then clamps to 10.
    bar->SetRange(10, 5);  // max below min
    EXPECT_EQ(bar->Max(), 10);
    EXPECT_EQ(bar->Position(), 10);
    bar->SetPosition(-4);
    EXPECT_EQ(bar->Position(), 10);
}

TEST_F(ModelTest, MemoLinesAndText) {
    TForm form;
    auto* memo = form.Create<TMemo>();
    // CR LF, a lone LF and a lone CR each end a line, and the two CR LF pairs in a row leave one
    // empty line.
    memo->SetText("Install To: C:\\App\r\n\r\nFolders:\nEditor: Editor\rlast");
    EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"Install To: C:\\App", "", "Folders:", "Editor: Editor", "last"}));
    memo->Clear();
    memo->AddLine("a");
    memo->AddLine("b");
    // Text joins the lines with CR LF and adds no trailing break.
    EXPECT_EQ(memo->Text(), "a\r\nb");
}

TEST_F(ModelTest, GradientPanelPaintsInsideItsOuterBevel) {
    TForm form;
    auto* banner = form.Create<TGradientPanel>();
    // The default raised outer bevel of 1 leaves 100 x 50 inside, so each of the 100 bands is 0.5
    // high and the first runs 0..1, offset by the bevel to 1..2.
    banner->SetBounds(0, 0, 102, 52);
    EXPECT_EQ(banner->Effect(), bdHorzIn);
    EXPECT_EQ(banner->StartColor(), clBlue);
    const auto bands = banner->Bands();
    ASSERT_EQ(bands.size(), 100u);
    EXPECT_EQ(bands.front().Bounds, (TRect{1, 1, 101, 2}));  // 0 .. round(0.5)
    EXPECT_EQ(bands.back().Bounds.Bottom, 51);
    banner->SetBevelOuter(bvNone);
    // With no bevel the ramp spans all 52 rows; band 99 starts at round(99 * 0.52) = round(51.48)
    // = 51.
    EXPECT_EQ(banner->Bands().back().Bounds, (TRect{0, 51, 102, 52}));
    // An image effect with no bitmap loaded paints one band of the start colour.
    banner->SetEffect(bdStretchImage);
    EXPECT_FALSE(banner->DrawsBitmap());  // no bitmap: the start colour
    EXPECT_EQ(banner->Bands().size(), 1u);
}

}  // namespace
}  // namespace tarnwick::ui
