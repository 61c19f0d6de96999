// setup.exe: a GUI program (no console window). Its arguments come from the process's
// command line by the program's own rule (startup/CommandLine.h): quotes removed, a
// backslash never an escape, so `setup.exe "D:\setup files\"` names that folder.
#include "app/ProgramEntry.h"
#include "platform/Platform.h"
#include "startup/CommandLine.h"
#include "ui/Backend.h"
#include "ui/Dialogs.h"
#include "ui/win32/Win32Toolkit.h"

namespace {

using namespace tarnwick;

// Real windows and dialogs: the error boxes of start-up, then the wizard.
void ChooseToolkit() {
    ui::InstallBackend(ui::win32::MakeWin32Backend());
    ui::InstallDialogs(ui::win32::MakeWin32Dialogs());
}

// The wizard window and the message loop: until the wizard exists the program ends once
// start-up has named its folders (EntrySteps left unset).
app::EntrySteps SetupSteps() {
    app::EntrySteps steps;
    // steps.CreateWizard = ...  create TDisplayScreen as the main window (its FormCreate
    //                           ends with startup::InitWorkspace)
    // steps.RunMessageLoop = ... run the application's message loop until it closes
    return steps;
}

}  // namespace

// The entry point Windows calls for a GUI program; declared here as <windows.h> declares it
// (the handles are opaque), so that the program entry needs no Windows header.
struct HINSTANCE__;
extern "C" int __stdcall WinMain(HINSTANCE__*, HINSTANCE__*, char*, int) {
    ChooseToolkit();
    const auto args = startup::SplitCommandLine(platform::ProcessCommandLine());
    return app::RunProgramEntry(args, SetupSteps());
}
