#include "app/ProgramEntry.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "platform/Platform.h"
#include "startup/RunMode.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

namespace tarnwick::app {

namespace {

// The errors reported during this start-up, for the report.
std::vector<std::string>& ReportedErrors() {
    static std::vector<std::string> errors;
    return errors;
}

void Report(const EntrySteps& steps, const std::string& message) {
    ReportedErrors().push_back(message);
    if (steps.ReportError)
        steps.ReportError(message);
    else
        ui::CurrentDialogs().ShowException(message);
}

void WriteRequestedReport(const startup::CommandLine& args) {
    const char* file = std::getenv(kStartupReportVariable);
    if (!file || !*file) return;
    // A C stream rather than a file stream: setup.exe keeps iostreams and their locales out.
    std::FILE* out = std::fopen(file, "wb");
    if (!out) return;
    const std::string report = StartupReport(args);
    std::fwrite(report.data(), 1, report.size(), out);
    std::fclose(out);
}

}  // namespace

void InitWorkspaceReported(const startup::CommandLine& args, const EntrySteps& steps) {
    try {
        startup::InitWorkspace(args);
    } catch (const std::exception& error) {
        Report(steps, error.what());
    }
}

int RunProgramEntry(const startup::CommandLine& args, const EntrySteps& steps) {
    ReportedErrors().clear();
    try {
        startup::DecideRunMode(args);
    } catch (const std::exception& error) {
        // A registration whose value is not a string: shown, and the program ends.
        ui::Application().SetTitle(startup::ApplicationTitle);
        Report(steps, error.what());
        WriteRequestedReport(args);
        return 1;
    }
    ui::Application().SetTitle(startup::ApplicationTitle);

    // The wizard window TDisplayScreen is created here as the main window; its creation
    // handler ends with InitWorkspace.
    if (steps.CreateWizard)
        steps.CreateWizard(args, steps);
    else
        InitWorkspaceReported(args, steps);

    WriteRequestedReport(args);

    // The message loop runs until the wizard window closes.
    const int status = steps.RunMessageLoop ? steps.RunMessageLoop() : 0;
    if (!steps.CreateWizard) startup::ReleaseSharedLists();
    return status;
}

std::string StartupReport(const startup::CommandLine& args) {
    std::string out;
    const auto line = [&out](const char* name, const std::string& value) {
        out.append(name).append(": ").append(value).append("\n");
    };
    for (const auto& arg : args) line("Argument", arg);
    line("Mode", startup::UninstallMode ? "uninstall" : "install");
    line("Title", startup::ApplicationTitle);
    line("CurrentDir", platform::Files().GetCurrentDirectory());
    line("SourceDir", startup::SourceDir);
    line("WorkDir", startup::WorkDir);
    line("SegTempDir", startup::SegTempDir);
    for (const auto& error : ReportedErrors()) line("Error", error);
    return out;
}

}  // namespace tarnwick::app
