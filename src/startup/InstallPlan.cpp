#include "startup/InstallPlan.h"

#include <cctype>

#include "startup/Workspace.h"
#include "platform/PathText.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::startup {

namespace {

// A path that names its place whole: a drive and its root (C:\...) or a network share
// (\\server\...).
bool IsFullPath(const std::string& path) {
    const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                       path[2] == '\\';
    return drive || path.rfind("\\\\", 0) == 0;
}

// Applies one field of a plan line to the destination folder built so far.
void ApplyToken(const std::string& token, std::string& dir, const std::string& installDir) {
    for (const auto& base : FolderTokens) {
        if (token == base.Token) {
            dir = BaseFolderPath(base.Folder, installDir);
            return;
        }
    }
    dir += token + "\\";
}

}  // namespace

std::string PathBelowDrive(const std::string& path) {
    size_t start = 0;
    if (path.size() >= 2 && path[1] == ':') start = 2;
    while (start < path.size() && path[start] == '\\') ++start;
    return path.substr(start);
}

std::string WindowsDrive() { return utilities::WindowsDir().substr(0, 3); }

std::string BaseFolderPath(BaseFolder folder, const std::string& installDir) {
    switch (folder) {
        case BaseFolder::bfInstallDir: return installDir;
        case BaseFolder::bfProgramFiles: return WindowsDrive() + "Program Files\\";
        case BaseFolder::bfWindows: return utilities::WindowsDir() + "\\";
        case BaseFolder::bfSystem: return utilities::WindowsDir() + "\\System\\";
        case BaseFolder::bfSystem32: return utilities::WindowsDir() + "\\System32\\";
        case BaseFolder::bfFonts: return utilities::WindowsDir() + "\\Fonts\\";
        case BaseFolder::bfRoot: return WindowsDrive();
    }
    return {};
}

void BuildInstallPlan() {
    Main_Dir = WithTrailingBackslash(Main_Dir);
    const auto installDir = Main_Dir;
    TargetPaths.clear();
    SourcePaths.clear();
    for (const auto& line : InstallFiles) {
        // A line of blanks names no file, as an empty line names none.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        auto rest = line;
        std::string dir;
        while (rest.find('\t') != std::string::npos) ApplyToken(utilities::SplitFirst(rest, '\t'), dir, installDir);
        while (rest.find(',') != std::string::npos) ApplyToken(utilities::SplitFirst(rest, ','), dir, installDir);
        SourcePaths.push_back(WorkDir + PathBelowDrive(rest));
        TargetPaths.push_back(dir + FileNamePart(rest));
    }
}

std::string ResolvePrefixedPath(const std::string& path) {
    // The installation directory is put in front of a name; it needs its backslash even
    // before the plan has normalised Main_Dir.
    const auto installDir = Main_Dir.empty() ? Main_Dir : WithTrailingBackslash(Main_Dir);
    auto rest = path;
    auto result = Main_Dir;
    bool prefixed = false;
    for (const auto& prefix : PathPrefixes) {
        const std::string text = prefix.Token;
        if (rest.compare(0, text.size(), text) != 0) continue;
        rest.erase(0, text.size());
        result = BaseFolderPath(prefix.Folder, installDir) + rest;
        prefixed = true;
    }
    if (prefixed || path.empty()) return result;
    if (IsFullPath(path)) return path;
    // A bare name such as README.TXT: the installed file of that name, not the folder.
    const auto name = path.find_first_not_of('\\');
    return installDir + (name == std::string::npos ? std::string() : path.substr(name));
}

bool IsTargetRepeated(std::ptrdiff_t index, const std::string& path) {
    const auto size = static_cast<std::ptrdiff_t>(TargetPaths.size());
    for (auto i = index < 0 ? 0 : index + 1; i < size; ++i)
        if (TargetPaths[static_cast<std::size_t>(i)] == path) return true;
    return false;
}

}  // namespace tarnwick::startup
