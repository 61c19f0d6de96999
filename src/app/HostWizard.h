// The wizard of the Linux front end: TDisplayScreen on the headless toolkit. The front end
// prints each page's title and texts as the wizard shows it and answers the wizard from
// the command line's flags or, on a terminal, by asking:
//
//   --accept | --decline       the licence page (without either, nobody accepts: setup stops)
//   --dir WINDOWS-FOLDER       the installation directory on the destination page
//   --start-menu-folder        check "Add Folder to Start Menu" on the folders page
//   --desktop-folder           check "Add Folder to Desktop" on the folders page
//   --install                  press "Install" on the summary page (without it setup stops
//                              there: nothing is installed unless asked for)
//   --finish launch|restart|return   the choice of the finish page (default: as preset)
//   --until PAGE               stop (Cancel) when PAGE is reached: welcome, licence,
//                              destination, folders, summary
//
// Uninstall mode (started in an installation directory, or with an installation's title):
//   --remove                   press "Start" on the uninstaller page (without it setup stops
//                              there: nothing is removed unless asked for)
//   --windows-files yes|no|all the answer to "File Possible used by Windows." (without it:
//                              asked on a terminal, otherwise No, so that such a file stays)
//
// Exit status (startup/ExitCode.h): 0 when the wizard ran to its end or stopped where
// --until asked; 2 when the expansion or the installation failed, or no uninstall
// information was found; 1 when it stopped because an answer was missing or the user
// cancelled. setup.exe's switches (/S, /D=, /LOG=, ...) work here too, after "--": a silent
// run answers nothing from these flags.
#pragma once

#include <string>
#include <vector>

#include "app/ProgramEntry.h"

namespace tarnwick::app {

struct HostWizardOptions {
    // Options of tarnwick-setup that the front end does not know itself, in order (the
    // wizard's answers, such as the installation directory).
    std::vector<std::string> WizardOptions;
    // Someone is at a terminal to answer what the options leave open.
    bool Interactive = false;
};

// The wizard's steps of the program entry: CreateWizard makes TDisplayScreen the main
// window; RunMessageLoop shows it, lets its timer start the bootstrap window and answers
// the pages until the window closes.
EntrySteps HeadlessWizardSteps(const HostWizardOptions& options);

// True when option (a word beginning with "--") is one of the wizard's; value options
// take the next word as their value (valueFollows).
bool IsWizardOption(const std::string& option, bool& valueFollows);

// The usage lines of the wizard's options.
extern const char* const kWizardUsage;

}  // namespace tarnwick::app
