// The uninstall registration: the key below HKEY_LOCAL_MACHINE that puts the installation
// into the Windows list of installed software, with the command that starts this setup
// program from the installation directory in uninstall mode, and the values that the
// Windows list and package managers read:
//
//   HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\currentversion\uninstall\<title>
//     "DisplayName"          = <title>
//     "UninstallString"      = "<installation directory>setup.exe" "<title>"
//     "QuietUninstallString" = "<installation directory>setup.exe" /S "<title>"
//     "DisplayIcon"          = <installation directory>setup.exe
//     "InstallLocation"      = <installation directory>
//     "EstimatedSize"        = DWORD, KiB of the installed files (rounded up)
//     "InstallDate"          = YYYYMMDD, the local date of the installation
//     "NoModify", "NoRepair" = DWORD 1 (the program offers neither)
//     "Publisher"            = ProductInfo::Publisher, only when the script gives one
//     "DisplayVersion"       = ProductInfo::DisplayVersion, only when the script gives one
//
// The program path is quoted, since it normally holds blanks; the title follows quoted too,
// so that it comes back as one argument with its runs of blanks. A quotation
// mark inside the title is doubled (QuotedTitle): the program's splitter reads "" as quoting
// switched off and on again, so the title stays one argument and loses only its quotes,
// which the look-up of the registration does not count (startup/CommandLine.h). The quiet
// command puts the switch /S between the program and the title, so it is never read as part
// of a title: the program entry must take a first argument "/S" as the switch and the rest
// as the title.
#pragma once

#include <cstdint>
#include <string>

#include "install/InstallPage.h"

namespace tarnwick::install {

inline constexpr const char* kDisplayNameValue = "DisplayName";
inline constexpr const char* kQuietUninstallStringValue = "QuietUninstallString";
inline constexpr const char* kDisplayIconValue = "DisplayIcon";
inline constexpr const char* kInstallLocationValue = "InstallLocation";
inline constexpr const char* kEstimatedSizeValue = "EstimatedSize";
inline constexpr const char* kInstallDateValue = "InstallDate";
inline constexpr const char* kNoModifyValue = "NoModify";
inline constexpr const char* kNoRepairValue = "NoRepair";
inline constexpr const char* kPublisherValue = "Publisher";
inline constexpr const char* kDisplayVersionValue = "DisplayVersion";

// The switch of a silent uninstall, placed before the title.
inline constexpr const char* kSilentSwitch = "/S";

// The title as one quoted argument: in quotation marks, each quotation mark inside doubled.
std::string QuotedTitle(const std::string& title);

// The command registered for the installation directory (ending in "\") and title.
std::string UninstallCommand(const std::string& installDir, const std::string& title);
// The same command with the silent switch between the program and the title.
std::string QuietUninstallCommand(const std::string& installDir, const std::string& title);

// "YYYYMMDD" for a local date.
std::string InstallDateText(int year, int month, int day);

// Writes the registration for Main_Dir and title; installedBytes is the size of the files
// the installation put in place. When the key can neither be opened nor created nothing is
// written and the run goes on; an empty title (which would name the list's own key) is
// passed over with ReportSkipped. A value that cannot be set throws ERegistryException.
void RegisterUninstall(const std::string& title, const ProductInfo& product, uint64_t installedBytes,
                       InstallPage& page);

}  // namespace tarnwick::install
