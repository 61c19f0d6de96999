#include "uninstall/UninstallRun.h"

#include <algorithm>

#include "install/ProtectedFolders.h"
#include "install/UninstallLog.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/RunMode.h"
#include "startup/SetupLog.h"
#include "uninstall/Ownership.h"
#include "uninstall/RegistryRemoval.h"
#include "utilities/TreeRemoval.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::uninstall {

namespace {

constexpr const char* kAllFilesMask = "*.*";
constexpr uint32_t kEverything =
    platform::faReadOnly | platform::faHidden | platform::faSysFile | platform::faArchive | platform::faDirectory;

// The part of a log key up to and including its last backslash, and the part after it.
std::string DirectoryOf(const std::string& key) {
    const auto slash = key.rfind('\\');
    return slash == std::string::npos ? std::string() : key.substr(0, slash + 1);
}
std::string NameOf(const std::string& key) {
    const auto slash = key.rfind('\\');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

bool RemoveEmptyDirectory(const std::string& folder) {
    const auto path = utilities::IsDriveRoot(folder) ? folder : WithoutTrailingBackslash(folder);
    return platform::Files().RemoveDirectory(path);
}

bool IsEmptyFolder(const std::string& folder) {
    if (!utilities::FileHasAttr(folder, platform::faDirectory)) return false;
    for (const auto& entry : platform::Files().Find(WithTrailingBackslash(folder) + "*.*", platform::faAnyFile))
        if (entry.Name != "." && entry.Name != "..") return false;
    return true;
}

// One run over one log, in the order the user sees it.
class UninstallRun {
public:
    UninstallRun(UninstallPage& page, const UninstallTarget& target)
        : page_(page), target_(target), log_(install::UninstallLog::InDirectory(target.StartDir)),
          owns_(log_, target.WorkDir) {}

    UninstallResult Run() {
        Prepare();
        if (files_.empty()) {
            page_.SetStatus(kStatusNoLog);
        } else {
            result_.PassesRan = true;
            result_.ProgressMaximum = 2 * static_cast<int>(files_.size());
            page_.SetProgressRange(0, result_.ProgressMaximum);
            RemoveInstalledFiles();
            RemoveDirectoriesOfFiles();
            RemoveFolders();
            RemoveRegistryEntries();
        }
        Finish();
        return result_;
    }

private:
    void BeginStep(TUninstallStep step, TUninstallStep previous) {
        page_.MarkStepBegun(step);
        page_.SetStepBold(previous, false);
        page_.SetStepBold(step, true);
    }

    void Prepare() {
        page_.MarkStepBegun(TUninstallStep::usFiles);
        page_.SetStepBold(TUninstallStep::usFiles, true);
        page_.ProcessMessages();
        page_.SetRemoveEnabled(false);
        // Without a directory there is no log to read ("\uninstaller.cfg" would be the
        // drive's root).
        if (target_.StartDir.empty()) return;
        files_ = log_.Files();
        folders_ = log_.Folders();
        registry_ = log_.RegistryKeys();
        createdKeys_ = log_.CreatedKeys();
        values_ = log_.Values();
    }

    void Keep(const std::string& item, const Decision& decision) {
        const bool noted = std::any_of(result_.Kept.begin(), result_.Kept.end(),
                                       [&](const KeptItem& kept) { return SameFileName(kept.Item, item); });
        if (!noted) result_.Kept.push_back({item, decision.Why, decision.Verdict == TVerdict::vdDamaged});
        startup::LogAction(decision.Verdict == TVerdict::vdDamaged ? "damaged log entry" : "kept", item, decision.Why);
    }

    // Pass 1. A key ending in "*.*" stands for every file directly in its folder; any
    // other key names one file.
    void RemoveInstalledFiles() {
        for (const auto& key : files_) {
            const auto directory = DirectoryOf(key);
            const auto name = NameOf(key);
            const bool allFiles = name == kAllFilesMask;
            const auto decision = allFiles ? owns_.ForAllFilesOf(directory) : owns_.ForFile(key);
            accepted_.push_back(decision.Verdict != TVerdict::vdDamaged);
            if (decision.Verdict == TVerdict::vdKeep || decision.Verdict == TVerdict::vdDamaged) {
                Keep(key, decision);
                Skip(name);
            } else if (decision.Verdict == TVerdict::vdDelete || MayDelete(key)) {
                page_.SetStatus(kStatusDeleting + name);
                page_.ProcessMessages();
                if (allFiles) {
                    utilities::DeleteFilesByMask(directory, kAllFilesMask);
                    startup::LogAction("removed", key);
                } else if (platform::Files().DeleteFile(key)) {
                    startup::LogAction("removed", key);
                } else {
                    startup::LogAction("failed", key, "not there, or in use");
                }
            } else {
                startup::LogAction("kept", key, "may be used by Windows");
                Skip(name);
            }
            page_.StepProgress();
            page_.ProcessMessages();
        }
    }

    bool MayDelete(const std::string& key) {
        if (allConfirmed_) return true;
        switch (page_.ConfirmDelete(ConfirmDeleteText(key))) {
            case TConfirmAnswer::caYes: return true;
            case TConfirmAnswer::caAll: allConfirmed_ = true; return true;
            case TConfirmAnswer::caNo:
            case TConfirmAnswer::caClosed: return false;
        }
        return false;
    }

    void Skip(const std::string& name) {
        page_.SetStatus(kStatusSkipping + name);
        page_.ProcessMessages();
    }

    // Pass 2: the folder of each "Files" key, when it is empty now.
    void RemoveDirectoriesOfFiles() {
        BeginStep(TUninstallStep::usDirectories, TUninstallStep::usFiles);
        for (size_t i = 0; i < files_.size(); ++i) {
            const auto directory = DirectoryOf(files_[i]);
            page_.SetStatus(kStatusRemoving + directory);
            page_.ProcessMessages();
            if (accepted_[i]) RemoveIfEmpty(directory, false);
            page_.StepProgress();
            page_.ProcessMessages();
        }
    }

    // Pass 3: the folders of the "Folder" list, each when it is empty at its turn.
    void RemoveFolders() {
        BeginStep(TUninstallStep::usFolders, TUninstallStep::usDirectories);
        page_.ProcessMessages();
        for (const auto& folder : folders_) {
            page_.SetStatus(kStatusRemoving + folder);
            page_.ProcessMessages();
            RemoveIfEmpty(folder, true);
        }
        // A group logged before its subgroup (the subgroup came with a later shortcut entry)
        // was not empty at its turn; once the subgroups are gone it is, so the folders are
        // tried again until no more goes.
        for (bool removed = true; removed;) {
            removed = false;
            for (const auto& folder : folders_)
                if (utilities::FileHasAttr(folder, platform::faDirectory) && RemoveIfEmpty(folder, false)) removed = true;
        }
    }

    // fromLog: the folder is a "Folder" key, so one outside the installation's folders is a
    // damaged entry; the folders of "Files" keys are passed over quietly there.
    bool RemoveIfEmpty(const std::string& folder, bool fromLog) {
        if (folder.empty()) return false;
        const auto decision = owns_.ForEmptyFolder(folder);
        if (decision.Verdict != TVerdict::vdDelete) {
            // Not even an empty desktop or Windows folder goes. That is no news for the user
            // (the setup log has it); a damaged "Folder" key and a folder that was there
            // before are.
            if (decision.Verdict == TVerdict::vdDamaged ? fromLog : IsEmptyFolder(folder)) {
                if (owns_.Protected().IsProtected(folder))
                    startup::LogAction("kept", folder, decision.Why);
                else
                    Keep(folder, decision);
            }
            return false;
        }
        const bool removed = RemoveEmptyDirectory(folder);
        if (removed) startup::LogAction("removed", folder);
        return removed;
    }

    // Pass 4: the keys the installation created, the values it wrote into keys that were
    // there before, and the parent keys it created once they are empty.
    void RemoveRegistryEntries() {
        BeginStep(TUninstallStep::usRegistry, TUninstallStep::usFolders);
        page_.ProcessMessages();
        auto ownedNames = registry_;
        ownedNames.insert(ownedNames.end(), createdKeys_.begin(), createdKeys_.end());
        const auto owned = LoggedKeysOf(ownedNames);
        for (const auto& key : registry_) Report(key, RemoveLoggedKey(key, owned));
        for (const auto& value : values_) Report(value, RemoveLoggedValue(value));
        // Deepest first, so that a parent is empty when its turn comes.
        auto parents = createdKeys_;
        std::stable_sort(parents.begin(), parents.end(), [](const std::string& a, const std::string& b) {
            return std::count(a.begin(), a.end(), '\\') > std::count(b.begin(), b.end(), '\\');
        });
        for (const auto& key : parents) {
            const auto outcome = RemoveKeyIfEmpty(key);
            // A parent that others use now, or one Windows shares, stays without a word.
            if (outcome == TRegistryRemoval::rrNotEmpty || outcome == TRegistryRemoval::rrShared) continue;
            Report(key, outcome);
        }
    }

    void Report(const std::string& item, TRegistryRemoval outcome) {
        if (outcome == TRegistryRemoval::rrDeleted) {
            startup::LogAction("removed", item);
            return;
        }
        const bool damaged =
            outcome == TRegistryRemoval::rrUnknownRoot || outcome == TRegistryRemoval::rrOtherRegistration;
        Keep(item, {damaged ? TVerdict::vdDamaged : TVerdict::vdKeep, RemovalReason(outcome)});
    }

    void Finish() {
        page_.SetRemoveCaption(kRemoveCaptionDone);
        page_.SetRemoveEnabled(true);
        page_.SetBannerLine2(kRunDoneBannerLine2);
        page_.ProcessMessages();
        if (const auto spared = owns_.InstallDirSpared(); !spared.empty()) {
            // A folder of Windows or of the user: its files, its registration and the
            // self-removal script all stay.
            result_.InstallDirSpared = true;
            const auto why = SameFileName(WithTrailingBackslash(spared), WithTrailingBackslash(target_.WorkDir))
                                 ? std::string("a folder of Windows or of the user")
                                 : "it holds " + spared + ", a folder of Windows or of the user";
            Keep(target_.WorkDir, {TVerdict::vdKeep, "the installation folder is left alone: " + why});
            Keep(std::string("HKEY_LOCAL_MACHINE\\") + startup::kUninstallKey + target_.Title,
                 {TVerdict::vdKeep, "the registration stays with the installation folder"});
        } else {
            DeleteRegistration();
            RemoveInstallationDirectory();
            RemoveCreatedFolders();
        }
        if (!result_.Kept.empty()) page_.ReportKept(result_.KeptLines());
        page_.CloseWizard();
    }

    // The registration under the title, when it is this installation's: its command or its
    // location names the installation directory.
    void DeleteRegistration() {
        const auto& title = target_.Title;
        if (title.find_first_not_of('\\') == std::string::npos) return;
        const auto keyName = std::string(startup::kUninstallKey) + title;
        if (!platform::Reg().KeyExists(platform::RootKey::LocalMachine, keyName)) return;
        const auto folder = startup::FolderOfUninstallCommand(RegisteredUninstallCommand(title));
        std::string location;
        try {
            if (auto key = platform::Reg().OpenKey(platform::RootKey::LocalMachine, keyName, false))
                location = key->ReadString("InstallLocation");
        } catch (const std::exception&) {
            // A value of another type names no folder.
        }
        const bool ours = (!folder.empty() && install::SameFolder(folder, target_.WorkDir)) ||
                          (!location.empty() && install::SameFolder(location, target_.WorkDir));
        if (!ours) {
            Keep("HKEY_LOCAL_MACHINE\\" + keyName, {TVerdict::vdKeep, "the registration of an installation elsewhere"});
            return;
        }
        result_.RegistrationDeleted = platform::Reg().DeleteKey(platform::RootKey::LocalMachine, keyName);
        if (result_.RegistrationDeleted) startup::LogAction("removed", "HKEY_LOCAL_MACHINE\\" + keyName);
    }

    // A directory the installation created goes with every file in it and every folder it
    // created; the user's own folders, another installation inside it and what links point
    // at stay. A directory that was there before stays, with what the log does not name.
    void RemoveInstallationDirectory() {
        const auto& directory = target_.WorkDir;
        if (directory.size() <= 4) return;
        auto& files = platform::Files();
        // The program runs in this folder; it leaves it (and the parents the installation
        // made) for the Windows directory, so that they can go.
        files.SetCurrentDirectory(utilities::WindowsDir());
        if (!owns_.CreatedInstallDir()) {
            // The log is the installation's own file; the folder stays with what was there.
            files.DeleteFile(log_.File());
            if (utilities::FileHasAttr(directory, platform::faDirectory))
                startup::LogAction("kept", directory, "the folder was there before the installation; only its files went");
            return;
        }
        result_.TreeRemoved = RemoveOwnedTree(WithoutTrailingBackslash(directory), utilities::kClearedBeforeDeletion);
        if (result_.TreeRemoved) startup::LogAction("removed", directory, "the installation directory");
    }

    // attributes: the folder's, as its parent's listing gave them.
    bool RemoveOwnedTree(const std::string& folder, uint32_t attributes) {
        auto& files = platform::Files();
        for (const auto& entry : files.Find(folder + "\\*.*", kEverything)) {
            if (entry.Name == "." || entry.Name == "..") continue;
            const auto path = folder + "\\" + entry.Name;
            if (entry.Attr & platform::faReparsePoint) {
                // A link or junction goes as the link; what it points at stays.
                const bool gone = (entry.Attr & platform::faDirectory) ? files.RemoveDirectory(path) : files.DeleteFile(path);
                if (gone) startup::LogAction("removed", path, "a link (what it points at is left alone)");
            } else if (entry.Attr & platform::faDirectory) {
                if (owns_.HoldsOtherInstallation(path))
                    Keep(path + "\\", {TVerdict::vdKeep, "the folder of another installation"});
                else if (owns_.Created(path))
                    RemoveOwnedTree(path, entry.Attr);
                else
                    Keep(path + "\\", {TVerdict::vdKeep, "not made by this installation (the user's own folder)"});
            } else {
                if (entry.Attr & utilities::kClearedBeforeDeletion) files.SetAttributes(path, 0);
                files.DeleteFile(path);
            }
        }
        if (attributes & utilities::kClearedBeforeDeletion) files.SetAttributes(folder, 0);
        return files.RemoveDirectory(folder);
    }

    // The other folders the installation created (the parents of its directory, the
    // folders of its files elsewhere), deepest first, when they are empty now.
    void RemoveCreatedFolders() {
        for (const auto& folder : owns_.CreatedFoldersDeepestFirst()) {
            if (!utilities::FileHasAttr(folder, platform::faDirectory) || !IsEmptyFolder(folder)) continue;
            if (owns_.ForEmptyFolder(folder).Verdict != TVerdict::vdDelete) continue;
            if (RemoveEmptyDirectory(folder)) startup::LogAction("removed", folder);
        }
    }

    UninstallPage& page_;
    const UninstallTarget& target_;
    install::UninstallLog log_;
    Ownership owns_;
    std::vector<std::string> files_, folders_, registry_, createdKeys_, values_;
    std::vector<bool> accepted_;  // per "Files" key: not a damaged entry
    bool allConfirmed_ = false;
    UninstallResult result_;
};

}  // namespace

std::vector<std::string> UninstallResult::KeptLines() const {
    std::vector<std::string> lines;
    for (const auto& kept : Kept)
        lines.push_back(kept.Item + ": " + (kept.Damaged ? "damaged log entry, " : "") + kept.Why);
    return lines;
}

std::string ConfirmDeleteText(const std::string& key) {
    return std::string(kConfirmLine1) + "\r" + key + "\r" + kConfirmLine3;
}

UninstallResult removeClick(UninstallPage& page, const UninstallTarget& target) {
    // The ownership rules compare every logged path with the machine's folders and the
    // installation directory; the run removes folders but makes none.
    const install::ShortFormMemo memo;
    return UninstallRun(page, target).Run();
}

}  // namespace tarnwick::uninstall
