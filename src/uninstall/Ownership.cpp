/*
 * Decides, for each log key the uninstall run meets, whether it is deleted, asked about, kept or
 * reported as damaged. The constructor gathers the places the rules compare against once: the
 * installation directory, the Windows folder, the log's created folders (less any that are or hold
 * a protected folder), the shortcut folders and the log's counted shared files, each kept with its
 * path forms. The Decision methods then test a key against these in a fixed order, with the
 * damaged and keep tests before delete or ask. Two mutable caches, forms_ and folders_, hold path
 * forms and per-folder facts for the whole run, so the const methods fill them on first use.
 */
#include "uninstall/Ownership.h"

#include <algorithm>
#include <exception>

#include "install/SharedFiles.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "utilities/ShellUtils.h"
#include "utilities/Shortcuts.h"

namespace tarnwick::uninstall {

namespace {

// Each value name is read under both CurrentUser and LocalMachine, so the eight names can give up
// to sixteen folders.
constexpr const char* kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// The shell folders that hold shortcuts, the user's and all users'.
constexpr const char* kShortcutFolderValues[] = {
    "Desktop",        "Start Menu",        "Programs",        "Startup",
    "Common Desktop", "Common Start Menu", "Common Programs", "Common Startup",
};
// Their usual places below the Windows directory.
constexpr const char* kShortcutFoldersBelowWindows[] = {"Desktop", "Start Menu"};

// The size test comes first, so compare never gets a start position before the beginning of text.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A missing key or an unreadable value gives an empty string, and the constructor skips empty
// results.
std::string ShellFolderValue(platform::RootKey root, const char* name) {
    try {
        if (auto key = platform::Reg().OpenKey(root, kShellFoldersKey, false)) return key->ReadString(name);
    } catch (const std::exception&) {
        // A value of another type names no folder.
    }
    return {};
}

// A key with a wildcard names no single file; the install run writes only "*.*". The "?"
// of a "\\?\" prefix is no wildcard.
bool HoldsWildcard(const std::string& path) {
    return install::NormalPath(path).find_first_of("*?") != std::string::npos;
}

// True when the two paths match or inner lies below outer, in any pair of their spellings.
bool SameOrWithin(const std::vector<std::string>& inner, const std::vector<std::string>& outer) {
    return install::SameForms(inner, outer) || install::FormsWithin(inner, outer);
}

}  // namespace

// The path is lowercased first, so "App.LNK" counts as a shortcut too.
bool IsShortcutFile(const std::string& path) { return EndsWith(LowerCaseAscii(path), ".lnk"); }

Ownership::Ownership(const install::UninstallLog& log, const std::string& installDir)
    : Ownership(log, installDir, install::ProtectedFolders::OfThisMachine()) {}

Ownership::Place Ownership::PlaceOf(const std::string& path) { return {path, install::PathForms(path)}; }

// installDir_ stays empty when installDir normalizes to nothing, and every test that uses it
// checks Path.empty() first.
Ownership::Ownership(const install::UninstallLog& log, const std::string& installDir,
                     install::ProtectedFolders folders)
    : windows_(PlaceOf(utilities::WindowsDir())), protected_(std::move(folders)) {
    if (const auto normal = install::NormalPath(installDir); !normal.empty())
        installDir_ = PlaceOf(WithTrailingBackslash(normal));
    const auto& dir = installDir_.Path;
    // A path of four characters or fewer spares the whole directory, with that path as the reason.
    // For example, "C:\" gives spared_ "C:\", and an empty path gives "no folder". A longer path
    // is spared only when ProtectedWithin names a protected folder inside it; otherwise spared_ is
    // empty.
    spared_ = dir.size() <= 4 ? (dir.empty() ? "no folder" : dir) : protected_.ProtectedWithin(dir);
    // A created folder that the protected set holds was never the installation's to make.
    for (const auto& folder : log.CreatedFolders()) {
        // A relative entry never enters created_, so Created is false for it and ForAllFilesOf
        // reports it as damaged.
        if (!install::IsFullPath(folder) || protected_.HoldsProtected(folder)) continue;
        const auto normal = install::NormalPath(folder);
        if (!normal.empty()) created_.push_back(PlaceOf(WithTrailingBackslash(normal)));
    }
    std::vector<std::string> shortcuts;
    for (const char* name : kShortcutFolderValues)
        for (const auto root : {platform::RootKey::CurrentUser, platform::RootKey::LocalMachine})
            if (const auto folder = ShellFolderValue(root, name); !folder.empty()) shortcuts.push_back(folder);
    // The Windows folder's Desktop and Start Menu are added as well, even when the registry does
    // not name them.
    for (const char* below : kShortcutFoldersBelowWindows) shortcuts.push_back(windows_.Path + "\\" + below);
    shortcuts.push_back(utilities::TShortcuts::QuickLaunchPath());
    for (const auto& folder : shortcuts) shortcutFolders_.push_back(PlaceOf(WithTrailingBackslash(folder)));
    // Shared files keep their logged path with no final backslash, because they name files and not
    // folders.
    for (const auto& file : log.SharedFiles()) sharedFiles_.push_back(PlaceOf(file));
}

std::string Ownership::InstallDirSpared() const { return spared_; }

// Only an exact match with a created folder counts; a directory that merely lies below a created
// folder does not.
bool Ownership::CreatedInstallDir() const { return !installDir_.Path.empty() && Created(installDir_.Forms); }

bool Ownership::Created(const std::string& folder) const { return Created(FormsOf(folder)); }

// The cache is keyed by the string exactly as asked, so "C:\App" and "c:\app\" get separate
// entries. The returned reference stays valid because std::map nodes do not move when another
// entry is inserted.
const Ownership::Forms& Ownership::FormsOf(const std::string& path) const {
    if (const auto known = forms_.find(path); known != forms_.end()) return known->second;
    return forms_.emplace(path, install::PathForms(path)).first->second;
}

bool Ownership::Created(const Forms& folder) const {
    return std::any_of(created_.begin(), created_.end(),
                       [&](const Place& made) { return install::SameForms(folder, made.Forms); });
}

// Checks the attributes of each prefix, from the first name below the root down to the full path.
// It returns false at the first name that does not exist and true at the first reparse point. For
// "\\srv\share\d\f" the walk starts after "\\srv\share\", so the share itself is never tested, and
// a bare "\\srv\share" gives false. Start index 3 assumes a "X:\" drive path.
bool Ownership::ThroughLink(const std::string& path) {
    const auto normal = install::NormalPath(path);
    // The first name below the drive's root, or below a network path's share.
    size_t at = 3;
    if (normal.rfind("\\\\", 0) == 0) {
        const auto share = normal.find('\\', 2);
        at = share == std::string::npos ? std::string::npos : normal.find('\\', share + 1);
        if (at == std::string::npos) return false;
        ++at;
    }
    auto& files = platform::Files();
    while (at < normal.size()) {
        const auto next = normal.find('\\', at);
        const auto attributes = files.GetAttributes(next == std::string::npos ? normal : normal.substr(0, next));
        if (attributes == platform::kInvalidAttributes) return false;
        if (attributes & platform::faReparsePoint) return true;
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return false;
}

// With no installation directory known, any log found counts as another installation's. Otherwise
// the installation directory itself is excluded, because its own log is expected there.
bool Ownership::HoldsOtherInstallation(const std::string& folder) const {
    if (!utilities::FileHasAttr(install::UninstallLog::InDirectory(folder).File(), 0)) return false;
    return installDir_.Path.empty() || !install::SameForms(FormsOf(folder), installDir_.Forms);
}

bool Ownership::InInstallation(const Forms& path) const {
    if (path.empty()) return false;
    // When the directory is spared, only the created folders make a path part of the installation.
    if (!installDir_.Path.empty() && spared_.empty() && SameOrWithin(path, installDir_.Forms)) return true;
    return std::any_of(created_.begin(), created_.end(),
                       [&](const Place& made) { return SameOrWithin(path, made.Forms); });
}

// Strictly below only: a created folder itself is Created, not WithinCreated.
bool Ownership::WithinCreated(const Forms& path) const {
    return std::any_of(created_.begin(), created_.end(),
                       [&](const Place& made) { return install::FormsWithin(path, made.Forms); });
}

bool Ownership::InShortcutFolder(const Forms& path) const {
    return std::any_of(shortcutFolders_.begin(), shortcutFolders_.end(),
                       [&](const Place& folder) { return install::FormsWithin(path, folder.Forms); });
}

bool Ownership::BelowWindows(const Forms& path) const { return install::FormsWithin(path, windows_.Forms); }

bool Ownership::InSparedInstallDir(const Forms& path) const {
    return !installDir_.Path.empty() && !spared_.empty() && SameOrWithin(path, installDir_.Forms);
}

// Climbs from the folder toward the root while each level still lies in the installation, testing
// every level for another installation's log. It stops at a three-character drive root. For
// example, "C:\App\Sub\" checks itself, then "C:\App\", and stops at "C:\" or at the first parent
// outside the installation.
bool Ownership::NestedInstallation(const std::string& folder) const {
    for (auto at = WithTrailingBackslash(install::NormalPath(folder)); at.size() > 3 && InInstallation(FormsOf(at));
         at = install::ParentFolder(at))
        if (HoldsOtherInstallation(at)) return true;
    return false;
}

// A folder the log says was not created is damaged rather than kept, because an install run writes
// "*.*" only for a folder it made. A folder below Windows is asked about rather than deleted.
Decision Ownership::ForAllFilesOf(const std::string& folder) const {
    if (!install::IsFullPath(folder) || HoldsWildcard(folder)) return {TVerdict::vdDamaged, "not a full folder path"};
    const auto& forms = FormsOf(folder);
    if (protected_.IsProtected(forms)) return {TVerdict::vdKeep, "a folder of Windows or of the user"};
    if (!Created(forms)) return {TVerdict::vdDamaged, "a folder this installation did not create"};
    if (ThroughLink(folder)) return {TVerdict::vdKeep, "reached through a link"};
    if (NestedInstallation(folder)) return {TVerdict::vdKeep, "the folder of another installation"};
    return {BelowWindows(forms) ? TVerdict::vdAsk : TVerdict::vdDelete, {}};
}

// The key is lowercased, so different casings of one folder share one entry, while FormsOf still
// receives the spelling as given.
const Ownership::FolderFacts& Ownership::FactsOf(const std::string& folder) const {
    const auto key = LowerCaseAscii(folder);
    if (const auto known = folders_.find(key); known != folders_.end()) return known->second;
    FolderFacts facts;
    facts.Spellings = FormsOf(folder);
    facts.Spared = InSparedInstallDir(facts.Spellings);
    facts.Ours = InInstallation(facts.Spellings);
    // Unlike BelowWindows(), this also counts the Windows folder itself.
    facts.BelowWindows = SameOrWithin(facts.Spellings, windows_.Forms);
    facts.ShortcutFolder = std::any_of(shortcutFolders_.begin(), shortcutFolders_.end(),
                                       [&](const Place& shortcuts) { return SameOrWithin(facts.Spellings, shortcuts.Forms); });
    facts.ThroughLink = ThroughLink(folder);
    // Nested is only worked out for our own folders, because NestedInstallation's climb gives
    // false at once outside the installation.
    facts.Nested = facts.Ours && NestedInstallation(folder);
    return folders_.emplace(key, std::move(facts)).first->second;
}

Decision Ownership::ForFile(const std::string& file) const {
    // The wildcard test runs on the normalized path, as HoldsWildcard does for folders.
    const auto normal = install::NormalPath(file);
    if (!install::IsFullPath(file) || normal.empty() || normal.find_first_of("*?") != std::string::npos)
        return {TVerdict::vdDamaged, "not a full file path"};
    // What counts is the file's folder, worked out once for all the files of a folder.
    const auto& folder = FactsOf(FolderPart(normal));
    if (folder.Spared) return {TVerdict::vdKeep, "in the installation folder, which is left alone"};
    const auto name = LowerCaseAscii(FileNamePart(normal));
    Forms forms;
    // Builds the file's forms from the folder's cached spellings plus the lowercased name, so
    // there is no file-system look-up per file. For example, "C:\Program Files\Common\" and
    // "C:\PROGRA~1\Common\" with "x.dll" give two forms, and a shared file matching either of them
    // is counted.
    for (const auto& form : folder.Spellings) forms.push_back(WithTrailingBackslash(form) + name);
    const bool shortcut = IsShortcutFile(file);
    const bool counted = std::any_of(sharedFiles_.begin(), sharedFiles_.end(),
                                     [&](const Place& shared) { return install::SameForms(shared.Forms, forms); });
    // Any one of the four grounds lets the file go on to the keep tests; a file with none of them
    // is reported as damaged.
    if (!folder.Ours && !(shortcut && folder.ShortcutFolder) && !folder.BelowWindows && !counted)
        return {TVerdict::vdDamaged, "outside the folders this installation wrote to"};
    if (folder.ThroughLink) return {TVerdict::vdKeep, "reached through a link"};
    if (folder.Nested) return {TVerdict::vdKeep, "the folder of another installation"};
    if (counted) {
        // The count is lowered only for a counted file that passed every check above. With left at
        // 2 the file is kept as "still used by 2 other installation(s)"; zero or no result falls
        // through to delete or ask.
        if (const auto left = install::LowerSharedCount(file); left && *left > 0)
            return {TVerdict::vdKeep, "still used by " + std::to_string(*left) + " other installation(s)"};
    }
    // Below the Windows folder only a shortcut in a shortcut folder goes without a question.
    const bool windowsFile = folder.BelowWindows && !(shortcut && folder.ShortcutFolder);
    return {windowsFile ? TVerdict::vdAsk : TVerdict::vdDelete, {}};
}

// Unlike ForFile, this has no question for folders below Windows and no nested-installation test.
// A folder outside the installation may still go when it lies below a shortcut folder or held a
// shared file.
Decision Ownership::ForEmptyFolder(const std::string& folder) const {
    if (!install::IsFullPath(folder) || HoldsWildcard(folder)) return {TVerdict::vdDamaged, "not a full folder path"};
    const auto& forms = FormsOf(folder);
    if (protected_.IsProtected(forms)) return {TVerdict::vdKeep, "a folder of Windows or of the user"};
    if (InSparedInstallDir(forms)) return {TVerdict::vdKeep, "in the installation folder, which is left alone"};
    const bool ours = InInstallation(forms);
    // For example, with an uncreated, unspared "C:\App\", "C:\App\Data\" is ours but neither
    // created nor below a created folder, so it is kept. "C:\Made\Logs\" below a created
    // "C:\Made\" passes this test.
    if (ours && !Created(forms) && !WithinCreated(forms)) return {TVerdict::vdKeep, "there before the installation"};
    // A folder that held a counted file of this installation (one of Common Files, made by
    // whichever installation came first) goes with the last file.
    const bool heldSharedFile = std::any_of(sharedFiles_.begin(), sharedFiles_.end(),
                                            [&](const Place& file) { return install::FormsWithin(file.Forms, forms); });
    if (!ours && !InShortcutFolder(forms) && !heldSharedFile)
        return {TVerdict::vdDamaged, "outside the folders this installation wrote to"};
    if (ThroughLink(folder)) return {TVerdict::vdKeep, "reached through a link"};
    return {TVerdict::vdDelete, {}};
}

// Sorting by backslash count, most first, puts a child before its parent; for example, "C:\A\B\"
// (three) comes before "C:\A\" (two). stable_sort keeps log order among folders of equal depth.
std::vector<std::string> Ownership::CreatedFoldersDeepestFirst() const {
    std::vector<std::string> folders;
    for (const auto& made : created_) folders.push_back(made.Path);
    std::stable_sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '\\') > std::count(b.begin(), b.end(), '\\');
    });
    return folders;
}

}  // namespace tarnwick::uninstall
