#include "install/InstallRun.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>

#include "install/InstallDirectory.h"
#include "install/ProtectedFolders.h"
#include "install/RegistryRoot.h"
#include "install/SafeCopy.h"
#include "install/ScriptEntries.h"
#include "install/SharedFiles.h"
#include "install/RegisterUninstall.h"
#include "install/UninstallLog.h"
#include "platform/Exceptions.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/InstallPlan.h"
#include "startup/SetupLog.h"
#include "startup/Workspace.h"
#include "utilities/ForceDirectories.h"
#include "utilities/TreeRemoval.h"
#include "utilities/ShellUtils.h"
#include "utilities/Shortcuts.h"
#include "utilities/WinReboot.h"

namespace tarnwick::install {

namespace {

using startup::DesktopEntries;
using startup::SourcePaths;
using startup::TargetPaths;

// The files of the setup program that go into the installation directory for the
// uninstaller.
constexpr const char* kSetupCopies[] = {
    "Installation Directory,C:\\setup.exe",
    "Installation Directory,C:\\install.cfg",
    "Installation Directory,C:\\finstall.cfg",
};

// A plan entry without folder part cannot be placed anywhere.
class ENoFolder : public Exception {
public:
    explicit ENoFolder(const std::string& target)
        : Exception(FormatMessage("Unable to create the folder of %s", target)) {}
};

// Folder names compared as Windows compares them.
struct FolderOrder {
    bool operator()(const std::string& a, const std::string& b) const {
        return LowerCaseAscii(a) < LowerCaseAscii(b);
    }
};

// The fields of one [Desktop] entry that the run uses.
struct ShortcutEntry {
    std::string ProgramName;  // field 1
    std::string Program;      // field 2, a prefixed path
    std::string Folder;       // field 7, the group folder
    std::string Icon;         // field 8
};

ShortcutEntry ParseShortcutEntry(const std::string& line) {
    std::string rest = line;
    std::string fields[8];
    for (auto& field : fields) field = utilities::SplitFirst(rest, ',');
    return {fields[0], fields[1], fields[6], fields[7]};
}

// The group folder and each of its parents, deepest first, the outermost once more:
// A\B\C gives A\B\C, A\B, A, A.
void AddGroupFolders(const std::string& folder, std::vector<std::string>& groups) {
    groups.push_back(folder);
    if (folder.find('\\') == std::string::npos) return;
    std::string rest = folder;
    while (rest.find('\\') != std::string::npos) {
        utilities::SplitLast(rest, '\\');
        groups.push_back(rest);
    }
    groups.push_back(rest);
}

class InstallRun {
public:
    InstallRun(const InstallChoices& choices, InstallPage& page)
        : choices_(choices), page_(page), progress_(page), log_(std::string()),
          shared_(SharedLocations::OfThisMachine()) {}

    void Run() {
        page_.MarkGreen(StatusMark::smInstallingFiles);
        PrepareDirectoryAndLog();
        ClearScriptEntries(page_);
        StartProgress();
        AddSetupCopiesToPlan();
        systemFolders_ = SystemFolders();
        InstallPlanEntries();
        KeepEarlierSharedFiles();
        LogInstallDirectory();
        CopyBanner();
        RemoveWorkspace();
        page_.MarkGreen(StatusMark::smIconsAndFolders);
        page_.ProcessMessages();
        CreateShortcuts();
        page_.MarkGreen(StatusMark::smRegistryEntries);
        WriteScriptEntries(log_, page_, progress_, createdKeys_);
        RegisterUninstall(choices_.Title, choices_.Product, InstalledBytes(), page_);
        log_.WriteTitle(choices_.Title);
        page_.SetLabel(PageLabel::plLabel2, "Finished");
        try {
            page_.ShowFinishPage();
        } catch (...) {
        }
    }

private:
    // The directory gets its final backslash before anything is written, and exists before
    // the first log line (a plan that begins with files for the Windows folders writes its
    // first line before any file reaches the installation directory).
    void PrepareDirectoryAndLog() {
        startup::Main_Dir = WithTrailingBackslash(startup::Main_Dir);
        installDir_ = startup::Main_Dir;
        // The destination page refuses such a folder; a caller that skipped it gets no
        // installation whose uninstaller would empty a drive or the Windows directory.
        if (const auto refusal = InstallDirectoryRefusal(installDir_, choices_.Title); !refusal.empty()) throw Exception(refusal);
        startup::LogAction("start", "installation into " + installDir_);
        log_ = UninstallLog::InDirectory(installDir_);
        const auto earlier = EarlierRecords();
        log_.Remove();
        CreateFolder(installDir_);
        TakeOver(earlier);
    }

    // What an earlier installation of the same title in this directory created: this one
    // replaces it and owns what it made.
    struct Records {
        std::vector<std::string> Folders, Registry, CreatedKeys, SharedFiles;
    };

    Records EarlierRecords() const {
        if (choices_.Title.empty() || log_.ReadTitle() != choices_.Title) return {};
        return {log_.CreatedFolders(), log_.RegistryKeys(), log_.CreatedKeys(), log_.SharedFiles()};
    }

    void TakeOver(const Records& earlier) {
        TakeOverFolders(earlier.Folders);
        const auto takeKeys = [&](const std::vector<std::string>& keys, const char* section) {
            for (const auto& logged : keys) {
                const auto rooted = SplitRootedKey(logged);
                if (!rooted) continue;
                const auto names = KeyNames(rooted->Path);
                if (names.empty() || IsSharedRegistryKey(rooted->Root, names)) continue;
                if (!platform::Reg().KeyExists(rooted->Root, rooted->Path)) continue;
                log_.Write(section, logged);
                createdKeys_.Add(rooted->Root, names);
            }
        };
        takeKeys(earlier.Registry, kRegistrySection);
        takeKeys(earlier.CreatedKeys, kCreatedKeysSection);
        earlierShared_.insert(earlier.SharedFiles.begin(), earlier.SharedFiles.end());
    }

    // Only the installation directory, what lies below it and the parents made for it.
    void TakeOverFolders(const std::vector<std::string>& folders) {
        // The protected set costs a look at every folder of Windows and of the user: it is
        // asked for only when there are folders to take over.
        if (folders.empty()) return;
        const auto protectedFolders = ProtectedFolders::OfThisMachine();
        for (const auto& folder : folders) {
            const bool related = SameFolder(folder, installDir_) || FolderWithin(folder, installDir_) ||
                                 FolderWithin(installDir_, folder);
            if (!related || created_.count(folder) || !utilities::FileHasAttr(folder, platform::faDirectory)) continue;
            if (protectedFolders.HoldsProtected(folder)) continue;
            log_.Write(kCreatedFoldersSection, folder);
            created_.insert(folder);
        }
    }

    // Counted files of the earlier installation that this one no longer installs keep their
    // count; the log takes them over, so that its uninstall lowers it.
    void KeepEarlierSharedFiles() {
        for (const auto& file : earlierShared_) {
            if (countedFiles_.count(file) || !utilities::FileHasAttr(file, 0)) continue;
            log_.WriteFile(file);
            log_.Write(kSharedFilesSection, file);
        }
    }

    void StartProgress() {
        const auto count = [](const startup::TStringList& list) { return static_cast<int>(list.size()); };
        progress_.Start(2 * count(TargetPaths) + count(DesktopEntries) + count(startup::IniRegEntries) +
                        count(startup::AutoexecLines));
    }

    void AddSetupCopiesToPlan() {
        for (const char* line : kSetupCopies) startup::InstallFiles.emplace_back(line);
        startup::BuildInstallPlan();
    }

    // Creates folder with its parents and remembers what this run made. A folder found or
    // made once is not looked at again: the plan names the same few folders file after file,
    // and nothing of the run removes one before the plan is done.
    void CreateFolder(const std::string& folder) {
        if (foldersThere_.count(folder)) return;
        std::vector<std::string> made;
        const bool there = utilities::ForceDirectories(folder, &made);
        for (const auto& one : made) {
            startup::LogAction("created", one);
            log_.Write(kCreatedFoldersSection, one);
        }
        created_.insert(made.begin(), made.end());
        if (there) foldersThere_.insert(folder);
    }

    // A [Files] key of the plan's files. The files of a folder the run created all share its
    // "*.*" key, and a key written again changes nothing in the log: it is written once.
    void LogPlanFile(const std::string& key) {
        if (filesLogged_.count(key)) return;
        if (log_.WriteFile(key)) filesLogged_.insert(key);
    }

    bool IsSystemFolder(const std::string& folder) const {
        return std::find(systemFolders_.begin(), systemFolders_.end(), folder) != systemFolders_.end();
    }

    // A folder whose files may all go with the installation: one this run created.
    bool OwnsFolder(const std::string& folder) const { return !IsSystemFolder(folder) && created_.count(folder) > 0; }

    // For each workspace file the plan names, the index of the last plan entry that needs it;
    // a file that the run needs after the plan (the banner's pictures, a program of the
    // launch list) counts as needed beyond every entry.
    std::map<std::string, size_t, FolderOrder> LastUses() const {
        std::map<std::string, size_t, FolderOrder> last;
        const size_t entries = std::min(SourcePaths.size(), TargetPaths.size());
        for (size_t i = 0; i < entries; ++i) last[SourcePaths[i]] = i;
        const auto neededAfter = [&](const std::string& path) {
            if (const auto it = last.find(path); it != last.end()) it->second = SIZE_MAX;
        };
        for (const auto* picture : {&startup::LogoFile, &startup::BackgroundBitmap})
            if (!picture->empty()) neededAfter(startup::WorkDir + *picture);
        // A launch command begins with its program's path, spelt as the script spells it (a
        // doubled backslash is one).
        const auto single = [](std::string text) {
            text.erase(std::unique(text.begin(), text.end(), [](char a, char b) { return a == '\\' && b == '\\'; }),
                       text.end());
            return text;
        };
        for (const auto& line : startup::ExternalApps) {
            const auto command = single(line);
            for (auto& [source, index] : last) {
                const auto path = single(source);
                if (command.size() >= path.size() && SameFileName(command.substr(0, path.size()), path)) index = SIZE_MAX;
            }
        }
        return last;
    }

    void InstallPlanEntries() {
        const auto lastUses = LastUses();
        for (size_t i = 0; i < TargetPaths.size(); ++i) {
            const auto& target = TargetPaths[i];
            const auto folder = FolderPart(target);
            const auto name = FileNamePart(target);
            progress_.Step();
            if (name.empty()) {
                page_.SetLabel(PageLabel::plDest1, "Creating Directories .. ");
                page_.ProcessMessages();
                if (folder.empty()) throw ENoFolder(target);
                CreateFolder(folder);
                if (OwnsFolder(folder)) {
                    log_.WriteFolder(folder);
                    LogPlanFile(folder + "*.*");
                }
                continue;
            }
            page_.SetLabel(PageLabel::plDest1, "Installing : " + name);
            page_.ProcessMessages();
            if (folder.empty()) throw ENoFolder(target);
            CreateFolder(folder);
            // A counted file is named by itself, so that the uninstall can keep it while
            // other installations still count it.
            const bool counted = shared_.Counts(target);
            LogPlanFile(OwnsFolder(folder) && !counted ? folder + "*.*" : target);
            if (i < SourcePaths.size()) {
                const auto& source = SourcePaths[i];
                // A workspace file used for the last time moves into place; one that a later
                // entry, the banner or the launch list still needs is copied.
                const auto use = lastUses.find(source);
                const bool lastUse = use != lastUses.end() && use->second == i;
                const bool existed = counted && utilities::FileHasAttr(target, 0);
                if (InstallFile(source, target, lastUse) && counted) CountSharedFile(target, existed);
                // A destination named again later gets its file from there; this workspace
                // copy goes unless a later entry installs it too.
                if (lastUse && startup::IsTargetRepeated(static_cast<std::ptrdiff_t>(i), target))
                    platform::Files().DeleteFile(source);
            }
        }
    }

    // One file into place (moved when the workspace file is not needed again), and its
    // line in the install log; true when it is in place.
    static bool InstallFile(const std::string& source, const std::string& target, bool move = false) {
        std::string why;
        bool leftAlone = false;
        if (move ? MoveIntoPlace(source, target, &why, &leftAlone) : CopyIntoPlace(source, target, &why, &leftAlone)) {
            startup::LogAction("copied", target);
            return true;
        }
        startup::LogAction(leftAlone ? "skipped" : "failed", target, why);
        return false;
    }

    // Raises the count of a file in a shared folder once per installation: a file that the
    // earlier run of this installation counted keeps that count.
    void CountSharedFile(const std::string& target, bool existed) {
        if (!countedFiles_.insert(target).second) return;
        if (!earlierShared_.count(target)) {
            const auto count = RaiseSharedCount(target, existed);
            startup::LogAction("counted", target, "used by " + std::to_string(count) + " installation(s)");
        }
        log_.Write(kSharedFilesSection, target);
    }

    void LogInstallDirectory() {
        if (OwnsFolder(installDir_)) log_.WriteFile(installDir_ + "*.*");
    }

    // The uninstaller dresses its banner from these copies.
    void CopyBanner() {
        for (const auto* picture : {&startup::LogoFile, &startup::BackgroundBitmap}) {
            if (picture->empty()) continue;
            const auto target = installDir_ + FileNamePart(*picture);
            if (!OwnsFolder(installDir_)) log_.WriteFile(target);
            InstallFile(startup::WorkDir + *picture, target);
        }
    }

    // The size of the files this run put in place: each destination of the plan once, and
    // the banner's pictures. Sizes come from one listing per folder, not from opening each
    // file (a name the listing lacks is opened); a file that is not there counts nothing.
    uint64_t InstalledBytes() const {
        std::map<std::string, std::set<std::string, FolderOrder>, FolderOrder> byFolder;
        const auto add = [&](const std::string& file) {
            const auto name = FileNamePart(file);
            if (!name.empty()) byFolder[FolderPart(file)].insert(name);
        };
        for (const auto& target : TargetPaths) add(target);
        for (const auto* picture : {&startup::LogoFile, &startup::BackgroundBitmap})
            if (!picture->empty()) add(installDir_ + FileNamePart(*picture));
        uint64_t bytes = 0;
        const auto count = [&](int64_t size) {
            if (size > 0) bytes += static_cast<uint64_t>(size);
        };
        for (auto& [folder, names] : byFolder) {
            for (const auto& entry : platform::Files().Find(WithTrailingBackslash(folder) + "*.*", platform::faAnyFile)) {
                if (entry.Attr & platform::faDirectory) continue;
                if (const auto named = names.find(entry.Name); named != names.end()) {
                    count(entry.Size);
                    names.erase(named);
                }
            }
            // A name the listing does not hold as it stands (a short name, say) is opened.
            for (const auto& name : names)
                if (auto handle = platform::Files().Open(WithTrailingBackslash(folder) + name, platform::OpenMode::Read))
                    count(handle->Size());
        }
        return bytes;
    }

    // The launch list's programs lie in the workspace; Finished1Click removes it after
    // running them.
    void RemoveWorkspace() {
        if (!startup::ExternalApps.empty()) return;
        utilities::TMPDelTree tree;
        tree.Path = startup::WorkDir;
        tree.RemoveTree();
        startup::LogAction("removed", startup::WorkDir, "the workspace folder");
    }

    // The shortcut's icon: the file-name part of the entry's icon file, in the installation
    // directory. A program installed into a subfolder that names itself as its icon is not
    // found there; its own installed file is taken then, so that the shortcut does not point
    // at a missing file.
    std::string IconFileOf(const std::string& iconField, const std::string& program) const {
        const auto name = FileNamePart(iconField);
        if (name.empty()) return name;
        const auto inInstallDir = installDir_ + name;
        if (!utilities::FileHasAttr(inInstallDir, 0) && SameFileName(FileNamePart(program), name) &&
            utilities::FileHasAttr(program, 0))
            return program;
        return inInstallDir;
    }

    bool RowChecked(size_t row) const { return row < choices_.ShortcutRows.size() && choices_.ShortcutRows[row]; }

    void CreateShortcuts() {
        page_.SetLabel(PageLabel::plLabel2, "Creating Folders");
        page_.ProcessMessages();
        const auto desktop = utilities::ShellFolderPath(utilities::sfDesktop);
        const auto programs = utilities::ShellFolderPath(utilities::sfPrograms);
        const auto startMenu = utilities::ShellFolderPath(utilities::sfStartMenu);
        const auto quickLaunch = utilities::TShortcuts::QuickLaunchPath();
        utilities::TShortcuts shortcuts;
        std::vector<std::string> groups;
        size_t row = 0;
        for (const auto& line : DesktopEntries) {
            progress_.Step();
            page_.ProcessMessages();
            const auto entry = ParseShortcutEntry(line);
            const size_t first = row;
            row += 3;
            // Without a name there is no file name for the shortcuts, and without a program
            // they would open the installation folder. Without a group folder the entry
            // keeps its desktop, Start-menu and Quick Launch shortcuts and has no group.
            if (entry.ProgramName.empty() || entry.Program.empty()) {
                const auto message = FormatMessage(
                    "The shortcut entry \"%s\" lacks its program name or its program and is skipped.", line);
                startup::LogAction("skipped", "shortcut entry", message);
                page_.ReportSkipped(message);
                continue;
            }
            const bool grouped = !entry.Folder.empty();
            shortcuts.FolderDesktop = grouped && choices_.CheckBox2;
            shortcuts.FolderStartMenu = grouped && choices_.CheckBox1;
            shortcuts.ProgramName = entry.ProgramName;
            shortcuts.RunProgram = startup::ResolvePrefixedPath(entry.Program);
            shortcuts.StartMenu = RowChecked(first);
            shortcuts.Desktop = RowChecked(first + 1);
            shortcuts.QuickLaunch = RowChecked(first + 2);
            shortcuts.Folder = entry.Folder;
            shortcuts.IconFile = IconFileOf(entry.Icon, shortcuts.RunProgram);
            if (grouped) AddGroupFolders(entry.Folder, groups);

            const auto lnk = entry.ProgramName + ".lnk";
            const auto groupLnk = entry.Folder + "\\" + lnk;
            std::vector<std::string> links;
            const auto logLink = [&](const std::string& path) {
                log_.WriteFile(path);
                links.push_back(path);
            };
            for (const auto& g : groups) log_.WriteFolder(startMenu + g);
            if (shortcuts.StartMenu) logLink(startMenu + lnk);
            if (shortcuts.Desktop) logLink(desktop + lnk);
            if (shortcuts.QuickLaunch) logLink(quickLaunch + lnk);
            if (shortcuts.FolderDesktop) {
                for (const auto& g : groups) log_.WriteFolder(desktop + g);
                logLink(desktop + groupLnk);
            }
            if (shortcuts.FolderStartMenu) {
                for (const auto& g : groups) log_.WriteFolder(startMenu + g);
                logLink(startMenu + groupLnk);
            }
            for (const auto& g : groups) log_.WriteFolder(programs + g);
            if (grouped) logLink(programs + groupLnk);

            page_.SetLabel(PageLabel::plLabel1, "Folders: " + entry.ProgramName);
            shortcuts.CreateShortcuts();
            // The group may have gone elsewhere than the Programs folder; the log says
            // which of the shortcut files are there.
            for (const auto& link : links)
                if (utilities::FileHasAttr(link, 0))
                    startup::LogAction("shortcut", link, shortcuts.RunProgram);
            page_.ProcessMessages();
        }
    }

    const InstallChoices& choices_;
    InstallPage& page_;
    InstallProgress progress_;
    UninstallLog log_;
    std::string installDir_;
    std::vector<std::string> systemFolders_;
    std::set<std::string, FolderOrder> created_;
    std::set<std::string, FolderOrder> foldersThere_;  // found or made by CreateFolder
    std::set<std::string, FolderOrder> filesLogged_;   // [Files] keys LogPlanFile wrote
    SharedLocations shared_;
    std::set<std::string, FolderOrder> countedFiles_;   // counted by this run
    std::set<std::string, FolderOrder> earlierShared_;  // counted by the earlier run of this installation
    CreatedKeys createdKeys_;
};

}  // namespace

std::vector<std::string> SystemFolders() {
    const auto w = utilities::WindowsDir();
    return {w + "\\", w + "\\System\\", w + "\\System32\\", w + "\\Fonts\\"};
}

InstallOutcome RunInstall(const InstallChoices& choices, InstallPage& page) {
    InstallOutcome outcome;
    try {
        const ShortFormMemo memo;
        InstallRun(choices, page).Run();
        outcome.Completed = true;
    } catch (const std::exception& error) {
        outcome.Error = error.what();
        startup::LogAction("error", "the installation stopped", outcome.Error);
        page.ReportFailure(outcome.Error);
    }
    return outcome;
}

void Finished1Click(const FinishChoices& choices, InstallPage& page) {
    if (!startup::ExternalApps.empty()) page.SetLabel(PageLabel::plRxLabel2, "Launching External Applications");
    page.ProcessMessages();
    for (const auto& command : startup::ExternalApps) {
        const bool ran = utilities::RunAndWait(command, choices.LaunchListShow) == 0;
        startup::LogAction(ran ? "ran" : "failed", command, ran ? "" : "the program could not be started");
    }
    page.ProcessMessages();
    page.SetLabel(PageLabel::plRxLabel2, "Removing Up Tempoary Files");
    page.ProcessMessages();
    if (!startup::UninstallMode && !startup::WorkDir.empty()) {
        utilities::TMPDelTree tree;
        tree.Path = startup::WorkDir;
        tree.RemoveTree();
        startup::LogAction("removed", startup::WorkDir, "the workspace folder");
    }
    if (choices.LaunchItOption) {
        startup::LogAction("launched", choices.LaunchIt);
        utilities::LaunchFile(FileNamePart(choices.LaunchIt), "", FolderPart(choices.LaunchIt), platform::kSwShow);
    } else if (choices.Reboot) {
        startup::LogAction("restart", "Windows");
        utilities::TWinReboot().ExitWindows(platform::kEwxReboot);
    }
    page.SetLabel(PageLabel::plRxLabel2, "Install Completed");
    page.ProcessMessages();
    page.Close();
}

}  // namespace tarnwick::install
