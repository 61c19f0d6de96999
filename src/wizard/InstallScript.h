// The installation script's pieces that stand apart from the window (ReadInstallScript
// itself is a member of TDisplayScreen, in WizardWindow.h; ParseFontStyle is in WizardRules.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::wizard {

// The entries of a list section of install.cfg ([Autoexec.bat], [Launch Applications],
// [Desktop]): its lines in file order, blanks around them dropped, empty lines and
// comments (";") passed over, at most as many as fit the profile functions' 16384-byte
// buffer of names (each with its zero byte). The section's name matches in any letter case.
// A missing file or section, or a file of more than 4 MB, gives no entries. The lines are
// read from the file itself: the profile functions do not list lines without "=" on every
// system.
std::vector<std::string> ReadListSection(const std::string& file, const std::string& section);

// The lines of the install plan finstall.cfg (CR LF, LF or CR ended; a byte order mark is
// read as the profile functions read it). A line of blanks only becomes an empty line, and
// the install log names it by its number. False when the file cannot be read or holds
// more than 4 MB (lines then stay as they were).
bool ReadInstallPlan(const std::string& path, std::vector<std::string>& lines);

// The range a number of the script is clamped to before the layout computes with it:
// font sizes in points and heights in pixels (either sign, as the platform reads them),
// pixels per inch, and positions on the banner.
struct ScriptValueRange {
    int32_t Min;
    int32_t Max;
};
inline constexpr ScriptValueRange kFontSizeRange{-1000, 1000};
inline constexpr ScriptValueRange kFontHeightRange{-1000, 1000};
inline constexpr ScriptValueRange kFontPitchRange{0, 960};  // 0 and below read as 96
inline constexpr ScriptValueRange kPositionRange{-10000, 10000};

// The index of an "INIREG n" key name (letter case ignored; n decimal without leading
// zeros); nothing for any other name.
std::optional<int32_t> IniRegIndex(const std::string& key);

// The values of [INI\Registry] in index order: "Count" entries, but no more than the
// section holds, nor beyond its last "INIREG n" key (an index without a key gives an empty
// entry, as a Count of 3 over the keys 0 and 2 gives three entries, the middle one empty).
// A Count that is missing, 0 or below gives none. The section is read once.
std::vector<std::string> ReadIniRegEntries(const std::string& file);

// The installation directory named by a "Main Directory" of the form
// "ROOT,KEY,VALUE,FALLBACK": the string value VALUE of KEY below HKEY_LOCAL_MACHINE (when
// ROOT is exactly that name) or HKEY_CURRENT_USER, used unchanged; the fallback (below
// "Program Files\" when underProgramFiles) when the key is missing or the value empty. A
// value that is not a string throws ERegistryException.
std::string LookUpMainDirectory(std::string mainDirectory, bool underProgramFiles);

}  // namespace tarnwick::wizard
