// The start of uninstall mode, when the wizard is first shown: which installation is to go
// (its title) and where it lies (its directory), and the self-removal script. The wizard
// applies the result to its controls and calls the run:
//
//   FormShow (uninstall mode)  Wizard shown, WorkDir := SourceDir, TextInfo2 :=
//                              kUninstallBannerLine2, gradient start kUninstallGradientStart,
//                              page 7; start := StartUninstallMode(args); TextInfo1 :=
//                              start.TextInfo1, TextInfo4 := kUninstallFooter, Remove shown
//                              when start.RemoveOffered, and then ReadInstallScript(SourceDir)
//                              dresses the banner from the installation's install.cfg copy
//   removeClick ("&Start")     removeClick(page, start.Target) (UninstallRun.h)
//   FormDestroy                StartSelfRemovalScript(start.ScriptPath, the run took place)
#pragma once

#include <string>

#include "startup/Workspace.h"

namespace tarnwick::uninstall {

// The banner's second line, the gradient's start colour (red) and the footer while
// uninstall mode starts.
inline constexpr const char* kUninstallBannerLine2 = "Uninstall Software!";
inline constexpr int kUninstallGradientStart = 255;
inline constexpr const char* kUninstallFooter = "TWK2000 Uninstaller | Brellow, Inc.";
// The banner's first line when no title was found anywhere.
inline constexpr const char* kNoUninstallInformation = "No Uninstall Information Found!!";

// The installation the uninstall run takes away.
struct UninstallTarget {
    std::string Title;     // UninstallTitle: names the uninstall registration; empty when unknown
    std::string StartDir;  // the current directory at start, ending in "\"; the log lies here
    std::string WorkDir;   // the installation directory, ending in "\"; removed as a tree at the end
};

// What the uninstaller page shows once uninstall mode has started.
struct UninstallStart {
    UninstallTarget Target;
    std::string TextInfo1;      // the title, or kNoUninstallInformation
    bool RemoveOffered = false; // the start button Remove is shown
    std::string ScriptPath;     // the self-removal script written; empty when none
};

// The uninstall command registered under title ("UninstallString" of the uninstall
// registration below HKEY_LOCAL_MACHINE); empty when the key or value is missing or the
// value is not a string.
std::string RegisteredUninstallCommand(const std::string& title);

// Finds title and directory from the command line (the registration its arguments name,
// else the arguments joined with single blanks), the log in the current directory and the
// uninstall registration found under the title, and sets WorkDir to the installation
// directory. When the current directory holds a log, it is the installation directory, even
// when a registration of the same title names another folder (a later installation under
// the same title has taken it over).
UninstallTarget FindInstallation(const startup::StartCommand& command);

// FindInstallation, then the page's texts, and, when a title was found, the self-removal
// script. A script that cannot be written throws (EFCreateError, EWriteError).
UninstallStart StartUninstallMode(const startup::StartCommand& command);

}  // namespace tarnwick::uninstall
