// The installation script's pieces that stand apart from the window (ReadInstallScript
// itself is a member of TDisplayScreen, in Ins2.h; ParseFontStyle is in WizardRules.h).
#pragma once

#include <string>

namespace tarnwick::wizard {

// The installation directory named by a "Main Directory" of the form
// "ROOT,KEY,VALUE,FALLBACK": the string value VALUE of KEY below HKEY_LOCAL_MACHINE (when
// ROOT is exactly that name) or HKEY_CURRENT_USER, used unchanged; the fallback (below
// "Program Files\" when underProgramFiles) when the key is missing or the value empty. A
// value that is not a string throws ERegistryException.
std::string LookUpMainDirectory(std::string mainDirectory, bool underProgramFiles);

}  // namespace tarnwick::wizard
