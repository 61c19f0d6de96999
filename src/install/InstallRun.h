// The installation itself, run by the wizard when its install page opens, and the finish
// page's actions. Both are plain functions over the process-wide state of startup/ (the
// plan, the lists, WorkDir, Main_Dir) and report through InstallPage.
//
// RunInstall, step by step:
//    1  mark "Installing Files" green
//    2  installation directory normalised, checked (InstallDirectoryRefusal) and created;
//       an old uninstaller.cfg deleted
//    3  ClearScriptEntries
//    4  progress maximum 2T + S + E + A (T plan entries, S shortcut entries, E INI and
//       registry entries, A Autoexec lines)
//    5  setup.exe, install.cfg and finstall.cfg added to the plan, the plan rebuilt
//    6  the system folders (Windows, System, System32, Fonts) noted
//    7  every plan entry: its folder created, the file copied, each logged
//    8  the installation directory logged
//    9  logo and background bitmap copied into the installation directory
//   10  the workspace folder removed (kept for the finish page while the script names
//       programs to launch from it)
//   11  mark "Create Icons and Folders" green
//   12  program groups and shortcuts, logged
//   13  mark "Process Registry Entires" green; INI and registry entries; uninstall
//       registration
//   14  the title logged
//   15  the finish page
//
// What the log records for a plan entry: a folder this run created gets "<folder>\*.*"
// under "Files" (and a directory entry its folder under "Folder"), and every folder it
// creates, parents included, stands under "Created Folders"; a file put into a folder that
// existed before the run (the Windows folders, the Windows directory's other folders, an
// installation directory that already held files) is logged by its full path, so that the
// uninstaller deletes only what this installation put there. A file put into the Windows
// folders or Common Files is counted under SharedDLLs and logged under "Shared Files".
// Installing again under the same title into the same directory takes over what the
// earlier run created (its folders, keys and counted files), so the new log still owns them.
#pragma once

#include <string>
#include <vector>

#include "install/InstallPage.h"

namespace tarnwick::install {

struct InstallOutcome {
    bool Completed = false;  // the run reached the finish page
    std::string Error;       // why it stopped, when it did
};

// Runs the installation. An error that stops it (a refused log write, INI entry or registry
// entry, a plan entry without folder) goes to ReportFailure and into the outcome; the
// finish page is then not shown.
InstallOutcome RunInstall(const InstallChoices& choices, InstallPage& page);

// The "&Finished" button: runs the script's launch list one program after the other, removes
// the workspace folder, then launches the program, restarts Windows or does nothing as
// chosen, and closes the wizard. Failures are not reported; the wizard always closes.
void Finished1Click(const FinishChoices& choices, InstallPage& page);

// The system folders of this Windows: W\, W\System\, W\System32\, W\Fonts\.
std::vector<std::string> SystemFolders();

}  // namespace tarnwick::install
