/*
 * Builds reference text for install.cfg and finstall.cfg from the key, section, field and token
 * tables. SetupScreenKeyNames expands the banner-line keys into one name per banner line, and
 * ScriptKeysMarkdown turns all the tables into Markdown tables. The helpers only format text:
 * WithLineNumber fills in the "#" placeholder, Listed and Code add backticks, and ValueText and
 * BaseFolderMeaning give the wording for each value kind and base folder. Nothing is read from
 * disk, so the output depends only on the tables.
 */
#include "wizard/ScriptKeys.h"

namespace tarnwick::wizard {

namespace {

std::string WithLineNumber(const char* name, int line) {
    std::string text = name;
    const auto at = text.find('#');
    if (at != std::string::npos) text.replace(at, 1, std::to_string(line));
    return text;
}

template <std::size_t N>
std::string Listed(const char* const (&names)[N]) {
    std::string text;
    // Names are wrapped in backticks and joined with ", ": a two-name array holding A and B gives
    // "`A`, `B`".
    for (const char* name : names) text += (text.empty() ? "`" : ", `") + std::string(name) + "`";
    return text;
}

std::string ValueText(ScriptValue type) {
    switch (type) {
        case ScriptValue::svText: return "text";
        case ScriptValue::svNumber: return "number (decimal, or hexadecimal after `0x` or `$`)";
        case ScriptValue::svYesNo: return "`0` (no) or `1` (yes)";
        case ScriptValue::svColour: return "colour: a number, `0x00BBGGRR`, or `0x80000000` + n for system colour n";
        case ScriptValue::svFontStyle: return "style names, each followed by a comma: " + Listed(kFontStyleNames);
        case ScriptValue::svDisplayStyle: return Listed(kDisplayStyles);
        case ScriptValue::svLogoPosition: return Listed(kLogoPositions);
        case ScriptValue::svAuthorPath: return "the author's full path of a packed file, `C:\\app\\logo.bmp`";
        case ScriptValue::svPrefixedPath: return "a path prefix and a path, `<InstallDir>\\README.TXT`";
        case ScriptValue::svMainDirectory: return "a folder name, or `ROOT,KEY,VALUE,FALLBACK`";
    }
    // Reached only for a value outside the listed enumerators, which gives an empty cell.
    return {};
}

std::string Code(const std::string& text) { return "`" + text + "`"; }

}  // namespace

std::vector<NamedScriptKey> SetupScreenKeyNames() {
    std::vector<NamedScriptKey> keys;
    for (int line = 1; line <= kBannerLines; ++line)
        for (const auto& key : kBannerLineKeys) keys.push_back({WithLineNumber(key.Name, line), &key});
    for (const auto& key : kSetupScreenKeys) keys.push_back({key.Name, &key});
    return keys;
}

const char* BaseFolderMeaning(startup::BaseFolder folder) {
    switch (folder) {
        case startup::BaseFolder::bfInstallDir: return "the installation folder the user chose";
        case startup::BaseFolder::bfProgramFiles: return "`C:\\Program Files\\` of the Windows drive";
        case startup::BaseFolder::bfWindows: return "the Windows folder";
        case startup::BaseFolder::bfSystem: return "the Windows folder's `System`";
        case startup::BaseFolder::bfSystem32: return "the Windows folder's `System32`";
        case startup::BaseFolder::bfFonts: return "the Windows folder's `Fonts`";
        case startup::BaseFolder::bfRoot: return "the root of the Windows drive, `C:\\`";
    }
    // An unlisted folder value gives an empty meaning.
    return "";
}

std::string ScriptKeysMarkdown() {
    std::string md;
    md += "`install.cfg` sections (names in any letter case):\n\n| section | holds |\n|---|---|\n";
    for (const auto& section : kScriptSections)
        md += "| " + Code(std::string("[") + section.Name + "]") + " | " + (section.List ? "a list, one entry per line: " : "") +
              section.Meaning + " |\n";

    md += "\n`[Setup Screen]` keys (names in any letter case; `#` is the banner line, 1 to 4). A missing key, or a "
          "number setup cannot read, takes the default:\n\n| key | values | default | meaning |\n|---|---|---|---|\n";
    const auto row = [&md](const ScriptKey& key) {
        md += "| " + Code(key.Name) + " | " + ValueText(key.Type) + " | " + key.Default + " | " + key.Meaning + " |\n";
    };
    // Banner-line rows keep the "#" in their names here, unlike the names from
    // SetupScreenKeyNames.
    for (const auto& key : kBannerLineKeys) row(key);
    for (const auto& key : kSetupScreenKeys) row(key);

    md += "\n`[INI\\Registry]`: `Count=n`, then `INIREG 0=` to `INIREG n-1=`, each four comma-separated fields:\n\n"
          "| field | INI entry (field 1 holds `.INI`) | registry entry |\n|---|---|---|\n";
    for (std::size_t i = 0; i < std::size(kIniRegFields); ++i)
        md += "| " + std::to_string(i + 1) + " | " + kIniRegFields[i].Ini + " | " + kIniRegFields[i].Registry + " |\n";

    md += "\n`[Desktop]` entries: eight comma-separated fields:\n\n| field | | meaning |\n|---|---|---|\n";
    for (std::size_t i = 0; i < std::size(kDesktopFields); ++i)
        md += "| " + std::to_string(i + 1) + " | " + kDesktopFields[i].Name + " | " + kDesktopFields[i].Meaning + " |\n";

    md += "\n`finstall.cfg`: one file or folder per line, folder fields and then the author's full path of the "
          "file (`C:\\app\\data\\a.dat`, or `C:\\app\\saves\\` for a folder to create), separated by commas or tabs. "
          "The first field is a plan token (letter case counts); every further field that is no token is a subfolder:\n\n"
          "| plan token | folder |\n|---|---|\n";
    // Each plan token and path prefix becomes one row with its folder's wording from
    // BaseFolderMeaning.
    for (const auto& token : startup::FolderTokens)
        md += "| " + Code(token.Token) + " | " + BaseFolderMeaning(token.Folder) + " |\n";

    md += "\nPath prefixes of `Launch Application` and the `[Desktop]` program field:\n\n| prefix | folder |\n|---|---|\n";
    for (const auto& prefix : startup::PathPrefixes)
        md += "| " + Code(prefix.Token) + " | " + BaseFolderMeaning(prefix.Folder) + " |\n";
    return md;
}

}  // namespace tarnwick::wizard
