#include "uninstall/SelfRemoval.h"

#include <cctype>

#include "platform/Exceptions.h"
#include "platform/Platform.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::uninstall {

namespace {

bool IsDriveLetter(const std::string& text) {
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
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

std::vector<std::string> SelfRemovalScriptLines(const std::string& installDir) {
    std::vector<std::string> lines{"Rem Goto Drive of Installed Files."};
    std::string rest = utilities::ShortPathName(installDir);
    const auto drive = utilities::SplitFirst(rest, '\\');
    if (!IsDriveLetter(drive)) {
        lines.push_back("exit");
        return lines;
    }
    lines.push_back(drive);
    lines.push_back("cd\\");
    std::string last;
    while (rest.find('\\') != std::string::npos) {
        last = utilities::SplitFirst(rest, '\\');
        AddEnterLines(lines, last);
    }
    lines.push_back("del " + BatchQuoted("setup.exe"));
    if (!last.empty()) {
        lines.push_back("cd..");
        lines.push_back("rd " + BatchQuoted(utilities::ShortPathName(last)));
    }
    lines.push_back("exit");
    return lines;
}

std::string WriteSelfRemovalScript(const std::string& installDir) {
    const auto path = SelfRemovalScriptPath();
    std::string text;
    for (const auto& line : SelfRemovalScriptLines(installDir)) text += line + "\r\n";
    auto file = platform::Files().Open(path, platform::OpenMode::Create);
    if (!file) throw EFCreateError(path);
    const auto size = static_cast<int32_t>(text.size());
    const bool written = file->Write(text.data(), size) == size;
    if (!file->Close() || !written) throw EWriteError();
    return path;
}

void StartSelfRemovalScript(const std::string& scriptPath, bool uninstallRan) {
    if (!uninstallRan || scriptPath.empty()) return;
    utilities::ShellOpen(utilities::WindowsDir() + "\\temp\\" + kSelfRemovalScriptName, utilities::lmHidden);
}

}  // namespace tarnwick::uninstall
