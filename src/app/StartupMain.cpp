// The program entry up to the point where the wizard window takes over: the application
// title, the uninstall registration named on the command line, the run mode and the
// workspace folders. Prints what it decided. On the host it runs in a virtual Windows:
//
//   tarnwick-startup [--root DIR] [--cd WINDOWS-FOLDER] [--] [ARGUMENT...]
//
// DIR (or the environment variable TARNWICK_ROOT) is the host folder that holds the virtual
// Windows; WINDOWS-FOLDER is the current directory the program is started in.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "startup/RunMode.h"
#include "startup/Workspace.h"
#include "ui/Application.h"
#ifdef _WIN32
#include "platform/win32/Win32Backend.h"
#include "ui/win32/Win32Toolkit.h"
#endif

namespace {

using namespace tarnwick;

// The window toolkit of this run: real windows and dialogs on Windows; elsewhere the
// headless backend (the default) and no dialogs, so that a dialog would fail loudly.
void ChooseToolkit() {
#ifdef _WIN32
    ui::InstallBackend(ui::win32::MakeWin32Backend());
    ui::InstallDialogs(ui::win32::MakeWin32Dialogs());
#endif
}

int RunEntry(const startup::CommandLine& args) {
    ChooseToolkit();
    try {
        startup::DecideRunMode(args);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    try {
        startup::InitWorkspace(args);
    } catch (const std::exception& error) {
        // Reported like an error escaping the wizard's creation; the program goes on.
        std::fprintf(stderr, "%s\n", error.what());
    }
    ui::Application().SetTitle(startup::ApplicationTitle);
    std::printf("Mode: %s\n", startup::UninstallMode ? "uninstall" : "install");
    std::printf("Title: %s\n", startup::ApplicationTitle.c_str());
    std::printf("SourceDir: %s\n", startup::SourceDir.c_str());
    std::printf("WorkDir: %s\n", startup::WorkDir.c_str());
    std::printf("SegTempDir: %s\n", startup::SegTempDir.c_str());
    startup::ReleaseSharedLists();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Before anything can load a library: DLLs by name come from System32 only.
    platform::win32::RestrictDllSearchToSystem32();
#endif
    startup::CommandLine args(argv + 1, argv + argc);
#ifndef _WIN32
    std::string root;
    if (const char* fromEnvironment = std::getenv("TARNWICK_ROOT")) root = fromEnvironment;
    std::string startFolder;
    std::size_t first = 0;
    while (first < args.size()) {
        if (args[first] == "--root" && first + 1 < args.size()) {
            root = args[first + 1];
            first += 2;
        } else if (args[first] == "--cd" && first + 1 < args.size()) {
            startFolder = args[first + 1];
            first += 2;
        } else if (args[first] == "--") {
            ++first;
            break;
        } else {
            break;
        }
    }
    args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(first));
    if (root.empty()) {
        std::fprintf(stderr, "usage: tarnwick-startup --root DIR [--cd WINDOWS-FOLDER] [--] [ARGUMENT...]\n"
                             "       (or set TARNWICK_ROOT to DIR)\n");
        return 2;
    }
    platform::Install(platform::MakeHostBackend(root));
    if (!startFolder.empty() && !platform::Files().SetCurrentDirectory(startFolder)) {
        std::fprintf(stderr, "cannot start in %s\n", startFolder.c_str());
        return 2;
    }
#endif
    return RunEntry(args);
}
