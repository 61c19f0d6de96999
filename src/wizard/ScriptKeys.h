// What the two scripts may hold, in one table: the sections and keys of install.cfg that
// ReadInstallScript reads (in the order it reads them, with their types and defaults), the
// fields of [Desktop] and [INI\Registry] entries, and what each plan token and path prefix
// of startup/InstallPlan.h stands for. The media tool's script checker works from it, and
// the README's authoring tables are printed from it (`tarnwick-media check --keys-markdown`),
// so that the reader, the checker and the documentation say the same; a test holds the
// reader to the table.
#pragma once

#include <string>
#include <vector>

#include "startup/InstallPlan.h"

namespace tarnwick::wizard {

// How a value is read, and so which values setup understands.
enum class ScriptValue {
    svText = 1,       // any text (at most 2047 characters)
    svNumber,         // a 32-bit integer: decimal with optional sign, or hexadecimal after 0x, 0X or $
    svYesNo,          // a number: 0 is no, any other is yes
    svColour,         // a number: 0x00BBGGRR, or 0x80000000 + n for system colour n
    svFontStyle,      // style names, each followed by a comma: fsBold,fsItalic,
    svDisplayStyle,   // a name of kDisplayStyles
    svLogoPosition,   // a name of kLogoPositions
    svAuthorPath,     // the author's full path of a packed file, C:\app\logo.bmp
    svPrefixedPath,   // a path prefix and a path below it, <InstallDir>\app.exe
    svMainDirectory,  // a folder name, or ROOT,KEY,VALUE,FALLBACK looked up in the registry
};

struct ScriptKey {
    // The key as written; "#" stands for the banner line's number, 1 to 4.
    const char* Name;
    ScriptValue Type;
    // What setup uses when the key is missing or (for numbers) not understood.
    const char* Default;
    const char* Meaning;
};

inline constexpr const char* kSetupScreenSection = "Setup Screen";
inline constexpr int kBannerLines = 4;

// The eight keys of each banner line; ReadInstallScript reads them for line 1, then 2, 3, 4.
inline constexpr ScriptKey kBannerLineKeys[] = {
    {"Text Line #", ScriptValue::svText, "built-in text", "the line's text; line 1 is the application's title, which also names its uninstall registration"},
    {"Text Line # Font Name", ScriptValue::svText, "the design's font", "font face name"},
    {"Text Line # Font Size", ScriptValue::svNumber, "the design's size", "font size in points"},
    {"Text Line # Font Pitch", ScriptValue::svNumber, "the design's pixels per inch", "pixels per inch of the font (the scale between points and pixels)"},
    {"Text Line # Font Color", ScriptValue::svColour, "the design's colour", "text colour"},
    {"Text Line # Font Height", ScriptValue::svNumber, "the design's height", "font height in pixels (negative: without internal leading)"},
    {"Text Line # Font Style", ScriptValue::svFontStyle, "no style", "font styles; a missing key clears the design's style"},
    {"Text Line # Shadow Color", ScriptValue::svColour, "the design's shadow colour", "colour of the line's drop shadow"},
};

// The other keys of [Setup Screen], in the order they are read after the banner lines.
inline constexpr ScriptKey kSetupScreenKeys[] = {
    {"Center Top", ScriptValue::svYesNo, "0", "centre the three upper banner lines"},
    {"Center Top Start", ScriptValue::svNumber, "8", "top of the first line when centred, in pixels"},
    {"From Color", ScriptValue::svColour, "0xFF0000 (blue)", "start colour of the banner's background"},
    {"To Color", ScriptValue::svColour, "0 (black)", "end colour of the banner's background"},
    {"Display Style", ScriptValue::svDisplayStyle, "Horiz In (names no effect: the design's Horizontal In stays)", "the banner's background effect"},
    {"Logo Pos", ScriptValue::svLogoPosition, "Upper Right", "where the logo goes on the banner"},
    {"Logo File", ScriptValue::svAuthorPath, "none", "the logo picture (BMP or GIF), a packed file"},
    {"Image Border Color", ScriptValue::svColour, "-2147483633 (button face)", "frame colour around a logo that is no bitmap"},
    {"BitMap", ScriptValue::svAuthorPath, "none", "the picture of the bitmap background effects, a packed file"},
    {"ReBoot Option", ScriptValue::svYesNo, "0", "the finish page offers to restart Windows"},
    {"ReStart Option", ScriptValue::svYesNo, "0", "the wizard opens on the welcome page instead of the licence page"},
    {"Launch Application", ScriptValue::svPrefixedPath, "none", "the program or document the finish page offers to open, with a path prefix (a name without one is taken in the installation folder); it must be installed"},
    {"Main Directory", ScriptValue::svMainDirectory, "TWK", "the default installation folder, or ROOT,KEY,VALUE,FALLBACK to look it up in the registry (ROOT: HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER)"},
    {"16Bit App", ScriptValue::svYesNo, "0", "read, no effect"},
    {"32Bit App", ScriptValue::svYesNo, "1", "read, no effect"},
    {"Under Program Files", ScriptValue::svYesNo, "1", "the default installation folder lies below Program Files"},
    {"Desktop Folder", ScriptValue::svText, "Applications", "the program group's name on the folders page"},
    {"Display Desktop Options", ScriptValue::svYesNo, "1", "show the program folders page"},
    {"Publisher", ScriptValue::svText, "none", "the publisher in the Windows list of installed software"},
    {"Display Version", ScriptValue::svText, "none", "the version in the Windows list of installed software"},
};

// Every key of [Setup Screen] with "#" replaced, in the order ReadInstallScript reads them.
struct NamedScriptKey {
    std::string Name;
    const ScriptKey* Key;
};
std::vector<NamedScriptKey> SetupScreenKeyNames();

// The sections of install.cfg. A list section holds one entry per line, without "=".
struct ScriptSection {
    const char* Name;
    bool List;
    const char* Meaning;
};
inline constexpr ScriptSection kScriptSections[] = {
    {"Setup Screen", false, "the banner, the wizard's options and the installation folder"},
    {"Autoexec.bat", true, "lines for the system start file; only counted"},
    {"INI\\Registry", false, "Count=n and the entries INIREG 0 to INIREG n-1"},
    {"Launch Applications", true, "the author's full paths of packed programs that the finish page runs from the workspace"},
    {"Desktop", true, "one program with its shortcuts per line"},
};

inline constexpr const char* kIniRegSection = "INI\\Registry";
inline constexpr const char* kIniRegCountKey = "Count";
inline constexpr const char* kIniRegKeyPrefix = "INIREG ";

// The comma-separated fields of a [Desktop] entry; setup reads exactly eight.
struct ScriptField {
    const char* Name;
    const char* Meaning;
};
inline constexpr ScriptField kDesktopFields[] = {
    {"name", "the program's name: caption of its shortcuts"},
    {"program", "the installed program: a path prefix and the path below it (`<InstallDir>\\app.exe`; a name without prefix is taken in the installation folder); the plan must install it"},
    {"start menu", "X (capital) presets a shortcut in the Start menu"},
    {"desktop", "X presets a shortcut on the desktop"},
    {"quick launch", "X presets a shortcut in the Quick Launch bar"},
    {"packed file", "the author's full path of the program file (its icon on the folders page); must be packed"},
    {"group", "the program group; \\ separates nested groups; empty: no group, the program's own shortcuts only"},
    {"icon", "the icon file; only its name counts, taken from the installation folder"},
};

// The fields of an [INI\Registry] entry: an INI entry when field 1 holds ".INI".
struct IniRegField {
    const char* Ini;
    const char* Registry;
};
inline constexpr IniRegField kIniRegFields[] = {
    {"INI file: a bare name lies in the Windows folder", "root and key path: HKEY_LOCAL_MACHINE\\Software\\Vendor (roots: HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_USERS, HKEY_CURRENT_CONFIG)"},
    {"section", "subkey below that key"},
    {"key", "value name (empty: the key's default value)"},
    {"value (ends at the next comma)", "string data (ends at the next comma)"},
};

// The banner's background effects ("Display Style"), the logo's places ("Logo Pos") and the
// font style names, as setup compares them: exactly, letter case counting.
inline constexpr const char* kDisplayStyles[] = {
    "Solid Color", "Horizontal In", "Horizontal Out", "Vertical In", "Vertical Out", "Left",
    "Right", "Up", "Down", "Stretch Bitmap Image", "Tile Bitmap Image",
};
inline constexpr const char* kLogoPositions[] = {
    "Upper Right", "Bottom Right", "Upper Left (Under Text)", "Bottom Left", "Upper Center", "Lower Center", "Center",
};
inline constexpr const char* kFontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// What a plan token or path prefix stands for, for the author.
const char* BaseFolderMeaning(startup::BaseFolder folder);

// The README's authoring tables: every section, key, [Desktop] and [INI\Registry] field,
// plan token and path prefix, in Markdown.
std::string ScriptKeysMarkdown();

}  // namespace tarnwick::wizard
