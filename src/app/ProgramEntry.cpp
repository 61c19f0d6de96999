#include "app/ProgramEntry.h"

#include <cstdlib>
#include <exception>
#include <fstream>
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
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    WriteStartupReport(out, args);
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

void WriteStartupReport(std::ostream& out, const startup::CommandLine& args) {
    for (const auto& arg : args) out << "Argument: " << arg << "\n";
    out << "Mode: " << (startup::UninstallMode ? "uninstall" : "install") << "\n";
    out << "Title: " << startup::ApplicationTitle << "\n";
    out << "CurrentDir: " << platform::Files().GetCurrentDirectory() << "\n";
    out << "SourceDir: " << startup::SourceDir << "\n";
    out << "WorkDir: " << startup::WorkDir << "\n";
    out << "SegTempDir: " << startup::SegTempDir << "\n";
    for (const auto& error : ReportedErrors()) out << "Error: " << error << "\n";
}

}  // namespace tarnwick::app
