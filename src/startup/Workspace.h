// The process-wide state of one run: the three folders, the run-mode and expansion flags,
// the seven shared lists and the settings read from install.cfg. InitWorkspace names the
// folders and creates the lists when the wizard window is created; ReleaseSharedLists
// releases the lists when it is destroyed. Every other part of the program reads or fills
// these values but never creates or frees a list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "startup/CommandLine.h"

namespace tarnwick::startup {

// An ordered list of strings, duplicates allowed.
using TStringList = std::vector<std::string>;

// Folders; each ends with "\" except a drive named on the command line as "D:".
// SourceDir: where setup.exe, install.cfg, finstall.cfg and the segment files lie (install
// mode), or the installation directory (uninstall mode).
inline std::string SourceDir;
// The workspace folder the install media are expanded into: Windows directory +
// "\Temp\twk2000_" + hhnnss + "\". Equal to SourceDir in uninstall mode.
inline std::string WorkDir;
// The segment reader's temporary folder: Windows directory + "\Temp\". Equal to SourceDir
// in uninstall mode.
inline std::string SegTempDir;

// Decided once by the program entry, before the wizard exists.
inline bool UninstallMode = false;
// Set by the bootstrap window when expansion or reading install.cfg failed.
inline bool ExpandFailed = false;

// The text of the taskbar button: kInstallTitle or kUninstallTitle.
inline constexpr const char* kInstallTitle = "Tarnwick 2000";
inline constexpr const char* kUninstallTitle = "TWK2000 - Uninstaller";
inline std::string ApplicationTitle;

// The installation directory: the text of the wizard's destination edit Main_Dir. The
// edit shows and edits this text; the install plan reads and normalises it.
inline std::string Main_Dir;

// The shared lists.
inline TStringList InstallFiles;    // lines of finstall.cfg, plus the run's own three files
inline TStringList AutoexecLines;   // entries of [Autoexec.bat]
inline TStringList IniRegEntries;   // values of the "INIREG " keys of [INI\Registry]
inline TStringList DesktopEntries;  // shortcut records of [Desktop]
inline TStringList TargetPaths;     // destination of each non-empty plan line
inline TStringList ExternalApps;    // [Launch Applications], full paths inside WorkDir
inline TStringList SourcePaths;     // expanded copy of each non-empty plan line, same index as TargetPaths

// Settings read from install.cfg; empty, false and 0 until the script is read.
inline std::string LaunchApplication;
inline std::string DisplayStyle;
inline std::string LogoPos;
inline std::string LogoFile;
inline std::string BackgroundBitmap;
inline std::string DesktopFolder;
inline std::string MainDirectory;
inline bool UnderProgramFiles = false;
inline bool RebootOption = false;
inline bool RestartOption = false;
inline bool DisplayDesktopOptions = false;
inline bool CenterTop = false;
inline int32_t CenterTopStart = 0;
// The product's publisher and version for the list of installed software ("Publisher" and
// "Display Version" of [Setup Screen]); empty when the script gives none.
inline std::string Publisher;
inline std::string DisplayVersion;

// The folder named on the command line could not be made the current directory.
class EFolderNotEntered : public Exception {
public:
    explicit EFolderNotEntered(const std::string& folder)
        : Exception(FormatMessage("Cannot change to the folder %s", folder)) {}
};

// The time stamp of a workspace folder: hhnnss of the local time.
std::string WorkspaceStamp();

// The first segment file of install media; the folder that holds it is the source.
inline constexpr const char* kFirstSegmentName = "disk.001";

// Names SourceDir, WorkDir and SegTempDir and creates the seven lists, empty. Computes
// names only; nothing is created on disk. Call once UninstallMode is final.
//
// SourceDir, in install mode: the folder the arguments name (command.NamesFolder()), which
// also becomes the current directory; otherwise the current directory when it holds
// disk.001; otherwise the folder of the program itself (System::ProgramPath), as when setup
// is started from Explorer, Start > Run or a prompt in another folder; the current
// directory when that is not known. In uninstall mode it is the current directory (the
// installation directory).
//
// If the folder named cannot be entered, the folders and lists are still all set up, and
// EFolderNotEntered is thrown afterwards for the caller to report; SourceDir then names the
// folder as given.
void InitWorkspace(const StartCommand& command);

// Releases the seven shared lists.
void ReleaseSharedLists();

// Puts every value above back to its start-up state (folders, flags, title, Main_Dir,
// lists, settings).
void ResetWorkspaceState();

}  // namespace tarnwick::startup
