// The bootstrap window TUNZIP around the expansion.
#include "bootstrap/MediaExpansion.h"
#include "ui/Application.h"

namespace tarnwick::bootstrap {

// Builds the window's controls and its timer in code and binds the window's events. It also fills
// the expansion's window services so that ExpandInstallMedia, which the timer runs later, can move
// ProgressBar1, let messages run and close this window.
TUNZIP::TUNZIP(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("UNZIP");
    SetCaption(kUnzipCaption);
    SetBorderIcons(0);
    SetBorderStyle(ui::bsSingle);
    SetPosition(ui::poScreenCenter);
    SetClientSize(339, 71);
    SetColor(ui::clBtnFace);
    ui::TFont font;
    font.SetName("MS Sans Serif");
    font.SetHeight(-13);
    font.SetColor(ui::clBlack);
    SetFont(font);

    Label1 = Create<ui::TLabel>();
    Label1->SetName("Label1");
    Label1->SetAutoSize(false);
    Label1->SetBounds(16, 8, 313, 33);
    Label1->SetTransparent(true);
    Label1->SetWordWrap(true);
    ui::TFont labelFont = font;
    labelFont.SetHeight(-11);
    Label1->SetFont(labelFont);
    Label1->SetCaption(kUnzipLabelText);

    ProgressBar1 = Create<ui::TProgressBar>();
    ProgressBar1->SetName("ProgressBar1");
    ProgressBar1->SetBounds(16, 48, 313, 17);
    ProgressBar1->SetRange(0, 100);

    Timer1 = Create<ui::TTimer>();
    Timer1->SetName("Timer1");
    Timer1->SetEnabled(false);
    Timer1->SetInterval(1000);
    Timer1->OnTimer = [this] { Timer1Timer(); };

    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::TCloseAction& action) { FormClose(action); };

    Expansion.Window.SetProgressMax = [this](int32_t max) { ProgressBar1->SetMax(max); };
    Expansion.Window.SetProgressPosition = [this](int32_t position) { ProgressBar1->SetPosition(position); };
    Expansion.Window.ProcessMessages = [] { ui::Application().ProcessMessages(); };
    // The wrapper reads RepaintWizard when it is called, not when it is bound, so the wizard may
    // assign it after construction. While it is unset the call does nothing.
    Expansion.Window.RepaintWizard = [this] {
        if (RepaintWizard) RepaintWizard();
    };
    Expansion.Window.CloseWindow = [this] { Close(); };
    // ReadInstallScript is read at call time in the same way, and an unset reader skips step 5.
    Expansion.ReadInstallScript = [this](const std::string& folder) {
        if (ReadInstallScript) ReadInstallScript(folder);
    };
}

TUNZIP::~TUNZIP() {
    // The global is cleared only while it still names this window, so a newer window stored in
    // UNZIP is left in place.
    if (UNZIP == this) UNZIP = nullptr;
}

// The expansion starts from the timer 1000 ms after the window is shown, not inside OnShow itself.
void TUNZIP::FormShow() { Timer1->SetEnabled(true); }

void TUNZIP::Timer1Timer() {
    // The timer is disabled before the long expansion starts. ExpandInstallMedia lets pending
    // messages run, and a timer that was still enabled could deliver another tick and start a
    // second expansion inside the first.
    Timer1->SetEnabled(false);
    Expansion.ExpandInstallMedia();
}

void TUNZIP::FormClose(ui::TCloseAction& Action) {
    // caFree frees the window once it closes, whether the expansion succeeded or failed. The
    // wizard is made visible in either case.
    Action = ui::caFree;
    if (ShowWizard) ShowWizard();
}

}  // namespace tarnwick::bootstrap
