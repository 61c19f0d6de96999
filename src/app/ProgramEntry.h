// The program entry, shared by setup.exe (WinMain) and the Linux front end:
//
//   0. the command line parsed once (startup/CommandLine.h, ParseStartCommand): the switches
//      of unattended runs taken off its front, the program's own arguments after them and
//      the uninstall registration they name; every step below reads that one value. With /LOG= the
//      install log is opened (a log that cannot be made fails the run); with /S, /SILENT
//      or /VERYSILENT the boxes go to the silent run's dialogs (wizard/SilentRun.h)
//   1. DecideRunMode: the application title (given to the toolkit's application), the
//      uninstall registration named on the command line, install or uninstall mode
//   2. CreateWizard: the wizard window TDisplayScreen is created as the main window; its
//      creation handler ends with InitWorkspace (folders named, shared lists created)
//   3. the start-up report (only when asked for, see StartupReport)
//   4. RunMessageLoop: until the wizard window closes; a silent run instead runs the
//      wizard's handlers without showing it (TDisplayScreen::RunSilent), then frees it
//
// The exit status is one of startup/ExitCode.h: 0 success, 1 cancelled, 2 failed, 3010
// success with a restart that was not carried out.
//
// A front end passes its own steps 2 and 4; left unset, step 2 runs InitWorkspace alone
// (the program without its wizard) and step 4 does nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "startup/Workspace.h"
#include "ui/Backend.h"

namespace tarnwick::app {

struct EntrySteps {
    // Creates the wizard window; its creation ends with startup::InitWorkspace, run through
    // InitWorkspaceReported(command, steps) so that its error is reported as start-up's.
    std::function<void(const startup::StartCommand& command, const EntrySteps& steps)> CreateWizard;
    // Runs the message loop until the wizard window closes; returns the exit status.
    std::function<int()> RunMessageLoop;
    // Called when start-up is done, before the message loop or the silent run (the Linux
    // front end prints what start-up decided).
    std::function<void(const startup::StartCommand& command)> Started;
    // Shows an error that escaped a start-up step. Unset: the standard error box of the
    // installed dialogs (ui::CurrentDialogs().ShowException).
    std::function<void(const std::string& message)> ReportError;
    // The toolkit backend of a silent run, installed before anything of the toolkit is made
    // (a silent run shows no window and no box). Unset: the backend installed stays.
    std::function<std::unique_ptr<ui::Backend>()> SilentBackend;
};

// The environment variable that names the file of the start-up report. Tests of setup.exe
// set it; an argument cannot be used for this, since in uninstall mode the arguments are
// an installation's title.
inline constexpr const char* kStartupReportVariable = "TARNWICK_SETUP_REPORT";

// Runs the program entry on the command line's arguments (switches included); returns the
// process's exit status.
int RunProgramEntry(const startup::CommandLine& commandLine, const EntrySteps& steps);

// The program without its wizard window: InitWorkspace, its error reported like an error
// escaping the wizard's creation handler (start-up goes on with the folders and lists set).
void InitWorkspaceReported(const startup::StartCommand& command, const EntrySteps& steps);

// What start-up decided, one "Name: value" line each: every argument, the mode, the
// title, the current directory, SourceDir, WorkDir, SegTempDir and any error reported.
std::string StartupReport(const startup::StartCommand& command);

}  // namespace tarnwick::app
