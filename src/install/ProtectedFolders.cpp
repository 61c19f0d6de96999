#include "install/ProtectedFolders.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>

#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/InstallPlan.h"
#include "utilities/ShellUtils.h"
#include "utilities/Shortcuts.h"

namespace tarnwick::install {

namespace {

constexpr const char* kCurrentVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kShellFolderKeys[] = {
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
};
// Values of the CurrentVersion key that name program folders.
constexpr const char* kProgramFolderValues[] = {
    "ProgramFilesDir", "ProgramFilesDir (x86)", "ProgramW6432Dir",
    "CommonFilesDir",  "CommonFilesDir (x86)",  "CommonW6432Dir",
};
// Folders that Windows keeps in its own directory (Windows 9x to today).
constexpr const char* kWindowsFolders[] = {
    "System", "System32", "SysWOW64", "Sysnative", "Fonts", "Temp", "Help", "Inf", "Cursors", "Media", "Web",
    "Tasks", "Config", "Command", "ShellNew", "Profiles", "All Users", "Application Data",
    "Application Data\\Microsoft", "Application Data\\Microsoft\\Internet Explorer", "Desktop", "Start Menu",
    "Start Menu\\Programs", "Start Menu\\Programs\\StartUp", "Favorites", "Recent", "SendTo", "NetHood",
    "PrintHood", "Cookies", "History", "Temporary Internet Files", "Downloaded Program Files",
    "Offline Web Pages", "My Documents", "Installer", "Driver Cache", "Resources", "WinSxS", "assembly",
    "Microsoft.NET", "Prefetch", "Logs", "Debug", "PIF", "twain_32", "security", "repair", "Registration",
    "Sysbckup", "SpeechEngines", "Downloaded Installations", "Globalization", "ServiceProfiles", "servicing",
};
// Folders on the Windows drive that hold programs, users and their documents.
constexpr const char* kDriveFolders[] = {
    "Program Files", "Program Files\\Common Files", "Program Files (x86)", "Program Files (x86)\\Common Files",
    "My Documents", "Documents and Settings", "Users", "ProgramData", "Recovery", "Boot",
};
// The environment's names for the user's and the machine's folders.
constexpr const char* kEnvironmentFolders[] = {
    "%USERPROFILE%", "%ALLUSERSPROFILE%", "%PUBLIC%", "%APPDATA%", "%LOCALAPPDATA%", "%ProgramData%",
    "%TEMP%", "%TMP%", "%SystemRoot%", "%windir%", "%ProgramFiles%", "%ProgramFiles(x86)%",
    "%CommonProgramFiles%", "%CommonProgramFiles(x86)%", "%HOMEDRIVE%%HOMEPATH%",
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// "C$" (a drive's administrative share).
bool IsAdminShare(const std::string& share) { return share.size() == 2 && IsLetter(share[0]) && share[1] == '$'; }

// The names of rest joined below prefix, with "." and ".." resolved by their text and
// every name's trailing dots and blanks dropped.
std::string JoinResolved(const std::string& prefix, const std::string& rest) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos) end = rest.size();
        std::string name = rest.substr(start, end - start);
        start = end + 1;
        if (name == "..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
        if (!name.empty()) names.push_back(name);
    }
    std::string path = prefix;
    for (size_t i = 0; i < names.size(); ++i) path += (i == 0 ? "" : "\\") + names[i];
    return path;
}

// The short forms of folders (lower-case normal path -> short path) while a ShortFormMemo
// lives; null otherwise.
std::map<std::string, std::string>* shortFormMemo = nullptr;

// The short form of an existing normal path; empty when it does not exist.
std::string ShortPathOf(const std::string& normal) {
    auto& files = platform::Files();
    if (shortFormMemo && normal.size() > 3 && normal.back() == '\\') {
        const auto shortPath = ShortPathOf(normal.substr(0, normal.size() - 1));
        return shortPath.empty() ? shortPath : shortPath + "\\";
    }
    const auto slash = normal.rfind('\\');
    // A root has no folder above it to remember.
    if (!shortFormMemo || slash == std::string::npos || slash + 1 >= normal.size()) return files.GetShortPathName(normal);
    const auto name = files.GetShortName(normal);
    if (name.empty()) return {};
    const auto parent = normal.substr(0, slash == 2 ? 3 : slash);  // "C:\" above "C:\x"
    const auto key = LowerCaseAscii(parent);
    auto known = shortFormMemo->find(key);
    if (known == shortFormMemo->end()) {
        auto parentShort = ShortPathOf(parent);
        if (parentShort.empty()) return {};
        known = shortFormMemo->emplace(key, std::move(parentShort)).first;
    }
    return WithTrailingBackslash(known->second) + name;
}

// The short form of the part of the path that exists, with the rest as it stands.
std::string ShortForm(const std::string& normal) {
    std::string existing = normal;
    std::string rest;
    for (;;) {
        const auto shortPath = ShortPathOf(existing);
        if (!shortPath.empty()) {
            if (rest.empty()) return shortPath;
            return WithTrailingBackslash(shortPath) + rest;
        }
        const auto slash = WithoutTrailingBackslash(existing).rfind('\\');
        if (slash == std::string::npos || slash < 2) return normal;
        rest = existing.substr(slash + 1) + (rest.empty() ? "" : "\\" + rest);
        existing = existing.substr(0, slash + 1);
    }
}


// A root of a drive or of a share: "C:\" or "\\host\share\".
bool IsRootForm(const std::string& normal) {
    if (normal.size() == 3 && normal[1] == ':') return true;
    if (!StartsWith(normal, "\\\\")) return false;
    const auto rest = WithoutTrailingBackslash(normal.substr(2));
    return std::count(rest.begin(), rest.end(), '\\') <= 1;
}

std::string ReadFolderValue(platform::RootKey root, const std::string& key, const std::string& name) {
    try {
        if (auto opened = platform::Reg().OpenKey(root, key, false)) return opened->ReadString(name);
    } catch (const std::exception&) {
        // A value of another type names no folder.
    }
    return {};
}

// A folder named with environment references, when every one of them is known.
std::string Expanded(const std::string& text) {
    if (text.find('%') == std::string::npos) return text;
    const auto expanded = platform::Sys().ExpandEnvironment(text);
    return expanded.find('%') == std::string::npos ? expanded : std::string();
}

}  // namespace

ShortFormMemo::ShortFormMemo() {
    if (shortFormMemo) return;
    shortFormMemo = new std::map<std::string, std::string>;
    outer_ = true;
}

ShortFormMemo::~ShortFormMemo() {
    if (!outer_) return;
    delete shortFormMemo;
    shortFormMemo = nullptr;
}

bool SameForms(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (const auto& x : a)
        for (const auto& y : b)
            if (x == y) return true;
    return false;
}

// Some spelling of inner lies below some spelling of outer.
bool FormsWithin(const std::vector<std::string>& inner, const std::vector<std::string>& outer) {
    for (const auto& x : inner)
        for (const auto& y : outer) {
            const auto folder = WithTrailingBackslash(y);
            if (x.size() > folder.size() && StartsWith(x, folder)) return true;
        }
    return false;
}

bool IsFullPath(const std::string& path) {
    if (path.size() >= 3 && IsLetter(path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
    return path.size() > 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
}

std::string NormalPath(const std::string& path) {
    std::string text = path;
    std::replace(text.begin(), text.end(), '/', '\\');
    if (StartsWith(text, "\\\\?\\UNC\\"))
        text = "\\\\" + text.substr(8);
    else if (StartsWith(text, "\\\\?\\") || StartsWith(text, "\\\\.\\"))
        text = text.substr(4);
    if (text.empty()) return {};

    if (StartsWith(text, "\\\\")) {
        // \\host\share\rest; a drive's administrative share is that drive.
        const auto hostEnd = text.find('\\', 2);
        if (hostEnd == std::string::npos || hostEnd == 2) return {};
        const auto shareEnd = text.find('\\', hostEnd + 1);
        const auto share = text.substr(hostEnd + 1, shareEnd == std::string::npos ? std::string::npos : shareEnd - hostEnd - 1);
        if (share.empty()) return {};
        const auto rest = shareEnd == std::string::npos ? std::string() : text.substr(shareEnd + 1);
        if (IsAdminShare(share)) return JoinResolved(std::string(1, UpperLetter(share[0])) + ":\\", rest);
        return JoinResolved(text.substr(0, shareEnd == std::string::npos ? text.size() : shareEnd) + "\\", rest);
    }
    if (!(text.size() >= 3 && IsLetter(text[0]) && text[1] == ':' && text[2] == '\\')) {
        // Relative to the current directory, or to the current drive's root.
        auto full = platform::Files().GetFullPathName(text);
        std::replace(full.begin(), full.end(), '/', '\\');
        if (!(full.size() >= 3 && IsLetter(full[0]) && full[1] == ':' && full[2] == '\\')) return {};
        text = full;
    }
    return JoinResolved(std::string(1, UpperLetter(text[0])) + ":\\", text.substr(3));
}

std::string ParentFolder(const std::string& folder) {
    const auto path = WithoutTrailingBackslash(folder);
    const auto slash = path.rfind('\\');
    if (slash == std::string::npos || slash + 1 >= folder.size() || path.size() <= 3) return {};
    return path.substr(0, slash + 1);
}

bool IsRootFolder(const std::string& path) {
    const auto normal = NormalPath(path);
    return !normal.empty() && IsRootForm(normal);
}

std::vector<std::string> PathForms(const std::string& path) {
    const auto normal = NormalPath(path);
    if (normal.empty()) return {};
    auto longForm = LowerCaseAscii(normal);
    // A network path keeps its one spelling: its short form would ask the server.
    if (StartsWith(normal, "\\\\")) return {longForm};
    auto shortForm = LowerCaseAscii(ShortForm(normal));
    if (shortForm.empty() || shortForm == longForm) return {longForm};
    return {longForm, shortForm};
}

bool SamePath(const std::string& a, const std::string& b) { return SameForms(PathForms(a), PathForms(b)); }
bool PathWithin(const std::string& inner, const std::string& outer) {
    return FormsWithin(PathForms(inner), PathForms(outer));
}
bool SameFolder(const std::string& a, const std::string& b) { return SamePath(a, b); }
bool FolderWithin(const std::string& inner, const std::string& outer) { return PathWithin(inner, outer); }

ProtectedFolders::ProtectedFolders(const std::vector<std::string>& folders) {
    // The machine's lists name many folders twice; each spelling's forms are worked out once
    // (a short form costs a directory look-up per name on the way).
    std::set<std::string> seen;
    for (const auto& folder : folders) {
        if (folder.empty() || folder == "\\") continue;
        if (!seen.insert(LowerCaseAscii(WithoutTrailingBackslash(folder))).second) continue;
        auto forms = PathForms(folder);
        if (forms.empty()) continue;
        const bool known = std::any_of(entries_.begin(), entries_.end(),
                                       [&](const Entry& entry) { return SameForms(entry.Forms, forms); });
        if (!known) entries_.push_back({WithTrailingBackslash(NormalPath(folder)), std::move(forms)});
    }
}

ProtectedFolders ProtectedFolders::OfThisMachine() {
    // Most of the folders lie in the same few: the Windows directory, the user's profile.
    const ShortFormMemo memo;
    const auto windows = utilities::WindowsDir();
    const auto drive = startup::WindowsDrive();
    std::vector<std::string> folders{windows};
    for (const char* below : kWindowsFolders) folders.push_back(windows + "\\" + below);
    for (const char* below : kDriveFolders) folders.push_back(drive + below);
    for (const char* value : kProgramFolderValues)
        folders.push_back(Expanded(ReadFolderValue(platform::RootKey::LocalMachine, kCurrentVersionKey, value)));
    for (const auto root : {platform::RootKey::CurrentUser, platform::RootKey::LocalMachine})
        for (const char* key : kShellFolderKeys) {
            std::vector<std::string> names;
            if (auto opened = platform::Reg().OpenKey(root, key, false)) names = opened->ValueNames();
            for (const auto& name : names) folders.push_back(Expanded(ReadFolderValue(root, key, name)));
        }
    // Where the program puts shortcuts, also when the registry names no folder.
    for (const int kind : {utilities::sfDesktop, utilities::sfPrograms, utilities::sfStartMenu, utilities::sfStartup})
        folders.push_back(utilities::ShellFolderPath(kind));
    folders.push_back(utilities::TShortcuts::QuickLaunchPath());
    for (const char* name : kEnvironmentFolders) folders.push_back(Expanded(name));
    return ProtectedFolders(folders);
}

bool ProtectedFolders::IsProtected(const std::string& folder) const { return IsProtected(PathForms(folder)); }

bool ProtectedFolders::IsProtected(const std::vector<std::string>& forms) const {
    // The first form is the normal one, in lower case: a root stays a root.
    if (forms.empty() || IsRootForm(forms.front())) return true;
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& entry) { return SameForms(forms, entry.Forms); });
}

std::string ProtectedFolders::ProtectedWithin(const std::string& folder) const {
    const auto normal = NormalPath(folder);
    if (normal.empty() || IsRootForm(normal)) return normal.empty() ? folder : WithTrailingBackslash(normal);
    const auto forms = PathForms(folder);
    for (const auto& entry : entries_)
        if (SameForms(forms, entry.Forms) || FormsWithin(entry.Forms, forms)) return entry.Folder;
    return {};
}

}  // namespace tarnwick::install
