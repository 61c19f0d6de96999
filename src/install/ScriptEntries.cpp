/*
 * Carries out the script's [INI\Registry] lines in order. Each line is split into four fields and
 * becomes either a profile write or a registry write. Each write is logged to the uninstall log
 * before it is made, and it is logged according to what the uninstall may later remove.
 * CreatedKeys gathers the keys this installation made, so later entries and runs see those keys as
 * its own even though they now exist. Entries that cannot be used are reported through the page
 * and passed over, so the remaining entries still run.
 */
#include "install/ScriptEntries.h"

#include "install/RegistryRoot.h"
#include "platform/Exceptions.h"
#include "platform/Platform.h"
#include "startup/SetupLog.h"
#include "startup/Workspace.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::install {

namespace {

std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Each skip goes both to the setup log and to the page.
void Skip(InstallPage& page, const std::string& message) {
    startup::LogAction("skipped", "script entry", message);
    page.ReportSkipped(message);
}

// The entries are named as the script names them, "INIREG 5", so that the author finds the
// line a message is about: 'The <kind> entry "<text>" (INIREG 5) <why> and is skipped.'
void SkipEntry(InstallPage& page, const char* kind, const std::string& text, const std::string& name, const char* why) {
    std::string message = "The ";
    message += kind;
    message += " entry \"";
    message += text;
    message += "\" (";
    message += name;
    message += ") ";
    message += why;
    message += " and is skipped.";
    Skip(page, message);
}

// An empty value (field 4) is allowed and writes an empty string. An empty file, section or key
// name stops the entry.
void WriteIniEntry(const ScriptEntry& entry, const std::string& name, const UninstallLog& log, InstallPage& page) {
    if (entry.Field1.empty() || entry.Field2.empty() || entry.Field3.empty()) {
        SkipEntry(page, "INI", entry.Field1 + "," + entry.Field2 + "," + entry.Field3 + "," + entry.Field4, name,
                  "lacks its file, section or key");
        return;
    }
    // The profile functions take a bare name as a file of the Windows directory and any
    // other name as it stands; the log names the file they write.
    const bool bare = entry.Field1.find_first_of("\\/:") == std::string::npos;
    const auto file = bare ? utilities::WindowsDir() + "\\" + entry.Field1 : entry.Field1;
    log.WriteFile(file);
    platform::Profiles().WriteString(entry.Field1, entry.Field2, entry.Field3, entry.Field4);
    startup::LogAction("ini", file, "[" + entry.Field2 + "] " + entry.Field3 + "=" + entry.Field4);
}

// The key holds the value already (before this entry writes it).
bool ValueWasThere(platform::RootKey root, const std::vector<std::string>& names, const std::string& value) {
    const auto key = platform::Reg().OpenKey(root, JoinKeyNames(names), false);
    return key && key->ValueExists(value);
}

// For example, Field1 "HKEY_LOCAL_MACHINE\Software" and Field2 "Vendor\App", where Software exists
// but Vendor does not. Then made holds Software\Vendor and Software\Vendor\App, and the entry is
// the key's own. Software\Vendor goes to the created keys section, and the whole key is logged
// with WriteRegistry.
void WriteRegistryEntry(const ScriptEntry& entry, const std::string& name, const UninstallLog& log, InstallPage& page,
                        CreatedKeys& created) {
    const std::string logged = entry.Field1 + "\\" + entry.Field2;
    const auto rooted = SplitRootedKey(entry.Field1);
    if (!rooted) {
        SkipEntry(page, "registry", logged, name, "names no known root key");
        return;
    }
    if (rooted->Path.empty() || entry.Field2.empty()) {
        SkipEntry(page, "registry", logged, name, "lacks its key path or subkey");
        return;
    }
    // Which keys on the way exist already: those that do not are this installation's.
    const auto names = KeyNames(rooted->Path + "\\" + entry.Field2);
    const auto root = rooted->Root;
    std::vector<std::vector<std::string>> made;
    // Checks every prefix of the key, from the top down. A key already in created counts as this
    // installation's even though it now exists in the registry.
    for (size_t depth = 1; depth <= names.size(); ++depth) {
        const std::vector<std::string> key(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(depth));
        if (!created.Contains(root, key) && !platform::Reg().KeyExists(root, JoinKeyNames(key))) made.push_back(key);
    }
    const auto rootName = RootKeyName(root) + "\\";
    // The key is this installation's when it is not shared and either an earlier entry created it
    // or this entry will create it as its deepest new key. In that case the full key is logged
    // through WriteRegistry rather than among the created parents.
    const bool ownKey = !IsSharedRegistryKey(root, names) &&
                        (created.Contains(root, names) || (!made.empty() && made.back() == names));
    for (const auto& key : made) {
        if (ownKey && key == names) break;
        log.Write(kCreatedKeysSection, rootName + JoinKeyNames(key));
    }
    if (ownKey) {
        log.WriteRegistry(logged);
    } else if (ValueWasThere(root, names, entry.Field3)) {
        // Another program's (or Windows') value: the uninstall must not take it, so it is not
        // logged; the installation's data stays in it.
        startup::LogAction("note", logged, "the value " + (entry.Field3.empty() ? std::string("(default)") : entry.Field3) +
                                               " was there before: the uninstall leaves it");
    } else {
        log.Write(kValuesSection, ValueLogKey(rootName + JoinKeyNames(names), entry.Field3));
    }
    // The keys are added only after their log lines, so Contains above still saw them as new.
    for (const auto& key : made) created.Add(root, key);

    // Opening with true creates any missing keys on the path that made listed.
    auto key = platform::Reg().OpenKey(root, rooted->Path + "\\" + entry.Field2, true);
    if (!key) throw ERegistryException(FormatMessage("Unable to create key %s", logged));
    key->WriteString(entry.Field3, entry.Field4);
    startup::LogAction("registry", logged, (entry.Field3.empty() ? std::string("(default)") : entry.Field3) + "=" + entry.Field4);
}

}  // namespace

// Adds the root name and folds to upper case, so that names differing only in letter case are
// stored once.
std::string CreatedKeys::Folded(platform::RootKey root, const std::vector<std::string>& names) {
    std::string text = RootKeyName(root);
    for (const auto& name : names) text += "\\" + name;
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void CreatedKeys::Add(platform::RootKey root, const std::vector<std::string>& names) {
    keys_.insert(Folded(root, names));
}

bool CreatedKeys::Contains(platform::RootKey root, const std::vector<std::string>& names) const {
    return keys_.count(Folded(root, names)) != 0;
}

ScriptEntry ParseScriptEntry(const std::string& line) {
    std::string rest = line;
    ScriptEntry entry;
    entry.Field1 = utilities::SplitFirst(rest, ',');
    entry.Field2 = utilities::SplitFirst(rest, ',');
    entry.Field3 = utilities::SplitFirst(rest, ',');
    entry.Field4 = utilities::SplitFirst(rest, ',');
    // The test looks for ".INI" anywhere in field 1, not only at its end.
    entry.IsIni = UpperCase(entry.Field1).find(".INI") != std::string::npos;
    return entry;
}

// Writes and deletes nothing. It only gives pending messages one turn for each entry.
void ClearScriptEntries(InstallPage& page) {
    for (size_t i = 0; i < startup::IniRegEntries.size(); ++i) page.ProcessMessages();
}

void WriteScriptEntries(const UninstallLog& log, InstallPage& page, InstallProgress& progress, CreatedKeys& created) {
    page.SetLabel(PageLabel::plLabel2, "Creating Registry Entries");
    page.ProcessMessages();
    // Names run from "INIREG 0". Every line takes one progress step, including empty or skipped
    // ones, so the total matches the entry count.
    for (size_t i = 0; i < startup::IniRegEntries.size(); ++i) {
        const std::string& line = startup::IniRegEntries[i];
        const std::string name = "INIREG " + std::to_string(i);
        page.ProcessMessages();
        const auto entry = ParseScriptEntry(line);
        progress.Step();
        page.ProcessMessages();
        if (line.find_first_not_of(" \t") == std::string::npos)
            Skip(page, "The entry " + name + " of [INI\\Registry] is empty and is skipped.");
        else if (entry.IsIni)
            WriteIniEntry(entry, name, log, page);
        else
            WriteRegistryEntry(entry, name, log, page, created);
    }
}

}  // namespace tarnwick::install
