// setup.exe: a GUI program (no console window). Its arguments come from the process's
// command line by the program's own rule (startup/CommandLine.h): quotes removed, a
// backslash never an escape, so `setup.exe "D:\setup files\"` names that folder.
//
// The toolkit's win32 backend and dialogs give the windows their bodies; the wizard window
// TDisplayScreen is created as the main window and the message loop runs until it closes.
// Leading switches (/S, /VERYSILENT, /D=, /LOG=, ...) are taken by the program entry; a
// silent run makes no window: it runs on the toolkit's headless backend. The exit status is
// the wizard's (startup/ExitCode.h).
#include "app/ProgramEntry.h"
#include "platform/Platform.h"
#include "platform/win32/Win32Backend.h"
#include "startup/CommandLine.h"
#include "startup/ExitCode.h"
#include "startup/Workspace.h"
#include "ui/Application.h"
#include "ui/headless/HeadlessBackend.h"
#include "ui/win32/Win32Toolkit.h"
#include "wizard/WizardWindow.h"

namespace {

using namespace tarnwick;

// The wizard's exit status, taken as it is destroyed at the end of the message loop.
int wizardExitCode = startup::kExitFailed;

app::EntrySteps SetupSteps() {
    app::EntrySteps steps;
    steps.CreateWizard = [](const startup::StartCommand& command, const app::EntrySteps& entry) {
        ui::Application().SetTitle(startup::ApplicationTitle);
        auto* wizard = ui::Application().CreateForm<wizard::TDisplayScreen>(
            command, [&entry](const startup::StartCommand& parsed) { app::InitWorkspaceReported(parsed, entry); });
        wizard->OnDestroy = [wizard, destroy = wizard->OnDestroy] {
            wizardExitCode = wizard->ExitCode();
            if (destroy) destroy();
        };
    };
    steps.RunMessageLoop = [] {
        ui::Application().Run();
        return wizardExitCode;
    };
    // A silent run makes no window at all: its forms stay in the toolkit's model. Under Wine
    // the first window of a session also starts the desktop process, about a fifth of a
    // second of every silent install and uninstall.
    steps.SilentBackend = [] { return std::make_unique<ui::headless::HeadlessBackend>(); };
    return steps;
}

}  // namespace

// The win32 backend is the toolkit's default here: the wizard runs on it, a silent run on the
// headless backend.
std::unique_ptr<tarnwick::ui::Backend> tarnwick::ui::MakeDefaultBackend() { return win32::MakeWin32Backend(); }

// The entry point Windows calls for a GUI program; declared here as <windows.h> declares it
// (the handles are opaque), so that the program entry needs no Windows header.
struct HINSTANCE__;
extern "C" int __stdcall WinMain(HINSTANCE__*, HINSTANCE__*, char*, int) {
    // Before anything can load a library: DLLs by name come from System32 only.
    platform::win32::RestrictDllSearchToSystem32();
    // The win32 backend is made when the toolkit is first used (it makes a window at once),
    // so that a silent run, which installs the headless one first, makes none.
    ui::InstallDialogs(ui::win32::MakeWin32Dialogs());
    const auto args = startup::SplitCommandLine(platform::ProcessCommandLine());
    return app::RunProgramEntry(args, SetupSteps());
}
