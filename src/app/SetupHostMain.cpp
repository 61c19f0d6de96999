// tarnwick-setup: setup.exe on Linux, running in a virtual Windows (the host backend).
//
//   tarnwick-setup [--root DIR] [--media DIR] [--cd WINDOWS-FOLDER] [WIZARD OPTIONS] [--] [ARGUMENT...]
//   tarnwick-setup verify MEDIA_DIR [--dir WINDOWS-FOLDER] [--json FILE]   (RoundTrip.h)
//
// DIR (or the environment variable TARNWICK_ROOT) is the host folder that holds the
// virtual Windows, created when missing. --media makes a host folder drive D: of it, read
// where it lies and read-only as a CD is, and starts the program there, as if setup.exe
// were started from the install media; D:\setup.exe is then the program's own path. --cd
// names another folder of the virtual Windows to start in (with --media, as if setup.exe
// were started from a prompt there). The ARGUMENTs are the command line of setup.exe: its
// switches (/S, /D=folder, /LOG=file, ...; startup/CommandLine.h), then a source folder, or
// an installation's title.
//
// Every option is checked before anything runs: an unknown option, a missing value or a
// value an option does not take is a usage error (status 2, the reason and the usage).
// What is typed is UTF-8 and becomes Windows text (code page 1252); what is printed is
// Windows text and reaches the terminal as UTF-8.
//
// The program entry runs as on Windows and prints what it decided; the wizard window is
// then created on the headless toolkit (HostWizard.h): in install mode its bootstrap window
// expands the install media into the workspace folder, and each page is printed and
// answered from the wizard's options or, on a terminal, by asking.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/HostWizard.h"
#include "app/ProgramEntry.h"
#include "app/RoundTrip.h"
#include "app/TerminalText.h"
#include "bootstrap/MediaExpansion.h"
#include "platform/Platform.h"
#include "startup/Workspace.h"
#include "ui/ConsoleDialogs.h"
#include "utilities/TreeRemoval.h"

namespace {

using namespace tarnwick;
namespace stdfs = std::filesystem;

constexpr const char* kMediaDrive = "D:\\";

constexpr const char* kUsage =
    "usage: tarnwick-setup [--root DIR] [--media DIR] [--cd WINDOWS-FOLDER] [WIZARD OPTIONS] [--] [ARGUMENT...]\n"
    "       tarnwick-setup verify MEDIA_DIR [--dir WINDOWS-FOLDER] [--json FILE]   (see verify --help)\n"
    "  --root DIR           the host folder of the virtual Windows (or TARNWICK_ROOT)\n"
    "  --media DIR          install media: their files appear on D:\\, where setup starts\n"
    "  --cd WINDOWS-FOLDER  start in this folder of the virtual Windows instead\n"
    "  ARGUMENT...          setup.exe's command line: its switches (/S, /VERYSILENT, /D=FOLDER,\n"
    "                       /DIR=FOLDER, /LOG=FILE, /NORESTART), then a source folder or an\n"
    "                       installation's title\n"
    "the wizard's answers (on a terminal, what they leave open is asked):\n";

struct Options {
    std::string Root;
    std::string Media;
    std::string StartFolder;
    startup::CommandLine Args;
    app::WizardAnswers Wizard;
};

int UsageError(const std::string& reason) {
    std::cerr << "tarnwick-setup: " << reason << "\n" << kUsage << app::kWizardUsage;
    return 2;
}

// 0: parsed; -1: the usage was asked for; otherwise the exit status of a usage error.
// Every option is checked here, before anything runs.
int ParseOptions(int argc, char** argv, Options& options) {
    if (const char* fromEnvironment = std::getenv("TARNWICK_ROOT")) options.Root = fromEnvironment;
    const std::vector<std::string> words(argv + 1, argv + argc);
    std::size_t at = 0;
    for (; at < words.size(); ++at) {
        const std::string& word = words[at];
        if (word == "--") {
            ++at;
            break;
        }
        if (word == "--help" || word == "-h") {
            std::cout << kUsage << app::kWizardUsage;
            return -1;
        }
        if (word == "--root" || word == "--media" || word == "--cd") {
            // A value cannot begin with "--": that is the next option, and this one's is missing.
            if (at + 1 >= words.size() || words[at + 1].empty() || words[at + 1].rfind("--", 0) == 0)
                return UsageError(word + " needs a value: " + (word == "--cd" ? "a Windows folder" : "a host folder"));
            (word == "--root" ? options.Root : word == "--media" ? options.Media : options.StartFolder) = words[++at];
            continue;
        }
        std::string error;
        if (const int taken = app::ReadWizardOption(words, at, options.Wizard, error)) {
            if (!error.empty()) return UsageError(error);
            at += taken - 1;
            continue;
        }
        // setup.exe's switches begin with "/": a word with a dash before "--" is a misspelt option.
        if (word.size() > 1 && word[0] == '-') return UsageError("unknown option " + word);
        break;
    }
    // setup.exe's command line, typed as UTF-8, as Windows hands it over: code page 1252.
    for (; at < words.size(); ++at) {
        const auto argument = app::WindowsTextOfTyped(words[at]);
        if (!argument) return UsageError("Windows cannot hold a character of \"" + words[at] + "\" (code page 1252)");
        options.Args.push_back(*argument);
    }
    if (options.Root.empty()) return UsageError("no virtual Windows: give --root DIR or set TARNWICK_ROOT");
    if (!options.StartFolder.empty() && !app::WindowsTextOfTyped(options.StartFolder))
        return UsageError("--cd: Windows cannot hold a character of \"" + options.StartFolder + "\" (code page 1252)");
    return 0;
}

// Makes the host folder of the media the media drive.
bool MapMedia(const stdfs::path& media, std::string& error) {
    std::error_code failure;
    if (!stdfs::is_directory(media, failure)) {
        error = "no media folder " + media.string();
        return false;
    }
    // The media folder is drive D: where it lies, read-only as a CD is: no copy, whatever
    // file system holds it, and nothing of the run lands among the media.
    if (!platform::MapHostDrive('D', media, true)) {
        error = "cannot use " + media.string() + " as drive D:";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The round trip of install media in a temporary virtual Windows of its own.
    if (argc > 1 && std::string(argv[1]) == "verify") return app::RunVerify({argv + 2, argv + argc});
    Options options;
    if (const int status = ParseOptions(argc, argv, options)) return status < 0 ? 0 : status;
    options.Wizard.Interactive = options.Wizard.Ask || (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1);

    platform::Install(platform::MakeHostBackend(options.Root));
    if (!options.Media.empty()) {
        std::string error;
        if (!MapMedia(options.Media, error)) {
            std::cerr << "tarnwick-setup: " << error << "\n";
            return 2;
        }
        // setup.exe runs from the media, so its own folder is their folder wherever it starts.
        platform::SetHostProgramPath(std::string(kMediaDrive) + "setup.exe");
        if (options.StartFolder.empty()) options.StartFolder = kMediaDrive;
    }
    if (!options.StartFolder.empty() &&
        !platform::Files().SetCurrentDirectory(*app::WindowsTextOfTyped(options.StartFolder))) {
        std::cerr << "tarnwick-setup: cannot start in " << options.StartFolder
                  << ": no such folder in the virtual Windows\n";
        return 2;
    }
    // From here on everything printed is Windows text (code page 1252): the terminal gets UTF-8.
    app::Utf8Output utf8Out(std::cout);
    app::Utf8Output utf8Err(std::cerr);
    ui::ScopedDialogs dialogs(
        std::make_unique<ui::ConsoleDialogs>(&std::cout, options.Wizard.Interactive ? &std::cin : nullptr));

    app::EntrySteps steps = app::HeadlessWizardSteps(options.Wizard);
    steps.ReportError = [](const std::string& message) { std::cerr << "error: " << message << "\n"; };
    steps.Started = [](const startup::StartCommand& command) {
        std::cout << app::StartupReport(command);
        std::cout << std::flush;
    };
    const int status = app::RunProgramEntry(options.Args, steps);
    std::cout << "Exit status: " << status << "\n";
    return status;
}
