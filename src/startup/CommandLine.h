// The program's arguments, taken from the command line as the process received it, and the
// switches of unattended runs that lead them.
//
// The rule: arguments are separated by blanks and tabs; a double quote switches quoting on
// and off and is removed, and blanks inside quotes belong to the argument; a backslash is
// an ordinary character, never an escape. So
//
//   setup.exe "D:\setup files\"      gives   [D:\setup files\]
//   setup.exe My  App                gives   [My] [App]
//   setup.exe a"b c"d                gives   [ab cd]
//
// The first argument (the program's own name, quoted or not) is skipped. An argument that
// is empty once its quotes are removed ("") is dropped, so that it cannot add a blank to
// the joined arguments or name an empty folder.
//
// Switches (letter case ignored) are taken only from the front of the arguments and only
// from this list; the first argument that is not one ends them, and it and everything after
// it are the program's own arguments (a source folder, or an installation's title):
//
//   /S, /SILENT, /VERYSILENT   an unattended run: no wizard pages and no boxes
//   /SUPPRESSMSGBOXES          accepted; a silent run shows no boxes anyway
//   /NORESTART                 Windows is never restarted, even when the user chooses it
//   /DIR=folder                the installation directory (quoted when it holds blanks)
//   /LOG=file                  the install log, one line per action
//   /D=folder                  the installation directory; it takes the rest of the line,
//                              blanks included and without quotes, so it must come last
//
// An installation's title may itself begin with such a word. Before each switch is taken,
// the arguments from there on (joined with single blanks) are offered to namesInstallation:
// when they name a registered installation they are its title, and no further switch is
// taken. So "setup.exe /S /SILENT Edition" uninstalls the installation "/SILENT Edition"
// silently, and "setup.exe /SILENT Edition" uninstalls it with the wizard.
//
// A title is matched however its blanks and quotes were split on the way: both sides are
// compared with their quotes removed and each run of blanks and tabs taken as one blank
// (TitleForMatching), letter case ignored as the registry ignores it. The uninstall
// registration quotes the title for this (install/RegisterUninstall.h), but a title that
// holds quotes itself cannot come back with them.
//
// Start-up parses the command line once (ParseStartCommand) into a StartCommand, which each
// step reads: the switches, the run mode's registration, the workspace's source folder and
// the start-up report.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarnwick::startup {

// The command-line arguments after the program name, split as the platform splits them.
using CommandLine = std::vector<std::string>;

CommandLine SplitCommandLine(const std::string& commandLine);

// The arguments joined with single blanks.
std::string JoinArguments(const CommandLine& args);

// A title as it is compared: quotes removed, each run of blanks and tabs one blank, none at
// either end.
std::string TitleForMatching(const std::string& title);

struct SetupSwitches {
    bool Silent = false;            // /S, /SILENT or /VERYSILENT
    bool VerySilent = false;        // /VERYSILENT
    bool SuppressMsgBoxes = false;  // /SUPPRESSMSGBOXES
    bool NoRestart = false;         // /NORESTART
    std::string Dir;                // /D= or /DIR= (the last one given wins)
    std::string LogFile;            // /LOG=
    CommandLine Rest;               // the program's own arguments
};

// Takes the leading switches off args (see above). namesInstallation, when set, tells
// whether joined arguments are the title of a registered installation.
SetupSwitches ParseSetupSwitches(const CommandLine& args,
                                 const std::function<bool(const std::string& title)>& namesInstallation = {});

// The command line as every step of start-up reads it.
struct StartCommand {
    SetupSwitches Switches;    // Switches.Rest: the program's own arguments
    std::string Arguments;     // Switches.Rest joined with single blanks
    // The uninstall registration the arguments name: the name of its key as the registry
    // holds it (the installation's title, blanks and quotes as registered); empty when none.
    std::string Registration;

    const CommandLine& Words() const { return Switches.Rest; }
    // The arguments name a folder (nothing after their last "\" or ":"), such as D:\ or
    // "D:\setup files\": the install media lie there.
    bool NamesFolder() const;
};

// Takes the switches off the arguments and looks up, before each switch and for the rest,
// whether the arguments name an uninstall registration (startup/RunMode.h,
// RegistrationNamed), once.
StartCommand ParseStartCommand(const CommandLine& args);

}  // namespace tarnwick::startup
