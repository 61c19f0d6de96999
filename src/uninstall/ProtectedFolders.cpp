/*
 * Holds the folders an uninstall must never remove (the Windows folder and its main subfolders,
 * Program Files, and the shell folders) and answers whether a folder is one of them or holds one.
 * Each folder is stored as its forms: the full path and, when it differs, the short path, each
 * ending in "\". Two folders match when any spelling of one equals any spelling of the other; one
 * lies within another when a spelling of the other is a strictly shorter name prefix.
 * OfThisMachine builds the list from the Windows directory, the registry and the shell, and
 * SameFolder and FolderWithin apply the same comparisons to two plain paths.
 */
#include "uninstall/ProtectedFolders.h"

#include <algorithm>
#include <exception>

#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/InstallPlan.h"
#include "utilities/MPDelTreeU.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::uninstall {

namespace {

// Read under LocalMachine only; a failed read gives an empty entry, which the constructor drops.
constexpr const char* kCurrentVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kProgramFilesValue = "ProgramFilesDir";

// The spellings under which a folder can be compared: its full path and its short form,
// each ending in "\". Empty for an empty path.
std::vector<std::string> FolderForms(const std::string& path) {
    if (path.empty()) return {};
    auto full = platform::Files().GetFullPathName(path);
    // When GetFullPathName gives nothing, the path is used as written.
    if (full.empty()) full = path;
    full = WithTrailingBackslash(full);
    auto shortForm = WithTrailingBackslash(utilities::ShortPathName(full));
    // Only one form is kept when the short form names the same path, so no comparison is repeated.
    if (SameFileName(shortForm, full)) return {full};
    return {full, shortForm};
}

bool StartsWithName(const std::string& text, const std::string& prefix) {
    // The prefix is compared with SameFileName rather than byte for byte.
    return text.size() >= prefix.size() && SameFileName(text.substr(0, prefix.size()), prefix);
}

std::string ProgramFilesFromRegistry() {
    try {
        if (auto key = platform::Reg().OpenKey(platform::RootKey::LocalMachine, kCurrentVersionKey, false))
            return key->ReadString(kProgramFilesValue);
    } catch (const std::exception&) {
        // A value of another type names no folder.
    }
    return {};
}

bool SameForms(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (const auto& x : a)
        for (const auto& y : b)
            if (SameFileName(x, y)) return true;
    return false;
}

// Some spelling of inner lies below some spelling of outer.
bool FormsWithin(const std::vector<std::string>& inner, const std::vector<std::string>& outer) {
    for (const auto& x : inner)
        for (const auto& y : outer)
            if (x.size() > y.size() && StartsWithName(x, y)) return true;
    return false;
}

}  // namespace

bool SameFolder(const std::string& a, const std::string& b) { return SameForms(FolderForms(a), FolderForms(b)); }

bool FolderWithin(const std::string& inner, const std::string& outer) {
    return FormsWithin(FolderForms(inner), FolderForms(outer));
}

ProtectedFolders::ProtectedFolders(std::vector<std::string> folders) {
    // Empty entries, from a registry or shell value that was not found, and a bare "\" are
    // skipped.
    for (const auto& folder : folders)
        if (!folder.empty() && folder != "\\") forms_.push_back(FolderForms(folder));
}

ProtectedFolders ProtectedFolders::OfThisMachine() {
    const auto windows = utilities::WindowsDir();
    // The same folder may appear twice, once from the registry and once at its usual place; this
    // only costs extra comparisons.
    std::vector<std::string> folders{
        windows,
        windows + "\\System\\",
        windows + "\\System32\\",
        windows + "\\Fonts\\",
        startup::WindowsDrive() + "Program Files\\",
        ProgramFilesFromRegistry(),
        // The shell folders where the registry names them and at their usual places.
        utilities::ShellFolderPath(utilities::sfDesktop),
        utilities::ShellFolderPath(utilities::sfPrograms),
        utilities::ShellFolderPath(utilities::sfStartMenu),
        utilities::ShellFolderPath(utilities::sfStartup),
        windows + "\\Desktop\\",
        windows + "\\Start Menu\\",
        windows + "\\Start Menu\\Programs\\",
        windows + "\\Start Menu\\Programs\\StartUp\\",
        windows + "\\Application Data\\Microsoft\\Internet Explorer\\Quick Launch\\",
    };
    return ProtectedFolders(std::move(folders));
}

bool ProtectedFolders::IsProtected(const std::string& folder) const {
    // An empty path or a drive root counts as protected without any look-up.
    if (folder.empty() || utilities::IsDriveRoot(folder)) return true;
    const auto forms = FolderForms(folder);
    return std::any_of(forms_.begin(), forms_.end(),
                       [&](const auto& protectedForms) { return SameForms(forms, protectedForms); });
}

// Also true for a parent of a protected folder. For example, if "D:\Apps\Menu\" is protected, then
// "D:\Apps\" holds it.
bool ProtectedFolders::HoldsProtected(const std::string& folder) const {
    if (IsProtected(folder)) return true;
    const auto forms = FolderForms(folder);
    return std::any_of(forms_.begin(), forms_.end(),
                       [&](const auto& protectedForms) { return FormsWithin(protectedForms, forms); });
}

}  // namespace tarnwick::uninstall
