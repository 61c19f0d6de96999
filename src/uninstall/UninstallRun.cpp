#include "uninstall/UninstallRun.h"

#include <algorithm>
#include <array>

#include "install/UninstallLog.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/RunMode.h"
#include "startup/SetupLog.h"
#include "uninstall/ProtectedFolders.h"
#include "uninstall/RegistryRemoval.h"
#include "utilities/MPDelTreeU.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::uninstall {

namespace {

constexpr const char* kAllFilesMask = "*.*";
constexpr const char* kShortcutExtension = ".LNK";

std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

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
        : page_(page), target_(target), protected_(ProtectedFolders::OfThisMachine()) {}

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
            RemoveRegistryKeys();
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
        const auto windows = utilities::WindowsDir();
        systemFolders_ = {windows + "\\", windows + "\\System\\", windows + "\\System32\\", windows + "\\Fonts\\"};
        page_.SetStepBold(TUninstallStep::usFiles, true);
        page_.ProcessMessages();
        page_.SetRemoveEnabled(false);
        // Without a directory there is no log to read ("\uninstaller.cfg" would be the
        // drive's root).
        if (target_.StartDir.empty()) return;
        const auto log = install::UninstallLog::InDirectory(target_.StartDir);
        files_ = log.Files();
        folders_ = log.Folders();
        registry_ = log.RegistryKeys();
    }

    // Below the Windows directory and not a shortcut.
    bool IsWindowsFile(const std::string& key) const {
        const auto upper = UpperCase(key);
        if (upper.find(kShortcutExtension) != std::string::npos) return false;
        return std::any_of(systemFolders_.begin(), systemFolders_.end(), [&](const std::string& folder) {
            return upper.find(UpperCase(folder)) != std::string::npos;
        });
    }

    // Pass 1. A key ending in "*.*" stands for every file directly in its folder; any
    // other key names one file.
    void RemoveInstalledFiles() {
        for (const auto& key : files_) {
            const auto directory = DirectoryOf(key);
            const auto name = NameOf(key);
            const bool allFiles = name == kAllFilesMask;
            if (allFiles && protected_.IsProtected(directory)) {
                result_.Spared.push_back(std::string(kAllFilesMask) + " of " + directory);
                startup::LogAction("kept", key, "a folder of Windows or of the user");
                Skip(name);
            } else if (MayDelete(key)) {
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
        if (allConfirmed_ || !IsWindowsFile(key)) return true;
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
        for (const auto& key : files_) {
            const auto directory = DirectoryOf(key);
            page_.SetStatus(kStatusRemoving + directory);
            page_.ProcessMessages();
            RemoveIfEmpty(directory);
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
            RemoveIfEmpty(folder);
        }
        // A group logged before its subgroup (the subgroup came with a later shortcut entry)
        // was not empty at its turn; once the subgroups are gone it is, so the folders are
        // tried again until no more goes.
        for (bool removed = true; removed;) {
            removed = false;
            for (const auto& folder : folders_)
                if (utilities::FileHasAttr(folder, platform::faDirectory) && RemoveIfEmpty(folder)) removed = true;
        }
    }

    bool RemoveIfEmpty(const std::string& folder) {
        if (folder.empty()) return false;
        if (protected_.IsProtected(folder)) {
            // Not even an empty desktop or Windows folder goes.
            const bool noted = std::find(result_.Spared.begin(), result_.Spared.end(), folder) != result_.Spared.end();
            if (IsEmptyFolder(folder) && !noted) result_.Spared.push_back(folder);
            return false;
        }
        const bool removed = RemoveEmptyDirectory(folder);
        if (removed) startup::LogAction("removed", folder);
        return removed;
    }

    // Pass 4.
    void RemoveRegistryKeys() {
        BeginStep(TUninstallStep::usRegistry, TUninstallStep::usFolders);
        page_.ProcessMessages();
        const auto logged = LoggedKeysOf(registry_);
        for (const auto& key : registry_) {
            const auto outcome = RemoveLoggedKey(key, logged);
            if (outcome == TRegistryRemoval::rrDeleted) startup::LogAction("removed", key);
            if (outcome != TRegistryRemoval::rrDeleted && outcome != TRegistryRemoval::rrFailed)
                result_.Spared.push_back(key);
        }
    }

    void Finish() {
        page_.SetRemoveCaption(kRemoveCaptionDone);
        page_.SetRemoveEnabled(true);
        page_.SetBannerLine2(kRunDoneBannerLine2);
        page_.ProcessMessages();
        DeleteRegistration();
        RemoveInstallationDirectory();
        page_.CloseWizard();
    }

    // The registration under the title, unless it now names another installation (one
    // whose folder holds a log of its own).
    void DeleteRegistration() {
        const auto& title = target_.Title;
        if (title.find_first_not_of('\\') == std::string::npos) return;
        const auto folder = startup::FolderOfUninstallCommand(RegisteredUninstallCommand(title));
        if (!folder.empty() && !SameFolder(folder, target_.WorkDir) &&
            utilities::FileHasAttr(install::UninstallLog::InDirectory(folder).File(), 0)) {
            result_.Spared.push_back(std::string(startup::kUninstallKey) + title);
            return;
        }
        result_.RegistrationDeleted =
            platform::Reg().DeleteKey(platform::RootKey::LocalMachine, startup::kUninstallKey + title);
        if (result_.RegistrationDeleted)
            startup::LogAction("removed", std::string("HKEY_LOCAL_MACHINE\\") + startup::kUninstallKey + title);
    }

    void RemoveInstallationDirectory() {
        const auto& directory = target_.WorkDir;
        if (directory.size() <= 4) return;
        if (protected_.HoldsProtected(directory)) {
            result_.Spared.push_back(directory);
            return;
        }
        utilities::TMPDelTree tree;
        tree.Path = directory;
        result_.TreeRemoved = tree.RemoveTree();
        if (result_.TreeRemoved) startup::LogAction("removed", directory, "the installation directory");
    }

    UninstallPage& page_;
    const UninstallTarget& target_;
    ProtectedFolders protected_;
    std::array<std::string, 4> systemFolders_;
    std::vector<std::string> files_, folders_, registry_;
    bool allConfirmed_ = false;
    UninstallResult result_;
};

}  // namespace

std::string ConfirmDeleteText(const std::string& key) {
    return std::string(kConfirmLine1) + "\r" + key + "\r" + kConfirmLine3;
}

UninstallResult removeClick(UninstallPage& page, const UninstallTarget& target) {
    return UninstallRun(page, target).Run();
}

}  // namespace tarnwick::uninstall
