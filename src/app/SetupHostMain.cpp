// tarnwick-setup: setup.exe on Linux, running in a virtual Windows (the host backend).
//
//   tarnwick-setup [--root DIR] [--media DIR] [--cd WINDOWS-FOLDER] [--] [ARGUMENT...]
//   tarnwick-setup verify MEDIA_DIR [--dir WINDOWS-FOLDER] [--json FILE]   (RoundTrip.h)
//
// DIR (or the environment variable TARNWICK_ROOT) is the host folder that holds the
// virtual Windows, created when missing. --media makes the files of a host folder appear
// on drive D: of it (hard links to the files, or copies where no link can be made; files
// of earlier media are removed from D:\) and starts the program there, as if setup.exe
// were started from the install media; D:\setup.exe is then the program's own path. --cd
// names another folder of the virtual Windows to start in (with --media, as if setup.exe
// were started from a prompt there). The ARGUMENTs are the command
// line of setup.exe: its switches (/S, /D=folder, /LOG=file, ...; startup/CommandLine.h),
// then a source folder, or an installation's title.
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
#include "bootstrap/Unzip1.h"
#include "platform/Platform.h"
#include "startup/Workspace.h"
#include "ui/ConsoleDialogs.h"
#include "utilities/MPDelTreeU.h"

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
    app::HostWizardOptions Wizard;
};

// 0: parsed; otherwise the exit status.
int ParseOptions(int argc, char** argv, Options& options) {
    if (const char* fromEnvironment = std::getenv("TARNWICK_ROOT")) options.Root = fromEnvironment;
    int at = 1;
    for (; at < argc; ++at) {
        const std::string word = argv[at];
        const bool hasValue = at + 1 < argc;
        if (word == "--") {
            ++at;
            break;
        }
        if (word == "--help" || word == "-h") {
            std::cout << kUsage << app::kWizardUsage;
            return -1;
        }
        if ((word == "--root" || word == "--media" || word == "--cd") && hasValue) {
            (word == "--root" ? options.Root : word == "--media" ? options.Media : options.StartFolder) = argv[++at];
            continue;
        }
        bool valueFollows = false;
        if (app::IsWizardOption(word, valueFollows)) {
            options.Wizard.WizardOptions.push_back(word);
            if (valueFollows && hasValue) options.Wizard.WizardOptions.push_back(argv[++at]);
            continue;
        }
        if (word.rfind("--", 0) == 0) {
            std::cerr << "tarnwick-setup: unknown option " << word << "\n" << kUsage;
            return 2;
        }
        break;
    }
    options.Args.assign(argv + at, argv + argc);
    if (options.Root.empty()) {
        std::cerr << kUsage;
        return 2;
    }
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
    options.Wizard.Interactive = isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;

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
    if (!options.StartFolder.empty() && !platform::Files().SetCurrentDirectory(options.StartFolder)) {
        std::cerr << "tarnwick-setup: cannot start in " << options.StartFolder << "\n";
        return 2;
    }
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
