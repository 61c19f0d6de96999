// The wizard of the Linux front end: TDisplayScreen on the headless toolkit, printing each
// page's title and texts and answering from the command line's flags or, on a terminal, by
// asking. The wizard's own work fills in HeadlessWizardSteps; until then it gives unset
// steps and tarnwick-setup runs the part of the road that exists without a wizard: the
// bootstrap expansion of the media into the workspace folder.
//
// When the wizard is there, its creation (CreateWizard) runs InitWorkspace and its timer
// opens the bootstrap window, which runs bootstrap::UnzipExpansion itself; the front end's
// stand-in expansion then no longer runs.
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

// The wizard's steps of the program entry; unset while there is no wizard.
EntrySteps HeadlessWizardSteps(const HostWizardOptions& options);

// True when option (a word beginning with "--") is one of the wizard's; value options
// take the next word as their value (valueFollows).
bool IsWizardOption(const std::string& option, bool& valueFollows);

}  // namespace tarnwick::app
