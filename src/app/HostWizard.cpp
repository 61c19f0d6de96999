#include "app/HostWizard.h"

namespace tarnwick::app {

EntrySteps HeadlessWizardSteps(const HostWizardOptions&) { return {}; }

bool IsWizardOption(const std::string&, bool& valueFollows) {
    valueFollows = false;
    return false;
}

}  // namespace tarnwick::app
