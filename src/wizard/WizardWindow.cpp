/*
 * Builds and drives the setup window: a maximised borderless form whose gradient banner carries
 * four text lines and a logo, and whose centred panel holds an eight-page book above a button bar.
 * The constructor builds every control in code; FormCreate adds the status marks and licence memo
 * and prepares the workspace. In install mode FormShow arms Timer1, whose one tick runs the unzip
 * form modally, loads the licence and opens the first page; each page change goes through
 * Notebook1PageChanged and PageEntry, and entering the install page runs install::RunInstall
 * through InstallPageOfWizard. In uninstall mode FormShow opens the uninstall page and removeClick
 * runs the removal through UninstallPageOfWizard. The failure, completion and run flags set along
 * the way decide ExitCode.
 */
#include "wizard/WizardWindow.h"

#include <algorithm>

#include "bootstrap/MediaExpansion.h"
#include "install/InstallDirectory.h"
#include "install/InstallRun.h"
#include "platform/Platform.h"
#include "startup/ExitCode.h"
#include "startup/InstallPlan.h"
#include "startup/SetupLog.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "utilities/TreeRemoval.h"
#include "uninstall/SelfRemoval.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::wizard {

namespace {

// How many of the items an uninstall left in place its closing box names.
constexpr size_t kKeptLinesShown = 12;

// A round status mark of 12 x 12 pixels in one colour on white (white is the transparent
// colour of the bottom-left pixel).
ui::TPictureRef StatusMarkPicture(ui::TColor color) {
    // Coordinates are doubled so the centre falls at 0: dx runs over odd values -11 to 11, and a
    // pixel is coloured when dx*dx+dy*dy is at most 100. E.g. the corner (0,0) gives 242 and stays
    // white; (1,5) gives 82 and takes the colour, leaving a disc of about ten pixels with a white
    // rim.
    constexpr int size = 12;
    // Every byte starts at 255, so uncoloured pixels are opaque white and the alpha byte of
    // coloured ones stays 255.
    std::vector<uint8_t> rgba(size * size * 4, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
            if (dx * dx + dy * dy > (size - 2) * (size - 2)) continue;
            uint8_t* p = &rgba[static_cast<std::size_t>((y * size + x) * 4)];
            p[0] = ui::RedOf(color);
            p[1] = ui::GreenOf(color);
            p[2] = ui::BlueOf(color);
        }
    return ui::TPicture::FromPixels(size, size, std::move(rgba));
}

// The banner's design bitmap: a soft blue band from top to bottom, shown by the bitmap
// effects until the script names a bitmap of its own.
ui::TPictureRef BannerDesignBitmap() {
    // Red stays 0, green rises from 0 to 63 and blue from 96 to 222 down the 64 rows; each column
    // is the same.
    constexpr int width = 4, height = 64;
    std::vector<uint8_t> rgba(width * height * 4, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
            p[0] = 0;
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(96 + y * 2);
        }
    return ui::TPicture::FromPixels(width, height, std::move(rgba));
}

// Creates a T owned by parent, names it and places it; the helper behind most controls of the
// design.
template <class T>
T* Make(ui::TControl* parent, const std::string& name, int left, int top, int width, int height) {
    T* control = parent->Create<T>();
    control->SetName(name);
    control->SetBounds(left, top, width, height);
    return control;
}

ui::TLabel* MakeLabel(ui::TControl* parent, const std::string& name, int left, int top, const std::string& caption,
                      int wrapWidth = 0, bool bold = false) {
    // A wrapped label keeps its width and takes the height of its text: the width is set
    // once wrapping is on, before the text comes.
    auto* label = parent->Create<ui::TLabel>();
    label->SetName(name);
    label->SetTransparent(true);
    if (wrapWidth > 0) label->SetWordWrap(true);
    // Labels passed no wrap width start 0 wide; their callers turn AutoSize on afterwards.
    label->SetBounds(left, top, wrapWidth, 13);
    if (bold) label->Font().SetStyle(ui::fsBold);
    label->SetCaption(caption);
    return label;
}

// The decorative column on the welcome, destination, folders, ready and finished pages, navy
// fading to light blue upward.
ui::TGradientPanel* MakeSidePicture(ui::TControl* parent, const std::string& name, int left, int top, int width,
                                    int height) {
    auto* side = Make<ui::TGradientPanel>(parent, name, left, top, width, height);
    side->SetBevelOuter(ui::bvLowered);
    side->SetStartColor(ui::clNavy);
    side->SetEndColor(ui::ColorOf(0x40, 0x80, 0xFF));
    side->SetEffect(ui::bdUp);
    return side;
}

// Callers pass negative heights (-32, -16, -13), font heights without internal leading.
ui::TFont BannerFont(int height) {
    ui::TFont font;
    font.SetName("Times New Roman");
    font.SetHeight(height);
    font.SetColor(ui::clWhite);
    return font;
}

}  // namespace

// The install run's view of the wizard: the install page's marks, labels and bar, the
// finish page, and the window's close.
class TDisplayScreen::InstallPageOfWizard : public install::InstallPage {
public:
    // Holds only a reference to the wizard; it is made on the stack for one run or one finish and
    // must not outlive the window.
    explicit InstallPageOfWizard(TDisplayScreen& wizard) : w_(wizard) {}

    void MarkGreen(install::StatusMark mark) override {
        // Any mark other than the first two lands on Label2Mark; the null check covers marks that
        // FormCreate has not made yet.
        ui::TImage* image = mark == install::StatusMark::smInstallingFiles   ? w_.Image1
                            : mark == install::StatusMark::smIconsAndFolders ? w_.Label1Mark
                                                                             : w_.Label2Mark;
        // The hidden GreenImage serves as the template for every green mark.
        if (image) image->SetPicture(w_.GreenImage->Picture());
    }
    void SetLabel(install::PageLabel label, const std::string& text) override {
        switch (label) {
            case install::PageLabel::plDest1: w_.Dest1->SetCaption(text); break;
            case install::PageLabel::plLabel1: w_.Label1->SetCaption(text); break;
            case install::PageLabel::plLabel2: w_.Label2->SetCaption(text); break;
            case install::PageLabel::plRxLabel2: w_.RxLabel2->SetCaption(text); break;
        }
    }
    void SetProgressMax(int maximum) override { w_.ProgressBar1->SetMax(maximum); }
    void SetProgressPosition(int position) override { w_.ProgressBar1->SetPosition(position); }
    void ProcessMessages() override { w_.LetMessagesRunNowAndThen(); }
    // Each skipped item is kept in skipped_ and shown as an OK warning, which a silent run only
    // logs.
    void ReportSkipped(const std::string& message) override {
        w_.skipped_.push_back(message);
        ui::CurrentDialogs().MessageDlg(message, ui::MsgType::Warning, ui::MsgButtons::Ok);
    }
    void ReportFailure(const std::string& message) override {
        // A non-empty installFailure_ makes ExitCode report failure.
        w_.installFailure_ = message;
        w_.Label2->SetCaption("Installation stopped: " + message);
        ui::CurrentDialogs().MessageDlg(message, ui::MsgType::Error, ui::MsgButtons::Ok);
        // The user may only close the wizard now.
        w_.ShowButtonBar(true);
        for (ui::TControl* button : {static_cast<ui::TControl*>(w_.decline), static_cast<ui::TControl*>(w_.Accept),
                                     static_cast<ui::TControl*>(w_.Back1), static_cast<ui::TControl*>(w_.Next1)})
            button->Hide();
        w_.Cancel1->Show();
    }
    // Goes through ShowPage so PageEntry sets up the finish page; the install run is still active
    // then, so no page report fires here.
    void ShowFinishPage() override { w_.ShowPage(wpFinished); }
    // Qualified so the form's own Close runs.
    void Close() override { w_.TForm::Close(); }

private:
    TDisplayScreen& w_;
};

// The uninstall run's view of the wizard: page 7's marks, captions, status text, bar and
// start button, the banner's second line, the Windows-file question and the window's close.
class TDisplayScreen::UninstallPageOfWizard : public uninstall::UninstallPage {
public:
    explicit UninstallPageOfWizard(TDisplayScreen& wizard) : w_(wizard) {}

    // Also passes the step's caption text to OnUninstallStatus when a listener is set.
    void MarkStepBegun(uninstall::TUninstallStep step) override {
        Mark(step)->SetPicture(w_.GreenImage->Picture());
        if (w_.OnUninstallStatus) w_.OnUninstallStatus(Caption(step)->Caption());
    }
    void SetStepBold(uninstall::TUninstallStep step, bool bold) override {
        ui::TFont font = Caption(step)->Font();
        // Changes only the bold bit, e.g. bold and italic with bold false leaves italic.
        font.SetStyle(bold ? font.Style() | ui::fsBold : font.Style() & ~ui::fsBold);
        Caption(step)->SetFont(font);
    }
    void SetStatus(const std::string& text) override {
        w_.StatusText->SetCaption(text);
        if (w_.OnUninstallStatus) w_.OnUninstallStatus(text);
    }
    void SetProgressRange(int minimum, int maximum) override { w_.ProgressBar2->SetRange(minimum, maximum); }
    // Advances one position per call within the range set by SetProgressRange.
    void StepProgress() override { w_.ProgressBar2->SetPosition(w_.ProgressBar2->Position() + 1); }
    void SetRemoveEnabled(bool enabled) override { w_.Remove->SetEnabled(enabled); }
    void SetRemoveCaption(const std::string& caption) override { w_.Remove->SetCaption(caption); }
    void SetBannerLine2(const std::string& text) override { w_.TextInfo2->SetCaption(text); }
    void ProcessMessages() override { w_.LetMessagesRunNowAndThen(); }
    uninstall::TConfirmAnswer ConfirmDelete(const std::string& message) override {
        // A preset answer (a silent run sets No when none is given) answers every such question
        // without a box and is logged as Yes, All or No.
        if (w_.WindowsFilesAnswer) {
            startup::LogAction("answered", message,
                               *w_.WindowsFilesAnswer == uninstall::TConfirmAnswer::caYes   ? "Yes"
                               : *w_.WindowsFilesAnswer == uninstall::TConfirmAnswer::caAll ? "All"
                                                                                            : "No");
            return *w_.WindowsFilesAnswer;
        }
        // Any result other than Yes, No or All, such as closing the box, counts as caClosed.
        switch (ui::CurrentDialogs().MessageDlg(message, ui::MsgType::Confirmation, ui::MsgButtons::YesNoAll)) {
            case ui::ModalResult::Yes: return uninstall::TConfirmAnswer::caYes;
            case ui::ModalResult::No: return uninstall::TConfirmAnswer::caNo;
            case ui::ModalResult::All: return uninstall::TConfirmAnswer::caAll;
            default: return uninstall::TConfirmAnswer::caClosed;
        }
    }
    void ReportKept(const std::vector<std::string>& lines) override {
        // Every kept item reaches the status listener, even when the box is not shown.
        for (const auto& line : lines)
            if (w_.OnUninstallStatus) w_.OnUninstallStatus("Left in place: " + line);
        // A silent run has said it in the setup log; the user at the window reads it here.
        if (w_.WindowsFilesAnswer) return;
        std::string text = "These items were left in place:\r\r";
        // At most 12 items are listed; e.g. 15 kept items show 12 lines and "... and 3 more".
        const size_t shown = std::min<size_t>(lines.size(), kKeptLinesShown);
        for (size_t i = 0; i < shown; ++i) text += lines[i] + "\r";
        if (lines.size() > shown) text += "... and " + std::to_string(lines.size() - shown) + " more (see the setup log)\r";
        ui::CurrentDialogs().ShowMessage(text);
    }
    void CloseWizard() override { w_.TForm::Close(); }

private:
    ui::TLabel* Caption(uninstall::TUninstallStep step) const {
        // usRegistry and any value not listed fall through to the fourth label; Mark follows the
        // same rule.
        switch (step) {
            case uninstall::TUninstallStep::usFiles: return w_.Start1;
            case uninstall::TUninstallStep::usDirectories: return w_.Start2;
            case uninstall::TUninstallStep::usFolders: return w_.Start3;
            case uninstall::TUninstallStep::usRegistry: break;
        }
        return w_.Start4;
    }
    ui::TImage* Mark(uninstall::TUninstallStep step) const {
        switch (step) {
            case uninstall::TUninstallStep::usFiles: return w_.Start1Mark;
            case uninstall::TUninstallStep::usDirectories: return w_.Start2Mark;
            case uninstall::TUninstallStep::usFolders: return w_.Start3Mark;
            case uninstall::TUninstallStep::usRegistry: break;
        }
        return w_.Start4Mark;
    }

    TDisplayScreen& w_;
};

// The design is built before the event handlers are bound, so no handler runs on a half-made
// window; RunSilent later clears OnShow to keep FormShow's timer out of a silent run.
TDisplayScreen::TDisplayScreen(ui::TComponent* owner, startup::StartCommand command, InitWorkspaceStep initWorkspace)
    : ui::TForm(owner), command_(std::move(command)), initWorkspace_(std::move(initWorkspace)) {
    BuildDesign();
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnResize = [this] { FormResize(); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    OnDestroy = [this] { FormDestroy(); };
}

TDisplayScreen::~TDisplayScreen() = default;

// ---- design ----

void TDisplayScreen::BuildDesign() {
    SetName("DisplayScreen");
    SetCaption(kWizardCaption);
    SetBorderStyle(ui::bsNone);
    SetWindowState(ui::wsMaximized);
    SetColor(ui::clNavy);
    ui::TFont font;
    font.SetName("MS Sans Serif");
    font.SetHeight(-11);
    font.SetColor(ui::clBlack);
    SetFont(font);

    BuildBanner();

    // The wizard panel is a child of the banner, which is why BuildBanner runs first; it stays
    // hidden until Timer1Timer or UninstallShow shows it.
    Wizard = Make<ui::TPanel>(SetupScreen, "Wizard", 0, 0, 441, 273);
    Wizard->SetBevelInner(ui::bvLowered);
    Wizard->SetBorderWidth(3);
    Wizard->SetColor(ui::clBtnFace);
    Wizard->SetVisible(false);
    // The pages before the button bar: Tab goes through a page's fields, then the buttons.
    Notebook1 = Wizard->Create<ui::TPageBook>();
    Notebook1->SetName("Notebook1");
    BuildPages();
    BuildButtonBar();
    // Bound only after all pages exist, so adding pages raises no page handling.
    Notebook1->OnPageChanged = [this] { Notebook1PageChanged(); };

    Timer1 = Create<ui::TTimer>();
    Timer1->SetName("Timer1");
    Timer1->SetEnabled(false);
    // FormShow enables the timer; its first tick disables it again, so expansion starts about a
    // second after the window appears and runs once.
    Timer1->SetInterval(1000);
    Timer1->OnTimer = [this] { Timer1Timer(); };
}

void TDisplayScreen::BuildBanner() {
    SetupScreen = Create<ui::TGradientPanel>();
    SetupScreen->SetName("SetupScreen");
    SetupScreen->SetBevelOuter(ui::bvNone);
    // These are the design's values; ReadInstallScript may replace colours, effect, bitmap, texts
    // and fonts.
    SetupScreen->SetEffect(ui::bdHorzIn);
    SetupScreen->SetStartColor(ui::clBlue);
    SetupScreen->SetEndColor(ui::clBlack);
    SetupScreen->SetBitmap(BannerDesignBitmap());

    auto line = [this](const std::string& name, int left, int top, int height, const char* text) {
        auto* label = SetupScreen->Create<ui::TShadowLabel>();
        label->SetName(name);
        label->SetTransparent(true);
        label->SetFont(BannerFont(height));
        label->SetShadowColor(ui::clBlack);
        label->SetShadowSize(1);
        label->SetBounds(left, top, 0, 0);
        label->SetCaption(text);
        return label;
    };
    TextInfo1 = line("TextInfo1", 8, 8, -32, kDesignTextInfo1);
    TextInfo2 = line("TextInfo2", 8, 48, -16, kDesignTextInfo2);
    TextInfo3 = line("TextInfo3", 8, 56, -16, "");
    // TextInfo4 is the footer, wrapped and pinned to the banner's bottom; EnterInstallPage places
    // the install panel 15 pixels above its top.
    TextInfo4 = line("TextInfo4", 0, 0, -13, "");
    TextInfo4->SetWordWrap(true);
    TextInfo4->SetAlignment(ui::taCenter);
    TextInfo4->SetAlign(ui::alBottom);

    // Both logo holders start hidden at 105 x 105; LogoImage fills ImageHolder1 inside its border.
    LogoImage2 = Make<ui::TImage>(SetupScreen, "LogoImage2", 0, 0, 105, 105);
    LogoImage2->SetVisible(false);
    ImageHolder1 = Make<ui::TPanel>(SetupScreen, "ImageHolder1", 0, 0, 105, 105);
    ImageHolder1->SetBevelInner(ui::bvLowered);
    ImageHolder1->SetBorderWidth(2);
    ImageHolder1->SetColor(ui::clBtnFace);
    ImageHolder1->SetVisible(false);
    LogoImage = Make<ui::TAnimatedImage>(ImageHolder1, "LogoImage", 0, 0, 97, 97);
    LogoImage->SetAlign(ui::alClient);
}

void TDisplayScreen::BuildButtonBar() {
    Panel1 = Wizard->Create<ui::TPanel>();
    Panel1->SetName("Panel1");
    Panel1->SetBevelOuter(ui::bvNone);
    Panel1->SetHeight(41);
    Panel1->SetAlign(ui::alBottom);
    Bevel1 = Make<ui::TBevel>(Panel1, "Bevel1", 0, 0, 431, 2);
    Bevel1->SetShape(ui::bsTopLine);
    auto button = [this](const std::string& name, int left, const char* caption) {
        // Buttons are 75 x 25, left to right Cancel, Decline, Accept, Back, Next, at 8, 88, 168,
        // 268 and 348.
        auto* b = Make<ui::TBitBtn>(Panel1, name, left, 9, 75, 25);
        b->SetCaption(caption);
        return b;
    };
    Cancel1 = button("Cancel1", 8, "&Cancel");
    decline = button("decline", 88, "&Decline");
    Accept = button("Accept", 168, "&Accept");
    Back1 = button("Back1", 268, "<< &Back");
    Next1 = button("Next1", 348, kNextCaption);
    // Next is the default button, so Enter presses it.
    Next1->SetDefault(true);
    Cancel1->SetCancel(true);  // Escape
    Cancel1->OnClick = [this] { Cancel1Click(); };
    decline->OnClick = [this] { declineClick(); };
    Accept->OnClick = [this] { acceptClick(); };
    Back1->OnClick = [this] { Back1Click(); };
    Next1->OnClick = [this] { Next1Click(); };
}

void TDisplayScreen::BuildPages() {
    std::vector<ui::TPage*> pages;
    // Pages are added in kPageNames order, so each page's index equals its WizardPage value.
    for (const char* name : kPageNames) pages.push_back(Notebook1->AddPage(name));
    Notebook1->SetAlign(ui::alClient);

    // 0: welcome.
    ui::TPage* p = pages[wpWelcome];
    GradPan5 = MakeSidePicture(p, "GradPan5", 8, 8, 113, 205);
    Label14 = MakeLabel(p, "Label14", 130, 16, "", 290);
    Label15 = MakeLabel(p, "Label15", 130, 120, "", 290);
    Label16 = MakeLabel(p, "Label16", 130, 160, "", 290);

    // 1: licence (LicenseMemo is made by FormCreate).
    p = pages[wpLicense];
    Label3 = MakeLabel(p, "Label3", 8, 2,
                       "Click on Accept to continue with install process. pgdn/pgup to view License information.",
                       415);
    Label4 = MakeLabel(p, "Label4", 8, 188,
                       "You must select Accept or Decline to Continue with installation. if you accept License "
                       "then click Accept!",
                       415);

    // 2: destination.
    p = pages[wpDestination];
    GradPan6 = MakeSidePicture(p, "GradPan6", 8, 8, 113, 205);
    Label6 = MakeLabel(p, "Label6", 130, 16,
                       "To change directory click on button on right hand side of  Destination  Directory.", 290,
                       true);
    GroupBox1 = Make<ui::TGroupBox>(p, "GroupBox1", 130, 100, 290, 57);
    GroupBox1->SetCaption(" Destination  Directory ");
    Main_Dir = Make<ui::TDirectoryEdit>(GroupBox1, "Main_Dir", 8, 22, 274, 21);
    Main_Dir->SetButtonHint("Browse for Directory");
    Main_Dir->SetShowHint(true);
    // Keeps startup::Main_Dir in step with whatever is typed or browsed.
    Main_Dir->OnChange = [this] { startup::Main_Dir = Main_Dir->Text(); };

    // 3: program folders.
    p = pages[wpFolders];
    GradPan3 = MakeSidePicture(p, "GradPan3", 8, 8, 76, 205);
    CreateFolder = MakeLabel(p, "CreateFolder", 92, 8, "", 0, true);
    CreateFolder->SetAutoSize(true);
    CheckBox1 = Make<ui::TCheckBox>(p, "CheckBox1", 92, 26, 160, 17);
    CheckBox1->SetCaption("Add Folder to Start Menu");
    CheckBox2 = Make<ui::TCheckBox>(p, "CheckBox2", 258, 26, 160, 17);
    CheckBox2->SetCaption("Add Folder to Desktop");
    ListView1 = Make<ui::TListView>(p, "ListView1", 92, 48, 331, 166);
    ListView1->AddColumn("Program to Add", 205);
    ListView1->AddColumn("Where to Add", 110);
    ListView1->SetRowSelect(true);
    ListView1->SetReadOnly(true);
    ListView1->SetCheckboxes(true);
    ListView1->SetHint("if No Mouse the Use the SPACE Bar to Select/Unselect items.");
    ListView1->SetShowHint(true);

    // 4: ready to install.
    p = pages[wpReady];
    GradPan1 = MakeSidePicture(p, "GradPan1", 8, 8, 113, 205);
    RxLabel5 = Make<ui::TShadowLabel>(p, "RxLabel5", 130, 8, 0, 0);
    RxLabel5->Font().SetStyle(ui::fsBold);
    RxLabel5->SetShadowColor(ui::clWhite);
    RxLabel5->SetTransparent(true);
    RxLabel5->SetCaption("Ready to Install Application:");
    Memo3 = Make<ui::TMemo>(p, "Memo3", 130, 30, 293, 184);
    Memo3->SetReadOnly(true);
    Memo3->SetScrollBars(ui::ssVertical);

    // 5: install (the page's panel is 300 x 105).
    p = pages[wpInstall];
    // Image1's grey mark is the picture MakeMark copies, so every step mark starts grey.
    Image1 = Make<ui::TImage>(p, "Image1", 8, 6, 12, 12);
    Image1->SetPicture(StatusMarkPicture(ui::clGray));
    Image1->SetTransparent(true);
    source = MakeLabel(p, "source", 26, 6, "Installing Files", 0, true);
    source->SetAutoSize(true);
    Dest1 = MakeLabel(p, "Dest1", 26, 22, "FileName:", 262);
    Dest1->SetWordWrap(false);
    Dest1->SetAutoSize(false);
    Dest1->SetWidth(262);
    Label1 = MakeLabel(p, "Label1", 26, 38, "Create Icons and Folders", 0, true);
    Label1->SetAutoSize(true);
    Label2 = MakeLabel(p, "Label2", 26, 54, "Process Registry Entires", 0, true);
    Label2->SetAutoSize(true);
    ProgressBar1 = Make<ui::TProgressBar>(p, "ProgressBar1", 8, 74, 274, 14);
    ProgressBar1->SetRange(0, 100);
    // Hidden, at Image1's place; only its picture is used, copied onto marks that turn green.
    GreenImage = Make<ui::TImage>(p, "GreenImage", 8, 6, 12, 12);
    GreenImage->SetPicture(StatusMarkPicture(ui::clLime));
    GreenImage->SetVisible(false);

    // 6: finished (the page's panel is 440 x 230).
    p = pages[wpFinished];
    GradPan4 = MakeSidePicture(p, "GradPan4", 8, 8, 113, 204);
    RxLabel2 = Make<ui::TShadowLabel>(p, "RxLabel2", 130, 8, 0, 0);
    RxLabel2->SetFont(BannerFont(-16));
    RxLabel2->Font().SetColor(ui::clNavy);
    RxLabel2->SetShadowColor(ui::clWhite);
    RxLabel2->SetTransparent(true);
    RxLabel2->SetCaption("Installation Completed:");
    RxLabel3 = Make<ui::TShadowLabel>(p, "RxLabel3", 130, 34, 0, 0);
    RxLabel3->Font().SetStyle(ui::fsBold);
    RxLabel3->SetShadowColor(ui::clWhite);
    RxLabel3->SetTransparent(true);
    RxLabel3->SetCaption("RxLabel3");
    reboot = Make<ui::TRadioButton>(p, "reboot", 130, 78, 220, 17);
    reboot->SetCaption("ReStart Windows");
    LaunchItOption = Make<ui::TRadioButton>(p, "LaunchItOption", 130, 100, 220, 17);
    LaunchItOption->SetCaption("Launch Program");
    LaunchIt = MakeLabel(p, "LaunchIt", 148, 118, "");
    LaunchIt->SetAutoSize(true);
    ReturnToWIndows = Make<ui::TRadioButton>(p, "ReturnToWIndows", 130, 140, 220, 17);
    ReturnToWIndows->SetCaption("Return to Windows ");
    Finished1 = Make<ui::TBitBtn>(p, "Finished1", 330, 186, 90, 25);
    Finished1->SetCaption("&Finished");
    Finished1->SetDefault(true);
    Finished1->OnClick = [this] { Finished1Click(); };

    // 7: uninstaller (the page's panel is 335 x 125).
    p = pages[wpUninstaller];
    Start1 = MakeLabel(p, "Start1", 26, 4, "Remove Installed Files.", 0, true);
    Start2 = MakeLabel(p, "Start2", 26, 20, "Remove Extra Directories Created.", 0, true);
    Start3 = MakeLabel(p, "Start3", 26, 36, "Remove Folders.", 0, true);
    Start4 = MakeLabel(p, "Start4", 26, 52, "Remove Register Information.", 0, true);
    for (auto* label : {Start1, Start2, Start3, Start4}) label->SetAutoSize(true);
    Label5 = MakeLabel(p, "Label5", 8, 68, "Status:");
    Label5->SetAutoSize(true);
    StatusText = MakeLabel(p, "StatusText", 50, 68, "", 265);
    StatusText->SetWordWrap(false);
    StatusText->SetAutoSize(false);
    StatusText->SetWidth(265);
    ProgressBar2 = Make<ui::TProgressBar>(p, "ProgressBar2", 8, 84, 307, 8);
    Remove = Make<ui::TBitBtn>(p, "Remove", 150, 94, 80, 22);
    Remove->SetCaption("&Start");
    Remove->SetDefault(true);
    Remove->OnClick = [this] { removeClick(); };
    BitBtn1 = Make<ui::TBitBtn>(p, "BitBtn1", 235, 94, 80, 22);
    BitBtn1->SetCaption("&Cancel");
    BitBtn1->SetCancel(true);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
}

ui::TImage* TDisplayScreen::MakeMark(ui::TPage* page, ui::TLabel* beside) {
    // The mark is named after its label, e.g. "Label1Mark", sits at x 8 on the label's top and
    // copies Image1's picture, so BuildPages must have run.
    auto* mark = Make<ui::TImage>(page, beside->Name() + "Mark", 8, beside->Top(), 0, 0);
    mark->SetAutoSize(true);
    mark->SetTransparent(true);
    mark->SetPicture(Image1->Picture());
    mark->SetVisible(true);
    return mark;
}

// ---- creation, showing, the start ----

void TDisplayScreen::FormCreate() {
    // Made here rather than in BuildPages; until then the mark pointers are null, which MarkGreen
    // checks.
    Label1Mark = MakeMark(Notebook1->Page(wpInstall), Label1);
    Label2Mark = MakeMark(Notebook1->Page(wpInstall), Label2);
    Start1Mark = MakeMark(Notebook1->Page(wpUninstaller), Start1);
    Start2Mark = MakeMark(Notebook1->Page(wpUninstaller), Start2);
    Start3Mark = MakeMark(Notebook1->Page(wpUninstaller), Start3);
    Start4Mark = MakeMark(Notebook1->Page(wpUninstaller), Start4);

    // The memo starts below both lines of Label3 (with the screen's font the text takes two)
    // and ends where Label4 begins.
    const int memoTop = std::max(24, Label3->Top() + Label3->Height() + 2);
    LicenseMemo = Make<ui::TMemo>(Notebook1->Page(wpLicense), "LicenseMemo", 8, memoTop, 415, 185 - memoTop);
    LicenseMemo->SetWordWrap(false);
    LicenseMemo->SetReadOnly(true);
    LicenseMemo->SetScrollBars(ui::ssBoth);

    Label14->SetCaption(kWelcomeText);
    Label15->SetCaption("");
    Label16->SetCaption("");

    // The system's small icons: the list's body asks the shell for them when it is made.
    ListView1->UseSystemSmallImages(true);

    SetupScreen->SetAlign(ui::alClient);
    Notebook1->SetAlign(ui::alClient);
    // Recorded before the workspace step runs; UninstallShow overwrites it with the installation's
    // own start directory.
    StartDir = platform::Files().GetCurrentDirectory();
    // An injected workspace step replaces startup::InitWorkspace when one was given.
    if (initWorkspace_)
        initWorkspace_(command_);
    else
        startup::InitWorkspace(command_);
}

// RunSilent calls this directly in uninstall mode; in install mode it only arms the timer, so
// expansion waits until the window is up.
void TDisplayScreen::FormShow() {
    // The maximised window's first layout: panel centred, banner laid out.
    FormResize();
    if (startup::UninstallMode) {
        try {
            UninstallShow();
        } catch (const std::exception& error) {
            // The script could not be written: said, and the page stays as it is.
            ui::Application().HandleException(error);
        }
        return;
    }
    Timer1->SetEnabled(true);
}

void TDisplayScreen::UninstallShow() {
    Wizard->Show();
    startup::WorkDir = startup::SourceDir;
    TextInfo2->SetCaption(uninstall::kUninstallBannerLine2);
    SetupScreen->SetStartColor(uninstall::kUninstallGradientStart);
    // Page 0 as first page; the uninstall page itself is what matters here.
    FirstPage = 0;
    // Suppresses the page report while the page is switched; it is sent at the end, once the title
    // is known.
    quietPageChange_ = true;
    // On a page already current ShowPage is not relied on to raise the change handler, so it is
    // called by hand; Timer1Timer does the same.
    if (Page() == wpUninstaller)
        Notebook1PageChanged();
    else
        ShowPage(wpUninstaller);
    quietPageChange_ = false;

    // Title and directory: from the log here, the arguments and the registration.
    uninstallStart_ = {};
    uninstallStart_.Target = uninstall::FindInstallation(command_);
    StartDir = uninstallStart_.Target.StartDir;
    const std::string& title = uninstallStart_.Target.Title;
    TextInfo1->SetCaption(title);
    TextInfo4->SetCaption(uninstall::kUninstallFooter);
    // With no title Remove stays hidden and RemoveOffered false, so ExitCode reports failure and
    // RunSilent logs the missing information.
    if (title.empty()) {
        // No title anywhere: the only way out is Cancel, and no script is written.
        uninstallStart_.TextInfo1 = uninstall::kNoUninstallInformation;
        TextInfo1->SetCaption(uninstallStart_.TextInfo1);
        Remove->Hide();
        if (OnPageShown) OnPageShown(wpUninstaller);
        return;
    }
    uninstallStart_.TextInfo1 = title;
    uninstallStart_.RemoveOffered = true;
    Remove->Show();
    // Written before the banner is dressed; an exception here reaches FormShow's handler and
    // leaves the page as it stands.
    uninstallStart_.ScriptPath = uninstall::WriteSelfRemovalScript(uninstallStart_.Target.WorkDir);
    // The installation's copy of install.cfg dresses the banner as it did when installing.
    ReadInstallScript(startup::SourceDir);
    if (OnPageShown) OnPageShown(wpUninstaller);
}

void TDisplayScreen::Timer1Timer() {
    // One tick only, and OnShow is cleared so the Show called from ShowWizard does not arm the
    // timer again.
    Timer1->SetEnabled(false);
    OnShow = nullptr;

    auto* unzip = ui::Application().CreateForm<bootstrap::TUNZIP>();
    // The unzip form is also published globally as bootstrap::UNZIP; ShowModal returns only when
    // the expansion ends.
    bootstrap::UNZIP = unzip;
    unzip->ReadInstallScript = [this](const std::string& folder) { ReadInstallScript(folder); };
    unzip->RepaintWizard = [this] { Repaint(); };
    unzip->ShowWizard = [this, unzip] {
        // The expansion's failure reason is taken when it asks to show the wizard, before this
        // window appears.
        expansionFailure_ = unzip->FailureReason();
        Show();
    };
    unzip->ShowModal();

    Wizard->Show();
    Repaint();
    if (startup::ExpandFailed) {
        TForm::Close();
        return;
    }
    LogoImage->SetAnimate(true);
    LicenseMemo->Clear();
    // NoLicense is assumed until SearchLicense loads a file.
    NoLicense = true;
    Repaint();
    try {
        SearchLicense();
    } catch (const std::exception& error) {
        // The licence cannot be offered for acceptance: said, and setup ends.
        startFailure_ = error.what();
        ui::Application().HandleException(error);
        TForm::Close();
        return;
    }
    // A preset directory overrides the script's Main Directory, which ReadInstallScript read
    // during the expansion.
    if (!PresetDir.empty()) SetMainDir(PresetDir);
    const int first = StartPage(startup::RestartOption);
    FirstPage = first;
    if (Page() == first)
        Notebook1PageChanged();
    else
        ShowPage(first);
}

void TDisplayScreen::SearchLicense() {
    // Finding nothing leaves NoLicense true, so the licence page is passed over in both
    // directions.
    const std::string path = FindLicensePath(startup::SourcePaths);
    if (path.empty() || !utilities::FileHasAttr(path, 0)) return;
    LicenseMemo->LoadFromFile(path);
    NoLicense = false;
}

// ---- pages ----

void TDisplayScreen::Notebook1PageChanged() {
    // PageEntry can move to another page (licence to destination), which re-enters this handler;
    // only the outermost call, with depth 1, reports the page shown, so a passed-over page is
    // reported once as the one that ends up shown.
    static int depth = 0;
    ++depth;
    // The guard lowers depth even when a step throws.
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{depth};

    // Buttons are reset to Back and Next before PageEntry adjusts them for the page.
    Back1->Show();
    Next1->Show();
    Accept->Hide();
    decline->Hide();
    LetMessagesRun();
    PageEntry(Page());
    // Back is shown only where it leads to a page.
    if (!BackPage(Page(), FirstPage, startup::DisplayDesktopOptions, NoLicense)) Back1->Hide();
    // During an install run the install page reports itself; the page shown when the run ends is
    // reported once by this outer call.
    if (depth == 1 && !installing_ && !quietPageChange_ && OnPageShown) OnPageShown(Page());
}

void TDisplayScreen::PageEntry(int page) {
    switch (page) {
        case wpLicense:
            Next1->SetCaption(kNextCaption);
            Next1->Hide();
            Accept->Show();
            decline->Show();
            // Without a licence the page is passed over: the wizard moves to the destination page
            // and its buttons are set as there; the outer handler then hides Back again when it
            // leads nowhere.
            if (NoLicense) {
                ShowPage(wpDestination);
                Back1->Show();
                Next1->Show();
                Accept->Hide();
                decline->Hide();
            }
            break;
        case wpDestination: Next1->SetCaption(kNextCaption); break;
        case wpFolders:
            // Built once: coming Back to the page keeps the rows as the user set them.
            if (!folderRowsBuilt_) BuildFolderRows();
            Next1->SetCaption(kNextCaption);
            break;
        case wpReady:
            // Rebuilt on each entry so the summary reflects the choices as they stand now.
            BuildReadySummary();
            Next1->SetCaption(kInstallCaption);
            break;
        case wpInstall: EnterInstallPage(); break;
        case wpFinished:
            RxLabel3->SetCaption(TextInfo1->Caption());
            // Shows the launch target with its path prefix resolved.
            LaunchIt->SetCaption(startup::ResolvePrefixedPath(startup::LaunchApplication));
            LetMessagesRun();
            ShowButtonBar(false);
            CentrePanel(440, 230);
            Repaint();
            break;
        case wpUninstaller:
            ShowButtonBar(false);
            CentrePanel(335, 125);
            Repaint();
            break;
        default: break;
    }
}

void TDisplayScreen::EnterInstallPage() {
    ShowButtonBar(false);
    constexpr int width = 300, height = 105;
    // Centred horizontally and placed 15 pixels above the footer line.
    Wizard->SetBounds(Width() / 2 - width / 2, TextInfo4->Top() - height - 15, width, height);
    Image1->Show();
    Label1Mark->Show();
    Label2Mark->Show();
    LetMessagesRun();
    Repaint();
    // Reported here, before the run, since the page-change handler stays quiet until the run is
    // over.
    if (OnPageShown) OnPageShown(wpInstall);

    install::InstallChoices choices;
    choices.CheckBox1 = CheckBox1->Checked();
    choices.CheckBox2 = CheckBox2->Checked();
    // The checks in list order, three per entry, the layout FolderRows produces.
    for (const auto& row : ListView1->Items()) choices.ShortcutRows.push_back(row.Checked);
    choices.Title = TextInfo1->Caption();
    choices.Product = {startup::Publisher, startup::DisplayVersion};
    InstallPageOfWizard page(*this);
    installing_ = true;
    // Resets installing_ even when RunInstall throws, so page reports resume.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{installing_};
    installCompleted_ = install::RunInstall(choices, page).Completed;
}

void TDisplayScreen::BuildReadySummary() {
    // Without the folders page the rows stand as the script presets them.
    if (!folderRowsBuilt_) BuildFolderRows();
    std::vector<bool> rowChecks;
    for (const auto& row : ListView1->Items()) rowChecks.push_back(row.Checked);
    Memo3->Clear();
    Memo3->SetLines(SummaryLines(Main_Dir->Text(), startup::DesktopEntries, CheckBox1->Checked(), CheckBox2->Checked(),
                                 rowChecks));
    LetMessagesRun();
}

void TDisplayScreen::BuildFolderRows() {
    ListView1->ClearItems();
    ListView1->SetCheckboxes(false);
    std::string iconFile;
    int icon = -1;
    for (const auto& row : FolderRows(startup::DesktopEntries, startup::WorkDir)) {
        // Nobody sees the rows of a silent run: they get no icon (the shell's icons would
        // load the common controls, and under Wine start the desktop process).
        if (!silentRun_ && (row.IconFile != iconFile || icon < 0)) {
            iconFile = row.IconFile;
            icon = utilities::SysIconIndex(iconFile);
        }
        ui::TListItem item;
        item.Caption = row.Caption;
        item.ImageIndex = icon;
        item.SubItems = {row.WhereToAdd};
        item.Checked = row.Checked;
        ListView1->AddItem(item);
    }
    LetMessagesRun();
    ListView1->SetCheckboxes(true);
    LetMessagesRun();
    folderRowsBuilt_ = true;
}

// ---- buttons ----

void TDisplayScreen::Next1Click() {
    const int page = Page();
    // The directory is checked only when leaving the destination page; a refusal is shown as a
    // warning and the page stays.
    if (page == wpDestination) {
        const std::string refusal = install::InstallDirectoryRefusal(Main_Dir->Text(), TextInfo1->Caption());
        if (!refusal.empty()) {
            ui::CurrentDialogs().MessageDlg(refusal, ui::MsgType::Warning, ui::MsgButtons::Ok);
            return;
        }
    }
    const auto next = NextPage(page, startup::DisplayDesktopOptions);
    // nullopt from NextPage leaves the page as it is.
    if (!next) return;
    ShowPage(*next);
}

void TDisplayScreen::Back1Click() {
    const auto back = BackPage(Page(), FirstPage, startup::DisplayDesktopOptions, NoLicense);
    if (back) ShowPage(*back);
}

void TDisplayScreen::acceptClick() {
    // Acts like Next without the directory check; it is only shown on the licence page.
    if (const auto next = NextPage(Page(), startup::DisplayDesktopOptions)) ShowPage(*next);
}

void TDisplayScreen::declineClick() { TForm::Close(); }
void TDisplayScreen::Cancel1Click() { TForm::Close(); }
void TDisplayScreen::BitBtn1Click() { TForm::Close(); }

void TDisplayScreen::removeClick() {
    // The run takes place at most once; its "Close" caption shows only while it ends.
    if (uninstallRan_ || !startup::UninstallMode) return;
    uninstallRan_ = true;
    // Cancel cannot end the program half-way through the run (the run lets clicks through
    // while it drains the message queue); it is offered again once the run is over or has
    // stopped on an error.
    BitBtn1->SetEnabled(false);
    struct OfferCancel {
        ui::TBitBtn* Button;
        // Re-enables Cancel on every way out, including an exception from the run.
        ~OfferCancel() { Button->SetEnabled(true); }
    } offerCancel{BitBtn1};
    UninstallPageOfWizard page(*this);
    uninstallResult_ = uninstall::removeClick(page, uninstallStart_.Target);
}

void TDisplayScreen::Finished1Click() {
    install::FinishChoices choices;
    // An option that is hidden counts as unchecked, whatever its check.
    choices.LaunchItOption = LaunchItOption->Visible() && LaunchItOption->Checked();
    choices.Reboot = reboot->Visible() && reboot->Checked();
    choices.LaunchIt = LaunchIt->Caption();
    Finish(choices);
}

void TDisplayScreen::Finish(const install::FinishChoices& chosen) {
    install::FinishChoices choices = chosen;
    // The restart is dropped only when a restart was chosen without a launch and /NORESTART
    // applies; the note goes to the setup log and ExitCode then reports that a restart is needed.
    if (choices.Reboot && !choices.LaunchItOption && NoRestart) {
        choices.Reboot = false;
        restartSkipped_ = true;
        startup::LogAction("note", "Windows is not restarted (/NORESTART)", "a restart is needed");
    }
    InstallPageOfWizard page(*this);
    finished_ = true;
    install::Finished1Click(choices, page);
}

int TDisplayScreen::ExitCode() const {
    if (startup::UninstallMode) {
        // A run that started counts as success whatever it removed; an offered but unstarted
        // removal counts as cancelled, and one never offered as failed.
        if (uninstallRan_) return startup::kExitSuccess;
        return uninstallStart_.RemoveOffered ? startup::kExitCancelled : startup::kExitFailed;
    }
    // Failures take precedence over completion; a run that neither failed nor completed counts as
    // cancelled.
    if (startup::ExpandFailed || !installFailure_.empty() || !startFailure_.empty()) return startup::kExitFailed;
    if (installCompleted_) return restartSkipped_ ? startup::kExitRestartNeeded : startup::kExitSuccess;
    return startup::kExitCancelled;
}

// ---- size, closing, destruction ----

void TDisplayScreen::FormResize() {
    // Re-centres the panel at its current size, then reapplies the banner's fonts, logo position
    // and display style.
    CentrePanel(Wizard->Width(), Wizard->Height());
    AdjustFonts1Click();
    LogoPosChanges1Click();
    DisplayStyleChanges1Click();
}

void TDisplayScreen::CentrePanel(int width, int height) {
    // Example: an 800 x 600 form and a 441 x 273 panel give left 180 and top 164.
    Wizard->SetBounds(Width() / 2 - width / 2, Height() / 2 - height / 2, width, height);
}

void TDisplayScreen::ShowButtonBar(bool show) { Panel1->SetVisible(show); }

void TDisplayScreen::LetMessagesRun() { ui::Application().ProcessMessages(); }

// The install and uninstall runs ask after every file. Each turn is a round trip to the
// window system (to the wine server under Wine); a few dozen turns a second keep the window
// as lively as one per file.
void TDisplayScreen::LetMessagesRunNowAndThen() {
    constexpr auto kMessageTurn = std::chrono::milliseconds(20);
    const auto now = std::chrono::steady_clock::now();
    // Calls within 20 ms of the last turn return at once: calls 5 ms and 19 ms after it do
    // nothing, one 21 ms after it lets messages run.
    if (now - lastMessageTurn_ < kMessageTurn) return;
    lastMessageTurn_ = now;
    LetMessagesRun();
}

void TDisplayScreen::SetMainDir(const std::string& dir) {
    // Sets the global as well as the edit, so both hold the directory.
    startup::Main_Dir = dir;
    Main_Dir->SetText(dir);
}

void TDisplayScreen::FormCloseQuery(bool& CanClose) {
    // Detached so no page change or button click runs while the window closes; closing is always
    // allowed.
    Notebook1->OnPageChanged = nullptr;
    Next1->OnClick = nullptr;
    Back1->OnClick = nullptr;
    Cancel1->OnClick = nullptr;
    decline->OnClick = nullptr;
    Accept->OnClick = nullptr;
    SetWindowState(ui::wsMinimized);
    CanClose = true;
}

void TDisplayScreen::FormDestroy() {
    ListView1->UseSystemSmallImages(false);
    if (LicenseMemo) {
        // The memo is destroyed through its page and the pointer cleared.
        Notebook1->Page(wpLicense)->DestroyComponent(LicenseMemo);
        LicenseMemo = nullptr;
    }
    try {
        // Errors while releasing the shared lists are ignored so the rest of the teardown still
        // runs.
        startup::ReleaseSharedLists();
    } catch (...) {
    }
    if (startup::UninstallMode) {
        try {
            // The self-removal script gets whether the removal ran and whether the installation
            // folder was spared; it is started even when the user cancelled.
            uninstall::StartSelfRemovalScript(uninstallStart_.ScriptPath, uninstallRan_,
                                              uninstallResult_.InstallDirSpared);
        } catch (...) {
            // Starting the script fails silently.
        }
    }
    // The workspace is deleted only in install mode, only when this run made it, and only for a
    // path longer than four characters, so "C:\" or "C:\x" is never removed.
    if (!startup::UninstallMode && startup::WorkDir.size() > 4 && bootstrap::WorkspaceMadeByThisRun) {
        utilities::TMPDelTree tree;
        tree.Path = startup::WorkDir;
        tree.RemoveTree();
    }
}

}  // namespace tarnwick::wizard
