/*
 * Checks an install script (install.cfg) and its file plan (finstall.cfg) the way setup reads
 * them, and collects error and warning findings, each with its file and line. Checker::Run reads
 * both files raw and cuts off any byte order mark. It then writes the script into a scratch
 * Windows folder so that values can be read through the profile functions. Next it scans
 * install.cfg line by line into section lists, key lines and INIREG indexes, and builds the plan's
 * target paths; the value and list checks then run against that state. Building the plan fills
 * process-wide startup state, which CheckScriptFiles resets once the run is over. NearestName
 * proposes close spellings by edit distance, and FormatFinding renders one finding as a
 * "file:line: kind: message" line.
 */
#include "ScriptCheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "HostWindows.h"
#include "install/RegistryRoot.h"
#include "install/ScriptEntries.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/ProfileText.h"
#include "startup/InstallPlan.h"
#include "startup/Workspace.h"
#include "utilities/ShellUtils.h"
#include "wizard/ScriptKeys.h"
#include "wizard/WizardRules.h"

namespace tarnwick::media {

namespace stdfs = std::filesystem;

namespace {

// Lower-cases byte by byte with the C locale rules, so names compare without regard to letter
// case; bytes above 127 are passed through std::tolower as unsigned char values.
std::string Folded(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Only blanks and tabs count as space; a line of nothing else becomes empty and is passed over by
// the callers.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Edit distance (insertions, deletions, substitutions) kept in a single row, where diagonal holds
// the previous row's value at j-1; for example Distance("cat", "cut") is 1 and Distance("", "abc")
// is 3.
std::size_t Distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// A file that cannot be opened yields no bytes, so it is checked as an empty file.
std::string ReadBytes(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}


// A starts-with test for the three-byte UTF-8 mark and the two-byte UTF-16 marks in either byte
// order; nullptr means no mark.
const char* ByteOrderMark(const std::string& text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) return "UTF-8";
    if (text.rfind("\xFF\xFE", 0) == 0) return "UTF-16";
    if (text.rfind("\xFE\xFF", 0) == 0) return "UTF-16";
    return nullptr;
}

// The author's form of a path is a drive letter, colon and backslash, such as "C:\App\data.dat";
// setup drops these first three characters to find the packed copy.
bool IsAuthorPath(const std::string& path) {
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\';
}

// "; did you mean "X"?" when a candidate is close.
std::string DidYouMean(const std::string& name, const std::vector<std::string>& candidates) {
    // Empty when no candidate lies within NearestName's allowed distance, so the message then ends
    // without a suggestion.
    const auto nearest = NearestName(name, candidates);
    return nearest.empty() ? std::string() : " Did you mean " + Quoted(nearest) + "?";
}

// Turns a fixed array of C strings into the vector that NearestName and DidYouMean take.
template <std::size_t N>
std::vector<std::string> Names(const char* const (&names)[N]) {
    return std::vector<std::string>(std::begin(names), std::end(names));
}

// Keeps empty fields, so "a,,b" gives {"a", "", "b"} and an empty text gives one empty field; the
// field count is therefore the number of separators plus one.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::string rest = text;
    for (;;) {
        const auto cut = rest.find(separator);
        fields.push_back(rest.substr(0, cut));
        if (cut == std::string::npos) return fields;
        rest.erase(0, cut + 1);
    }
}

// A line of a list section, or the key of a key=value line, with its line number.
struct Located {
    // The trimmed line, or for a list line holding "=", the part before it.
    std::string Text;
    // The 1-based line number in install.cfg.
    int Line = 0;
};

// Holds all state of one check run: Run must be called once, after construction, because each scan
// fills the maps that the later checks read.
class Checker {
public:
    // input_ is kept by reference, so the Checker must not outlive the input. Packed paths are
    // folded to compare without regard to case, and script_ is the Windows-form path of the
    // scratch copy that Value reads.
    explicit Checker(const ScriptCheckInput& input)
        : input_(input), installName_(input.InstallCfg.string()), planName_(input.FinstallCfg.string()),
          scratch_(stdfs::temp_directory_path()) {
        for (const auto& packed : input.Packed) packed_.insert(Folded(packed));
        script_ = scratch_.MakeFolder("C:\\SCRIPTS\\") + "install.cfg";
    }

    std::vector<ScriptFinding> Run() {
        const auto installText = WithoutMark(installName_, ReadBytes(input_.InstallCfg));
        const auto planBytes = ReadBytes(input_.FinstallCfg);
        const auto planText = WithoutMark(planName_, planBytes);
        // planRead_ turns false only when the plan had bytes but nothing survived the mark check
        // (a UTF-16 plan); the target checks are then skipped rather than reporting every path as
        // not installed.
        planRead_ = planBytes.empty() || !planText.empty();
        // The values are read through the profile functions from a copy of the script.
        std::ofstream(scratch_.HostPath("C:\\SCRIPTS\\") / "install.cfg", std::ios::binary) << installText;
        // The order matters: the copy must exist before Value reads from it, and the scans must
        // fill keyLines_, lists_, iniRegLines_ and targets_ before the checks below use them.
        ScanInstallCfg(platform::TextLinesOf(installText));
        BuildPlan(platform::TextLinesOf(planText));
        CheckSetupScreen();
        CheckIniRegistry();
        CheckDesktop();
        CheckLaunchList();
        // install.cfg findings come first, then the plan's, each by line; the stable sort keeps
        // findings of one line in the order they were found.
        std::stable_sort(findings_.begin(), findings_.end(), [this](const ScriptFinding& a, const ScriptFinding& b) {
            const bool aPlan = a.File == planName_, bPlan = b.File == planName_;
            return aPlan != bPlan ? !aPlan : a.Line < b.Line;
        });
        return findings_;
    }

private:
    // The third field marks the finding as an error; FormatFinding prints it as "error" or
    // "warning".
    void Error(const std::string& file, int line, const std::string& message) {
        findings_.push_back({file, line, true, message});
    }
    void Warning(const std::string& file, int line, const std::string& message) {
        findings_.push_back({file, line, false, message});
    }

    // The text after a byte order mark, which is an error of its own: a UTF-8 text is then
    // checked as the ANSI text it should be, a UTF-16 text not at all.
    std::string WithoutMark(const std::string& file, const std::string& text) {
        // An error is reported only when a mark was found; text without a mark is returned
        // unchanged.
        const char* mark = ByteOrderMark(text);
        if (!mark) return text;
        Error(file, 1,
              std::string("the file begins with a ") + mark +
                  " byte order mark, which setup reads as part of the first line or in another encoding. Save it "
                  "as ANSI text (Windows-1252) without one.");
        // Only the UTF-8 mark (first byte 0xEF) is cut off, by its three bytes; a UTF-16 text is
        // returned empty, so none of its lines are scanned.
        return text[0] == '\xEF' ? text.substr(3) : std::string();
    }

    // ---- install.cfg: sections and keys as they stand in the file ----

    void ScanInstallCfg(const std::vector<std::string>& lines) {
        // Fills knownKeys_ (folded name to key description), keyLines_, lists_, iniRegLines_ and
        // countLine_ for the later checks. section stays null before the first header and after an
        // unknown one.
        std::vector<std::string> sectionNames, keyNames;
        for (const auto& section : wizard::kScriptSections) sectionNames.push_back(section.Name);
        for (const auto& key : wizard::SetupScreenKeyNames()) {
            keyNames.push_back(key.Name);
            knownKeys_[Folded(key.Name)] = key.Key;
        }
        const wizard::ScriptSection* section = nullptr;
        bool inUnknownSection = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            std::string line = Trimmed(lines[i]);
            if (line.empty() || line.front() == ';') continue;
            if (line.front() == '[') {
                const auto close = line.find(']');
                // Without a closing bracket the name runs to the end of the line; the header is
                // then still reported and its section treated as unknown.
                const std::string name = Trimmed(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
                section = nullptr;
                for (const auto& known : wizard::kScriptSections)
                    if (Folded(known.Name) == Folded(name)) section = &known;
                if (close == std::string::npos) {
                    section = nullptr;
                    Error(installName_, number, "the section header " + Quoted(line) + " lacks its \"]\". Close it.");
                } else if (!section) {
                    Error(installName_, number,
                          "unknown section [" + name + "]: setup reads nothing in it." + DidYouMean(name, sectionNames));
                }
                // Lines under an unknown section get no warning of their own, since the header
                // already has an error.
                inUnknownSection = !section;
                continue;
            }
            if (!section) {
                if (!inUnknownSection)
                    Warning(installName_, number, "this line stands before the first section, and setup passes over it.");
                continue;
            }
            if (section->List) {
                // Setup reads a list section as the key names of its lines: an "=" ends the
                // entry there. [Autoexec.bat] lines are only counted, so there it does no harm.
                const auto equals = line.find('=');
                // For example "app.exe=1" in a list section is stored as "app.exe", the part setup
                // reads.
                if (equals != std::string::npos && std::string(section->Name) != "Autoexec.bat") {
                    line = Trimmed(line.substr(0, equals));
                    Error(installName_, number,
                          "an entry of [" + std::string(section->Name) + "] holds \"=\": setup reads only " +
                              Quoted(line) + ". An entry cannot hold \"=\".");
                }
                lists_[section->Name].push_back({line, number});
                continue;
            }
            const auto equals = line.find('=');
            if (equals == std::string::npos) {
                Error(installName_, number,
                      "no \"=\" in a line of [" + std::string(section->Name) +
                          "]: setup passes over it. Write KEY=VALUE.");
                continue;
            }
            const std::string key = Trimmed(line.substr(0, equals));
            // [INI\Registry] keys follow their own naming rules; every other key=value section is
            // matched against the [Setup Screen] key table.
            if (std::string(section->Name) == wizard::kIniRegSection) {
                ScanIniRegKey(key, number);
                continue;
            }
            const auto known = knownKeys_.find(Folded(key));
            if (known == knownKeys_.end()) {
                const auto nearest = NearestName(key, keyNames);
                std::string message = "unknown key " + Quoted(key) + " in [Setup Screen]: setup passes over it.";
                if (!nearest.empty())
                    message += " Did you mean " + Quoted(nearest) + "? Without it setup uses " +
                               knownKeys_[Folded(nearest)]->Default + ".";
                Error(installName_, number, message);
                continue;
            }
            // Only the first line of a key is kept; emplace returns the existing entry for a
            // repeat, whose line goes into the warning.
            const auto [first, isNew] = keyLines_.emplace(Folded(key), number);
            if (!isNew)
                Warning(installName_, number,
                        Quoted(key) + " stands twice; setup reads the one on line " + std::to_string(first->second) +
                            ". Remove one.");
        }
    }

    void ScanIniRegKey(const std::string& key, int number) {
        if (Folded(key) == Folded(wizard::kIniRegCountKey)) {
            // A repeated Count keeps the line of the first, which the Count errors point to.
            if (countLine_ == 0) countLine_ = number;
            return;
        }
        const std::string prefix = wizard::kIniRegKeyPrefix;
        if (Folded(key.substr(0, prefix.size())) == Folded(prefix)) {
            const std::string digits = key.substr(prefix.size());
            // One to nine decimal digits with no leading zero (only "0" itself may begin with 0);
            // nine digits keep std::stoi within int range, and "01" or "1a" fall through to the
            // error.
            if (!digits.empty() && digits.size() <= 9 && digits.find_first_not_of("0123456789") == std::string::npos &&
                (digits.size() == 1 || digits[0] != '0')) {
                // A repeated index keeps its first line; emplace leaves the existing entry
                // untouched.
                iniRegLines_.emplace(std::stoi(digits), number);
                return;
            }
        }
        Error(installName_, number,
              "unknown key " + Quoted(key) + " in [INI\\Registry]: setup reads Count and INIREG 0, INIREG 1, ... "
              "(decimal, no leading zeros) only.");
    }

    // ---- install.cfg: values, read through the profile functions as setup reads them ----

    std::string Value(const char* section, const std::string& key) {
        // Reads from the scratch copy, so a value is checked as the profile functions return it
        // rather than as the raw line reads.
        return platform::Profiles().ReadString(script_, section, key, "");
    }

    static bool IsNumber(const std::string& value) {
        // A value counts as a number when the result does not depend on the default passed; text
        // that fails to parse would come back as 1 and as 2.
        return platform::ParseProfileInteger(value, 1) == platform::ParseProfileInteger(value, 2);
    }

    void CheckSetupScreen() {
        // Goes through the key table in its own order and checks only the keys the script holds,
        // each at its first line.
        for (const auto& named : wizard::SetupScreenKeyNames()) {
            const auto at = keyLines_.find(Folded(named.Name));
            if (at == keyLines_.end()) continue;
            const int line = at->second;
            const auto& key = *named.Key;
            const std::string value = Value(wizard::kSetupScreenSection, named.Name);
            const std::string said = Quoted(named.Name) + " = " + Quoted(value);
            switch (key.Type) {
                case wizard::ScriptValue::svNumber:
                case wizard::ScriptValue::svYesNo:
                case wizard::ScriptValue::svColour:
                    if (!IsNumber(value)) Error(installName_, line, said + NotANumber(key));
                    break;
                case wizard::ScriptValue::svFontStyle: CheckFontStyle(value, line); break;
                case wizard::ScriptValue::svDisplayStyle:
                    if (!wizard::EffectForDisplayStyle(value))
                        Error(installName_, line,
                              said + " names no background effect: the banner keeps its design's Horizontal In. Write one of "
                                     "Solid Color, Horizontal In, Vertical In, Tile Bitmap Image, ..." +
                                  DidYouMean(value, Names(wizard::kDisplayStyles)));
                    break;
                case wizard::ScriptValue::svLogoPosition:
                    if (!wizard::LogoPlacement(value, {}, 0, 0))
                        Error(installName_, line,
                              said + " names no logo position: the logo stays where the wizard's design puts it. Write "
                                     "one of Upper Right, Bottom Right, Upper Left (Under Text), Bottom Left, Upper "
                                     "Center, Lower Center, Center." +
                                  DidYouMean(value, Names(wizard::kLogoPositions)));
                    break;
                case wizard::ScriptValue::svAuthorPath:
                    if (!value.empty()) CheckPacked(installName_, line, named.Name, value);
                    break;
                case wizard::ScriptValue::svPrefixedPath:
                    if (!value.empty()) CheckInstalled(installName_, line, named.Name, value);
                    break;
                case wizard::ScriptValue::svMainDirectory: CheckMainDirectory(value, line); break;
                case wizard::ScriptValue::svText: break;
            }
        }
    }

    // Builds the rest of a not-a-number message from the key's kind and the default setup falls
    // back to.
    static std::string NotANumber(const wizard::ScriptKey& key) {
        const std::string fallback = std::string(": setup uses ") + key.Default + " instead.";
        switch (key.Type) {
            case wizard::ScriptValue::svYesNo: return " is neither 0 nor 1" + fallback + " Write 0 (no) or 1 (yes).";
            case wizard::ScriptValue::svColour:
                return " is no colour number" + fallback + " Write 0x00BBGGRR, such as 0x00FFFFFF for white.";
            default: return " is no number" + fallback + " Write a decimal number, or hexadecimal after 0x or $.";
        }
    }

    // Each style name must end in a comma, as in "fsBold,fsItalic,". For "fsBold,fsItalic", fsBold
    // passes, and the rest "fsItalic" remains with no comma after it, so the message proposes
    // "fsItalic,".
    void CheckFontStyle(std::string value, int line) {
        while (value.find(',') != std::string::npos) {
            // SplitFirst takes the text before the first comma off value; a known name passes and
            // the loop goes on with the rest.
            const std::string name = utilities::SplitFirst(value, ',');
            if (std::find(std::begin(wizard::kFontStyleNames), std::end(wizard::kFontStyleNames), name) !=
                std::end(wizard::kFontStyleNames))
                continue;
            Error(installName_, line,
                  "font style " + Quoted(name) +
                      " is not one of fsBold, fsItalic, fsUnderline, fsStrikeOut (letter case counts, no blanks): "
                      "setup ignores it." +
                      DidYouMean(name, Names(wizard::kFontStyleNames)));
        }
        if (value.empty()) return;
        const auto names = Names(wizard::kFontStyleNames);
        const bool known = std::find(names.begin(), names.end(), value) != names.end();
        // A correct name that only lacks its comma is offered as it stands; otherwise the closest
        // known name, if any.
        const std::string meant = known ? value : NearestName(value, names);
        Error(installName_, line,
              "font style " + Quoted(value) + " is not followed by a comma: setup does not count it." +
                  (meant.empty() ? std::string(" Follow each style name with a comma.") : " Write " + Quoted(meant + ",") + "."));
    }

    void CheckMainDirectory(const std::string& value, int line) {
        // Only values that begin with "HKEY_" are registry lookups; any other value is a plain
        // folder name and is not checked here.
        if (value.compare(0, 5, "HKEY_") != 0) return;
        // For example "HKEY_LOCAL_MACHINE,Software\X,Path" gives three fields and is reported for
        // its missing FALLBACK.
        const auto fields = Split(value, ',');
        if (fields.size() < 4)
            Error(installName_, line,
                  "a registry lookup needs ROOT,KEY,VALUE,FALLBACK: with " + std::to_string(fields.size()) +
                      " fields setup looks up an empty value name or falls back to an empty folder name.");
        else if (fields[0] != "HKEY_LOCAL_MACHINE" && fields[0] != "HKEY_CURRENT_USER")
            Warning(installName_, line,
                    Quoted(fields[0]) + " is looked up below HKEY_CURRENT_USER: the lookup knows HKEY_LOCAL_MACHINE "
                                        "and HKEY_CURRENT_USER only.");
    }

    // A packed file named by its author path.
    void CheckPacked(const std::string& file, int line, const std::string& what, const std::string& path) {
        // A path not in the author's drive form is reported and not looked up among the packed
        // files.
        if (!IsAuthorPath(path)) {
            Error(file, line,
                  what + " " + Quoted(path) + " is no full path on the author's machine: setup drops its first three "
                  "characters to find the packed file. Write it as " + input_.AuthorDir + "....");
            return;
        }
        // packed_ holds folded paths, so the look-up ignores letter case.
        if (packed_.count(Folded(path)) == 0)
            Error(file, line,
                  what + " names " + path + ", which is not packed (the application folder, " + input_.AuthorDir +
                      " on the author's machine (--author-dir), holds no such file).");
    }

    // ---- [INI\Registry] ----

    void CheckIniRegistry() {
        // The earliest line of any INIREG key, where an error about a missing Count is placed; it
        // is 0 when there are no entries.
        const int firstKeyLine = iniRegLines_.empty() ? 0 : std::min_element(iniRegLines_.begin(), iniRegLines_.end(),
                                                                             [](const auto& a, const auto& b) { return a.second < b.second; })->second;
        if (countLine_ == 0) {
            if (!iniRegLines_.empty())
                Error(installName_, firstKeyLine,
                      "[INI\\Registry] has no Count: setup reads none of its " + std::to_string(iniRegLines_.size()) +
                          " entries. Add Count=" + std::to_string(iniRegLines_.size()) + ".");
            return;
        }
        const std::string countText = Value(wizard::kIniRegSection, wizard::kIniRegCountKey);
        if (!IsNumber(countText)) {
            Error(installName_, countLine_, "Count = " + Quoted(countText) + " is no number: setup reads no entries. Write the number of entries.");
            return;
        }
        // The text already passed IsNumber, so the -1 default is never what comes back.
        const int count = platform::ParseProfileInteger(countText, -1);
        const int keys = static_cast<int>(iniRegLines_.size());
        for (const auto& [index, line] : iniRegLines_)
            if (index >= count)
                Error(installName_, line,
                      "INIREG " + std::to_string(index) + " lies beyond Count=" + std::to_string(count) +
                          ": setup does not read it. Set Count to " + std::to_string(keys) + " and number the entries from 0.");
        // With Count=100 and entries 0 and 1 only, keys is 2: the missing indexes 2 through 18 are
        // reported, and the break at 18 stops the list.
        for (int index = 0; index < count; ++index) {
            const auto at = iniRegLines_.find(index);
            if (at == iniRegLines_.end()) {
                Error(installName_, countLine_,
                      "Count=" + std::to_string(count) + " but there is no INIREG " + std::to_string(index) +
                          ": setup takes an empty entry there and skips it. Number the entries from 0 to Count-1.");
                if (index >= keys + 16) break;  // a Count far beyond the entries: said enough
                continue;
            }
            // The value is read through the profile functions under the same key name that setup
            // builds from the index.
            CheckIniRegEntry(Value(wizard::kIniRegSection, wizard::kIniRegKeyPrefix + std::to_string(index)), at->second);
        }
    }

    void CheckIniRegEntry(const std::string& text, int line) {
        if (text.empty()) {
            Error(installName_, line, "the entry is empty: setup skips it. Write FILE,SECTION,KEY,VALUE or KEY,SUBKEY,NAME,VALUE.");
            return;
        }
        const auto entry = install::ParseScriptEntry(text);
        // Four fields need exactly three commas. With two commas the entry is reported but still
        // checked; with fewer the check stops there.
        const auto commas = std::count(text.begin(), text.end(), ',');
        if (commas < 3) {
            Error(installName_, line,
                  "the entry has " + std::to_string(commas + 1) + " of its four comma-separated fields" +
                      (entry.IsIni ? " (FILE,SECTION,KEY,VALUE)" : " (KEY,SUBKEY,VALUE NAME,VALUE)") + ".");
            // Fewer than three fields leave too little to check the file, section or registry key.
            if (commas < 2) return;
        } else if (commas > 3) {
            Warning(installName_, line,
                    "the value ends at the next comma: setup writes " + Quoted(entry.Field4) +
                        ". A value cannot hold a comma.");
        }
        if (entry.IsIni) {
            if (entry.Field1.empty() || entry.Field2.empty() || entry.Field3.empty()) {
                Error(installName_, line, "the INI entry lacks its file, section or key: setup skips it.");
                return;
            }
            // A name with no backslash, slash or colon lands in the Windows folder, as does a path
            // under that folder; the comparison ignores letter case.
            const bool bare = entry.Field1.find_first_of("\\/:") == std::string::npos;
            const std::string windows = utilities::WindowsDir();
            if (bare || Folded(entry.Field1).rfind(Folded(windows + "\\"), 0) == 0)
                Warning(installName_, line,
                        "writes the INI file " + entry.Field1 +
                            " in the Windows folder, a place Windows and other programs share: the uninstall asks "
                            "before it deletes the file (a silent uninstall keeps it).");
            return;
        }
        // An empty result means the first field starts with no known registry root; the root
        // reported is the text up to its first backslash.
        const auto rooted = install::SplitRootedKey(entry.Field1);
        if (!rooted) {
            const std::string root = entry.Field1.substr(0, entry.Field1.find('\\'));
            Error(installName_, line,
                  "unknown registry root " + Quoted(root) + " (and no \".INI\" in the first field): setup skips the "
                  "entry." + DidYouMean(root, {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT",
                                               "HKEY_USERS", "HKEY_CURRENT_CONFIG"}));
            return;
        }
        if (rooted->Path.empty() || entry.Field2.empty()) {
            Error(installName_, line,
                  "the registry entry lacks its key path or subkey: setup skips it. Write ROOT\\KEY,SUBKEY,NAME,VALUE.");
            return;
        }
        // The key path and subkey are joined before the shared-key test, so a subkey that reaches
        // into a shared key is caught as well.
        const auto names = install::KeyNames(rooted->Path + "\\" + entry.Field2);
        if (install::IsSharedRegistryKey(rooted->Root, names))
            Warning(installName_, line,
                    "writes the value " + Quoted(entry.Field3) + " into " + install::RootKeyName(rooted->Root) + "\\" +
                        install::JoinKeyNames(names) +
                        ", a key every Windows shares: the uninstall takes this value away alone and never deletes the key whole; "
                        "a value of that name that another program wrote is lost.");
    }

    // ---- finstall.cfg ----

    void BuildPlan(const std::vector<std::string>& lines) {
        // Plan lines are not trimmed. Each line is checked and kept in plan_, then the whole plan
        // is run through startup::BuildInstallPlan to learn the target paths.
        std::vector<std::string> tokens;
        for (const auto& token : startup::FolderTokens) tokens.push_back(token.Token);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            std::string line = lines[i];
            if (line.empty()) continue;
            // Only a line made of nothing but blanks is an error; an empty line is passed over.
            if (line.find_first_not_of(" \t") == std::string::npos) {
                Error(planName_, number, "the line holds only blanks and names no file. Remove it.");
                continue;
            }
            plan_.push_back(line);
            std::vector<std::string> fields;
            // All tab-separated pieces are taken first, then comma-separated ones; the last piece
            // is the source. For example "Installation Directory,Data,C:\App\data.dat" gives the
            // fields {"Installation Directory", "Data"} and the source "C:\App\data.dat".
            std::string rest = line;
            while (rest.find('\t') != std::string::npos) fields.push_back(utilities::SplitFirst(rest, '\t'));
            while (rest.find(',') != std::string::npos) fields.push_back(utilities::SplitFirst(rest, ','));
            const std::string& source = rest;
            // A line with no fields is reported but stays in plan_, so the install plan still sees
            // it.
            if (fields.empty()) {
                Error(planName_, number,
                      "no plan token before the file: setup copies it to a folder without a drive and the install "
                      "stops. Begin the line with a token such as \"Installation Directory,\".");
                continue;
            }
            const auto isToken = [&tokens](const std::string& field) {
                return std::find(tokens.begin(), tokens.end(), field) != tokens.end();
            };
            if (!isToken(fields[0]))
                Error(planName_, number,
                      "unknown plan token " + Quoted(fields[0]) +
                          " (letter case counts): the file's folder would have no drive and the install stops." +
                          DidYouMean(fields[0], tokens));
            std::optional<startup::BaseFolder> base;
            bool subfolder = false;
            // Follows the folder as setup builds it: a token at any position sets a new base and
            // clears the subfolder flag, and any other field after the first adds a subfolder.
            for (std::size_t f = 0; f < fields.size(); ++f) {
                const auto& field = fields[f];
                const auto token = std::find_if(startup::FolderTokens.begin(), startup::FolderTokens.end(),
                                                [&field](const startup::FolderToken& t) { return field == t.Token; });
                if (token != startup::FolderTokens.end()) {
                    if (f > 0)
                        Warning(planName_, number,
                                "a second plan token, " + Quoted(field) + ", replaces the folder built so far.");
                    base = token->Folder;
                    subfolder = false;
                } else if (f > 0) {
                    subfolder = true;
                    if (field.empty())
                        Warning(planName_, number, "two separators in a row add an empty folder name (\"\\\\\").");
                    else if (const auto nearest = NearestName(field, tokens); !nearest.empty() && Distance(Folded(field), Folded(nearest)) <= 1)
                        Warning(planName_, number,
                                Quoted(field) + " is taken as a subfolder name. Did you mean the plan token " +
                                    Quoted(nearest) + " (letter case counts)?");
                }
            }
            if (!IsAuthorPath(source)) {
                Error(planName_, number,
                      "the source " + Quoted(source) + " is no full path on the author's machine (" + input_.AuthorDir +
                          "...): setup drops its first three characters and misses the packed file. A comma inside "
                          "the path splits it too.");
                continue;
            }
            // A source ending in a backslash names a folder. It is not looked up among the packed
            // files and gets no shared-folder warning.
            const bool folder = source.back() == '\\';
            if (!folder && packed_.count(Folded(source)) == 0)
                Error(planName_, number,
                      "the source " + source + " is not packed (the application folder, " + input_.AuthorDir +
                          " on the author's machine (--author-dir), holds no such file).");
            // No base is left when the line never named a known token; that was reported above.
            if (folder || !base) continue;
            switch (*base) {
                case startup::BaseFolder::bfWindows:
                case startup::BaseFolder::bfSystem:
                case startup::BaseFolder::bfSystem32:
                case startup::BaseFolder::bfFonts:
                    Warning(planName_, number,
                            "installs into the Windows folders, a place Windows and other programs share: the "
                            "uninstall keeps the file while other installations use it, then asks before it deletes "
                            "it (a silent uninstall keeps it).");
                    break;
                case startup::BaseFolder::bfRoot:
                case startup::BaseFolder::bfProgramFiles:
                    // A subfolder after Root or Program Files keeps the file out of the shared
                    // folder itself, so no warning is given.
                    if (!subfolder)
                        Warning(planName_, number,
                                "installs straight into " + std::string(BaseFolderName(*base)) +
                                    ", a folder every program shares: the uninstall leaves the file there. Put it "
                                    "in a subfolder of its own.");
                    break;
                case startup::BaseFolder::bfInstallDir: break;
            }
        }
        // The targets as the install run makes them, with its own three files; the
        // installation directory is a placeholder of the same form for every check.
        startup::InstallFiles = plan_;
        for (const char* own : {"setup.exe", "install.cfg", "finstall.cfg"})
            startup::InstallFiles.push_back(std::string("Installation Directory,C:\\") + own);
        startup::WorkDir = "C:\\WORK\\";
        startup::Main_Dir = kInstallDir;
        startup::BuildInstallPlan();
        // Folded so that the later target look-ups ignore letter case.
        for (const auto& target : startup::TargetPaths) targets_.insert(Folded(target));
    }

    // Used only for the Root and Program Files cases, so any other folder returns the Program
    // Files text.
    static const char* BaseFolderName(startup::BaseFolder folder) {
        return folder == startup::BaseFolder::bfRoot ? "the drive's root" : "Program Files";
    }

    // A prefixed path ("<InstallDir>\app.exe") of a file that the plan must install. A path
    // without prefix is a name in the installation folder, a full path stays as written.
    void CheckInstalled(const std::string& file, int line, const std::string& what, const std::string& path) {
        // The prefix test is case-sensitive: "<installdir>\app.exe" counts as unprefixed.
        const bool prefixed = std::any_of(startup::PathPrefixes.begin(), startup::PathPrefixes.end(),
                                          [&path](const startup::FolderToken& p) { return path.rfind(p.Token, 0) == 0; });
        // Main_Dir is set again because ResolvePrefixedPath resolves the installation-folder
        // prefix against it, and the targets were built with this same placeholder.
        startup::Main_Dir = kInstallDir;
        const auto resolved = startup::ResolvePrefixedPath(path);
        if (!prefixed) {
            // A drive path or a UNC path beginning with two backslashes stays as written, so it
            // cannot be matched against the plan's targets and the check ends after the warning.
            const bool fullPath = IsAuthorPath(path) || path.rfind("\\\\", 0) == 0;
            Warning(file, line,
                    what + " " + Quoted(path) + " begins with no path prefix (letter case counts): setup takes " +
                        (fullPath ? "it as the full path it is, wherever the user installs"
                                  : "it as a name in the installation folder") +
                        ". Begin it with <InstallDir>\\ (or <ProgramFiles>\\, <Windows>\\, <Root>\\).");
            if (fullPath) return;
        }
        if (!planRead_) return;  // a plan in UTF-16: its targets are unknown
        if (targets_.count(Folded(resolved)) == 0)
            Error(file, line, what + " " + Quoted(path) + " names a file that no line of the plan installs.");
    }

    // The icon of a [Desktop] entry: only its file name counts, taken from the installation
    // folder; where that holds no such file the program's own file serves when the names
    // agree (install/InstallRun.cpp).
    void CheckIcon(int line, const std::string& name, const std::string& icon, const std::string& program) {
        // An empty icon field or an unread plan ends the check without a finding.
        const auto iconName = FileNamePart(icon);
        if (iconName.empty() || !planRead_) return;
        startup::Main_Dir = kInstallDir;
        const auto inInstallDir = std::string(kInstallDir) + iconName;
        const auto programPath = startup::ResolvePrefixedPath(program);
        // An icon of that name that the plan installs into the placeholder installation folder is
        // enough.
        if (targets_.count(Folded(inInstallDir)) != 0) return;
        // Otherwise the program's resolved file serves only when its file name matches the icon's
        // and the plan installs it.
        if (!program.empty() && SameFileName(FileNamePart(programPath), iconName) && targets_.count(Folded(programPath)) != 0)
            return;
        Error(installName_, line,
              "the icon of " + Quoted(name) + ", " + Quoted(icon) + ", names a file that no line of the plan installs "
              "into the installation folder (nor is it the program's own file): its shortcuts show no icon of their "
              "own. Install " + iconName + " there, or name the program's file.");
    }

    // ---- list sections ----

    void CheckDesktop() {
        // Each entry is checked field by field even when it has the wrong count; missing fields
        // read as empty.
        for (const auto& [text, line] : lists_["Desktop"]) {
            const auto fields = Split(text, ',');
            if (fields.size() != std::size(wizard::kDesktopFields))
                Error(installName_, line,
                      "the [Desktop] entry has " + std::to_string(fields.size()) +
                          " comma-separated fields; setup reads eight (name,program,start menu,desktop,quick "
                          "launch,packed file,group,icon)" +
                          (fields.size() > 8 ? ": the text after the eighth is lost." : ": the missing ones are empty."));
            const auto field = [&fields](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
            const std::string name = field(0);
            if (name.empty()) Error(installName_, line, "the [Desktop] entry has no name: setup makes no shortcuts for it.");
            if (field(1).empty())
                Error(installName_, line, "the [Desktop] entry names no program: setup makes no shortcuts for it.");
            else
                CheckInstalled(installName_, line, "the program of " + Quoted(name), field(1));
            static const char* const kFlags[] = {"Start menu", "desktop", "Quick Launch"};
            for (std::size_t f = 0; f < 3; ++f) {
                const auto flag = field(2 + f);
                // Only an exact capital "X" presets a shortcut; "x" or "yes" draws a warning, and
                // an empty field means no shortcut.
                if (!flag.empty() && flag != "X")
                    Warning(installName_, line,
                            "the " + std::string(kFlags[f]) + " field of " + Quoted(name) + " is " + Quoted(flag) +
                                ": only a capital X presets that shortcut.");
            }
            if (!field(5).empty()) CheckPacked(installName_, line, "the packed file of " + Quoted(name), field(5));
            CheckIcon(line, name, field(7), field(1));
        }
    }

    void CheckLaunchList() {
        // Each line of [Launch Applications] is checked as a packed file in the author's path
        // form.
        for (const auto& [text, line] : lists_["Launch Applications"]) CheckPacked(installName_, line, "[Launch Applications]", text);
    }

    // A placeholder installation folder: the plan targets and the paths checked against them are
    // resolved with this same value, so they compare alike.
    static constexpr const char* kInstallDir = "C:\\Install Folder\\";

    const ScriptCheckInput& input_;
    const std::string installName_, planName_;
    HostWindows scratch_;
    std::string script_;
    // Both sets hold folded paths: the packed files of the application folder, and the targets the
    // plan installs.
    std::set<std::string> packed_, targets_;
    std::map<std::string, const wizard::ScriptKey*> knownKeys_;
    std::map<std::string, int> keyLines_;         // [Setup Screen] keys (folded) and their first line
    // Lines of each list section, keyed by the section's name as written in the table.
    std::map<std::string, std::vector<Located>> lists_;
    std::map<int, int> iniRegLines_;              // INIREG index and its line
    int countLine_ = 0;
    // Stays true unless the plan was cut to nothing by a UTF-16 mark; CheckInstalled and CheckIcon
    // check targets only while it holds.
    bool planRead_ = true;
    std::vector<std::string> plan_;
    std::vector<ScriptFinding> findings_;
};

}  // namespace

// On equal distances the earlier candidate wins. The allowed distance is at least 3, or a third of
// the folded name's length: "Setup Screen" (12 characters) allows 4. An empty candidate list
// returns an empty string.
std::string NearestName(const std::string& name, const std::vector<std::string>& candidates) {
    const std::string wanted = Folded(Trimmed(name));
    std::string best;
    std::size_t bestDistance = std::string::npos;
    for (const auto& candidate : candidates) {
        const auto d = Distance(wanted, Folded(candidate));
        if (d < bestDistance) bestDistance = d, best = candidate;
    }
    const std::size_t allowed = std::max<std::size_t>(3, wanted.size() / 3);
    return bestDistance <= allowed ? best : std::string();
}

std::vector<ScriptFinding> CheckScriptFiles(const ScriptCheckInput& input) {
    // The Checker is a temporary that lives only for this full expression, so its reference to
    // input stays valid.
    auto findings = Checker(input).Run();
    // The plan was built in the process's workspace state; it goes back to its start.
    startup::ResetWorkspaceState();
    return findings;
}

std::string FormatFinding(const ScriptFinding& finding) {
    return finding.File + ":" + std::to_string(finding.Line) + ": " + (finding.Error ? "error" : "warning") + ": " +
           finding.Message;
}

}  // namespace tarnwick::media
