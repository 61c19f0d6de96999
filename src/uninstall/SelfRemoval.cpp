/*
 * Builds, writes and starts a batch script that deletes setup.exe and removes the emptied
 * installation folders after the program ends. SelfRemovalScriptLines walks the short form of the
 * installation directory down from its drive, testing and entering each folder, then climbs back
 * up with rd for as many folders as removedLevels allows. WriteSelfRemovalScript turns each line
 * into the OEM code page and writes it with CR LF line ends, and StartSelfRemovalScript later
 * opens that file hidden.
 */
#include "uninstall/SelfRemoval.h"

#include <cctype>

#include "platform/Exceptions.h"
#include "platform/Platform.h"
#include "startup/SetupLog.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::uninstall {

namespace {

bool IsDriveLetter(const std::string& text) {
    // Only a letter and a colon, such as "C:", counts; an empty first part, as a network path
    // gives, does not.
    return text.size() == 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

// The lines that change into a folder of the current one, ending the script when it is
// not there.
void AddEnterLines(std::vector<std::string>& lines, const std::string& folder) {
    lines.push_back("if not exist " + BatchQuoted(folder + "\\") + " exit");
    lines.push_back("cd " + BatchQuoted(folder));
}

}  // namespace

std::string SelfRemovalScriptPath() { return utilities::WindowsDir() + "\\Temp\\" + kSelfRemovalScriptName; }

std::string BatchQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        // For example, 50%off becomes "50%%off" with its quotes.
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

std::vector<std::string> SelfRemovalScriptLines(const std::string& installDir, size_t removedLevels) {
    std::vector<std::string> lines{"Rem Goto Drive of Installed Files."};
    std::string rest = utilities::ShortPathName(installDir);
    const auto drive = utilities::SplitFirst(rest, '\\');
    if (!IsDriveLetter(drive)) {
        lines.push_back("exit");
        return lines;
    }
    lines.push_back(drive);
    lines.push_back("cd\\");
    std::vector<std::string> names;
    // With rest "PROGRA~1\VIEWER\", names becomes PROGRA~1 and VIEWER; the text after the last
    // backslash is never entered.
    while (rest.find('\\') != std::string::npos) {
        names.push_back(utilities::SplitFirst(rest, '\\'));
        AddEnterLines(lines, names.back());
    }
    lines.push_back("del " + BatchQuoted("setup.exe"));
    // The folder itself, then each parent the installation made, from the nearest up.
    for (size_t up = 0; up < names.size() && up < removedLevels; ++up) {
        lines.push_back("cd..");
        // The step up from 0 takes the deepest name first; with names {PROGRA~1, VIEWER} and
        // removedLevels 1 this gives cd.. then rd "VIEWER". The loop stops at names.size(), so a
        // drive root is never given to rd.
        const auto& name = names[names.size() - 1 - up];
        lines.push_back("rd " + BatchQuoted(up == 0 ? utilities::ShortPathName(name) : name));
    }
    lines.push_back("exit");
    return lines;
}

std::string WriteSelfRemovalScript(const std::string& installDir, size_t removedLevels) {
    const auto path = SelfRemovalScriptPath();
    std::string text;
    for (const auto& line : SelfRemovalScriptLines(installDir, removedLevels)) {
        const auto oem = platform::Sys().AnsiToOem(line);
        if (!oem) {
            // The command interpreter could not find this folder by its name: the script
            // deletes nothing.
            startup::LogAction("note", installDir, "the folder's name has no form in the OEM code page; "
                                                   "setup.exe and the folder stay after the uninstall");
            // Throws away the lines already converted, so the file written holds only an exit.
            text = "exit\r\n";
            break;
        }
        text += *oem + "\r\n";
    }
    auto file = platform::Files().Open(path, platform::OpenMode::Create);
    if (!file) throw EFCreateError(path);
    const auto size = static_cast<int32_t>(text.size());
    const bool written = file->Write(text.data(), size) == size;
    // Close runs even after a short write, so the file is closed before either exception is
    // thrown.
    if (!file->Close() || !written) throw EWriteError();
    return path;
}

void StartSelfRemovalScript(const std::string& scriptPath, bool uninstallRan, bool folderSpared) {
    if (!uninstallRan || folderSpared || scriptPath.empty()) return;
    utilities::ShellOpen(utilities::WindowsDir() + "\\temp\\" + kSelfRemovalScriptName, utilities::lmHidden);
}

}  // namespace tarnwick::uninstall
