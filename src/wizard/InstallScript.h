// The installation script's pieces that stand apart from the window (ReadInstallScript
// itself is a member of TDisplayScreen, in Ins2.h; ParseFontStyle is in WizardRules.h).
#pragma once

#include <string>
#include <vector>

namespace tarnwick::wizard {

// The entries of a list section of install.cfg ([Autoexec.bat], [Launch Applications],
// [Desktop]): its lines in file order, blanks around them dropped, empty lines and
// comments (";") passed over, at most as many as fit the profile functions' 16384-byte
// buffer of names (each with its zero byte). The section's name matches in any letter case.
// A missing file or section gives no entries. The lines are read from the file itself:
// the profile functions do not list lines without "=" on every system.
std::vector<std::string> ReadListSection(const std::string& file, const std::string& section);

// The installation directory named by a "Main Directory" of the form
// "ROOT,KEY,VALUE,FALLBACK": the string value VALUE of KEY below HKEY_LOCAL_MACHINE (when
// ROOT is exactly that name) or HKEY_CURRENT_USER, used unchanged; the fallback (below
// "Program Files\" when underProgramFiles) when the key is missing or the value empty. A
// value that is not a string throws ERegistryException.
std::string LookUpMainDirectory(std::string mainDirectory, bool underProgramFiles);

}  // namespace tarnwick::wizard
