// The wizard of the Linux front end: TDisplayScreen on the headless toolkit. The front end
// prints each page's title and texts as the wizard shows it (as UTF-8; the scripts and the
// licence are code page 1252) and answers the wizard from the command line's options or,
// on a terminal, by asking:
//
//   --accept | --decline       the licence page (without either, nobody accepts: setup stops)
//   --dir WINDOWS-FOLDER       the installation directory on the destination page
//   --start-menu-folder        check "Add Folder to Start Menu" on the folders page
//   --desktop-folder           check "Add Folder to Desktop" on the folders page
//   --install                  press "Install" on the summary page (without it setup stops
//                              there: nothing is installed unless asked for)
//   --finish launch|restart|return   the choice of the finish page (default: as preset)
//   --until PAGE               stop (Cancel) when PAGE is reached: welcome, licence,
//                              destination, folders, summary; a page that the script does
//                              not show (no licence, no welcome page, no folders page) is
//                              an error, said before any page is answered
//   --ask                      ask on standard input even when it is not a terminal
//
// Uninstall mode (started in an installation directory, or with an installation's title):
//   --remove                   press "Start" on the uninstaller page (without it setup stops
//                              there: nothing is removed unless asked for)
//   --windows-files yes|no|all the answer to "File Possible used by Windows." (without it:
//                              asked on a terminal, otherwise No, so that such a file stays)
//
// A question takes the buttons the page shows, by their underlined letter or their whole
// word in any case ("b" or "Back"); Enter presses "Next >>" where it is shown; any other
// answer is asked again; the end of the input cancels. Every stop says why.
//
// Exit status (startup/ExitCode.h): 0 when the wizard ran to its end or stopped where
// --until asked; 2 when the expansion or the installation failed, no uninstall information
// was found or --until names a page that is not shown; 1 when it stopped because an
// answer was missing or the user cancelled or declined. setup.exe's switches (/S, /D=,
// /LOG=, ...) work here too, after "--": a silent run answers nothing from these options.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/ProgramEntry.h"
#include "ui/Dialogs.h"

namespace tarnwick::app {

// The answers the options give.
struct WizardAnswers {
    std::optional<bool> Accept;
    std::string Dir;
    bool StartMenuFolder = false;
    bool DesktopFolder = false;
    bool Install = false;
    std::string Finish;  // launch, restart, return or empty (as preset)
    std::optional<int> Until;
    bool Remove = false;
    ui::ModalResult WindowsFiles = ui::ModalResult::None;
    // Someone answers what the options leave open (a terminal, or --ask).
    bool Interactive = false;
    bool Ask = false;
};

// Reads the wizard's option words[at] (and its value, words[at + 1]) into answers. Returns
// the number of words taken: 0 when words[at] is none of the wizard's options, 1 or 2
// otherwise. A missing value, a value the option does not take and a contradiction
// (--accept with --decline) set error to a sentence that names the option.
int ReadWizardOption(const std::vector<std::string>& words, std::size_t at, WizardAnswers& answers, std::string& error);

// The wizard's steps of the program entry: CreateWizard makes TDisplayScreen the main
// window; RunMessageLoop shows it, lets its timer start the bootstrap window and answers
// the pages until the window closes.
EntrySteps HeadlessWizardSteps(const WizardAnswers& answers);

// The usage lines of the wizard's options.
extern const char* const kWizardUsage;

}  // namespace tarnwick::app
