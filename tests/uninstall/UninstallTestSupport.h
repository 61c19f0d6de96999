// Helpers of the uninstall tests: a page that records what the run shows and answers its
// questions from a script, a hand-made installation of a small program (files, folders,
// shortcuts, INI file, registry keys, registration and log, as the install run leaves
// them), and a listing of the whole virtual Windows to compare before and after.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "install/InstallPage.h"
#include "support/TestSupport.h"
#include "uninstall/UninstallPage.h"

namespace tarnwick::test {

// Records every call as one line ("status Deleteing x.txt", "step", "confirm ...").
class RecordingPage : public uninstall::UninstallPage {
public:
    // Answers given to the confirmation box in turn; Yes once they run out.
    std::deque<uninstall::TConfirmAnswer> Answers;
    std::vector<std::string> Events;
    std::vector<std::string> Questions;
    int Steps = 0;
    int Maximum = -1;
    bool Closed = false;

    void MarkStepBegun(uninstall::TUninstallStep step) override;
    void SetStepBold(uninstall::TUninstallStep step, bool bold) override;
    void SetStatus(const std::string& text) override;
    void SetProgressRange(int minimum, int maximum) override;
    void StepProgress() override;
    void SetRemoveEnabled(bool enabled) override;
    void SetRemoveCaption(const std::string& caption) override;
    void SetBannerLine2(const std::string& text) override;
    void ProcessMessages() override;
    uninstall::TConfirmAnswer ConfirmDelete(const std::string& message) override;
    void CloseWizard() override;

    // The events without the "messages" lines.
    std::vector<std::string> Shown() const;
    // The status texts in order.
    std::vector<std::string> Statuses() const;
};

// An install page that only keeps the messages of the run (skipped entries, failures).
class NullInstallPage : public install::InstallPage {
public:
    void MarkGreen(install::StatusMark) override {}
    void SetLabel(install::PageLabel, const std::string&) override {}
    void SetProgressMax(int) override {}
    void SetProgressPosition(int) override {}
    void ProcessMessages() override {}
    void ReportSkipped(const std::string& message) override { Notes.push_back(message); }
    void ReportFailure(const std::string& message) override { Notes.push_back(message); }
    void ShowFinishPage() override {}
    void Close() override {}
    std::vector<std::string> Notes;
};

// The sample installation "Viewer 1.0" in C:\Program Files\Viewer\ of the virtual Windows.
struct ViewerInstallation {
    std::string Windows;     // the Windows directory, no final backslash
    std::string InstallDir;  // C:\Program Files\Viewer\ .
    std::string DataDir;     // C:\Program Files\Viewer Data\ , made by the installation too
    std::string Title = "Viewer 1.0";
    std::string Desktop, StartMenu, Programs, QuickLaunch;  // shell folders, ending in "\"

    ViewerInstallation();
    // Shell folders and another program's files, keys and registration: what a machine
    // holds before the installation.
    void PrepareMachine(VirtualWindows& windows) const;
    // Everything the install run would leave, log included. quotedCommand: the
    // registration's command quotes the program path.
    void Install(VirtualWindows& windows, bool quotedCommand = true) const;
    std::string UninstallCommand(bool quoted) const;
};

// Writes key= lines into a log (section by section, in the order given).
void WriteLog(const std::string& logFile, const std::vector<std::pair<std::string, std::string>>& lines);

#ifndef _WIN32
// Every file and folder below the virtual root, each with a short digest of its content
// (folders "<dir>"), plus the registry as key -> value lines. The backend's own logs
// (shell.log, restart.log) and its side files of attributes and short names are left out.
struct RootListing {
    std::map<std::string, std::string> Files;
    std::map<std::string, std::set<std::string>> Registry;
};
RootListing ListRoot(const std::filesystem::path& root);
#endif

}  // namespace tarnwick::test
