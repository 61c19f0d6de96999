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

void WriteRegistryEntry(const ScriptEntry& entry, const std::string& name, const UninstallLog& log,
                        InstallPage& page) {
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
    log.WriteRegistry(logged);
    auto key = platform::Reg().OpenKey(rooted->Root, rooted->Path + "\\" + entry.Field2, true);
    if (!key) throw ERegistryException(FormatMessage("Unable to create key %s", logged));
    key->WriteString(entry.Field3, entry.Field4);
    startup::LogAction("registry", logged, (entry.Field3.empty() ? std::string("(default)") : entry.Field3) + "=" + entry.Field4);
}

}  // namespace

ScriptEntry ParseScriptEntry(const std::string& line) {
    std::string rest = line;
    ScriptEntry entry;
    entry.Field1 = utilities::SplitFirst(rest, ',');
    entry.Field2 = utilities::SplitFirst(rest, ',');
    entry.Field3 = utilities::SplitFirst(rest, ',');
    entry.Field4 = utilities::SplitFirst(rest, ',');
    entry.IsIni = UpperCase(entry.Field1).find(".INI") != std::string::npos;
    return entry;
}

void ClearScriptEntries(InstallPage& page) {
    for (size_t i = 0; i < startup::IniRegEntries.size(); ++i) page.ProcessMessages();
}

void WriteScriptEntries(const UninstallLog& log, InstallPage& page, InstallProgress& progress) {
    page.SetLabel(PageLabel::plLabel2, "Creating Registry Entries");
    page.ProcessMessages();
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
            WriteRegistryEntry(entry, name, log, page);
    }
}

}  // namespace tarnwick::install
