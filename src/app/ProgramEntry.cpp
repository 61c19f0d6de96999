#include "app/ProgramEntry.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Platform.h"
#include "startup/CommandLine.h"
#include "startup/ExitCode.h"
#include "startup/RunMode.h"
#include "startup/SetupLog.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "wizard/WizardWindow.h"
#include "wizard/SilentRun.h"

namespace tarnwick::app {

namespace {

// The errors reported during this start-up, for the report.
std::vector<std::string>& ReportedErrors() {
    static std::vector<std::string> errors;
    return errors;
}

void Report(const EntrySteps& steps, const std::string& message) {
    ReportedErrors().push_back(message);
    startup::LogAction("error", message);
    if (steps.ReportError)
        steps.ReportError(message);
    else
        ui::CurrentDialogs().ShowException(message);
}

void WriteRequestedReport(const startup::StartCommand& command) {
    const char* file = std::getenv(kStartupReportVariable);
    if (!file || !*file) return;
    // A C stream rather than a file stream: setup.exe keeps iostreams and their locales out.
    std::FILE* out = std::fopen(file, "wb");
    if (!out) return;
    const std::string report = StartupReport(command);
    std::fwrite(report.data(), 1, report.size(), out);
    std::fclose(out);
}

// The switches as the install log records them: the paths, nothing else of the line.
std::string DescribeSwitches(const startup::SetupSwitches& switches) {
    std::string text = switches.VerySilent ? "very silent" : switches.Silent ? "silent" : "with the wizard";
    if (switches.NoRestart) text += ", no restart";
    if (!switches.Dir.empty()) text += ", directory " + switches.Dir;
    return text;
}

const char* ExitMeaning(int status) {
    switch (status) {
        case startup::kExitSuccess: return "success";
        case startup::kExitCancelled: return "cancelled";
        case startup::kExitRestartNeeded: return "success, Windows must restart";
        default: return "failed";
    }
}

bool Succeeded(int status) { return status == startup::kExitSuccess || status == startup::kExitRestartNeeded; }

// The silent run on the wizard made by CreateWizard; the wizard is freed afterwards.
int RunSilently(const wizard::SilentDialogs& dialogs) {
    auto* wizard = dynamic_cast<wizard::TDisplayScreen*>(ui::Application().MainForm());
    int status = startup::kExitFailed;
    // An error of start-up (the workspace could not be named) ends the run before it begins.
    if (wizard && dialogs.Errors().empty() && ReportedErrors().empty()) {
        try {
            status = wizard->RunSilent();
        } catch (const std::exception& error) {
            startup::LogAction("error", error.what());
            status = startup::kExitFailed;
        }
    }
    ui::Application().Terminate();
    // Frees the windows: the wizard's destruction releases the lists, removes the
    // workspace and, after an uninstall, starts the self-removal script.
    ui::Application().Run();
    if (Succeeded(status) && (!dialogs.Unanswered().empty() || !dialogs.Errors().empty() || !ReportedErrors().empty()))
        status = startup::kExitFailed;
    return status;
}

}  // namespace

void InitWorkspaceReported(const startup::StartCommand& command, const EntrySteps& steps) {
    try {
        startup::InitWorkspace(command);
    } catch (const std::exception& error) {
        Report(steps, error.what());
    }
}

int RunProgramEntry(const startup::CommandLine& commandLine, const EntrySteps& steps) {
    ReportedErrors().clear();
    const auto command = startup::ParseStartCommand(commandLine);
    const auto& switches = command.Switches;

    // A silent run's boxes are seen by nobody.
    wizard::SilentDialogs* silentDialogs = nullptr;
    std::optional<ui::ScopedDialogs> silentScope;
    if (switches.Silent) {
        if (steps.SilentBackend) ui::InstallBackend(steps.SilentBackend());
        auto dialogs = std::make_unique<wizard::SilentDialogs>();
        silentDialogs = dialogs.get();
        silentScope.emplace(std::move(dialogs));
    }

    // The install log, opened before uninstall mode may change the current directory.
    std::unique_ptr<startup::SetupLogFile> logFile;
    std::optional<startup::ScopedSetupLog> logScope;
    if (!switches.LogFile.empty()) {
        auto path = platform::Files().GetFullPathName(switches.LogFile);
        if (path.empty()) path = switches.LogFile;
        logFile = std::make_unique<startup::SetupLogFile>(path);
        if (logFile->Failed()) {
            ui::Application().SetTitle(startup::kInstallTitle);
            Report(steps, "Unable to write the install log " + path);
            return startup::kExitFailed;
        }
        logScope.emplace(*logFile);
        startup::LogAction("start", "setup", DescribeSwitches(switches));
    }

    int status = startup::kExitFailed;
    try {
        startup::DecideRunMode(command);
        ui::Application().SetTitle(startup::ApplicationTitle);
        startup::LogAction("mode", startup::UninstallMode ? "uninstall" : "install",
                           platform::Files().GetCurrentDirectory());

        // The wizard window TDisplayScreen is created here as the main window; its creation
        // handler ends with InitWorkspace.
        if (steps.CreateWizard)
            steps.CreateWizard(command, steps);
        else
            InitWorkspaceReported(command, steps);
        if (auto* wizard = dynamic_cast<wizard::TDisplayScreen*>(ui::Application().MainForm())) {
            wizard->NoRestart = switches.NoRestart || switches.Silent;
            wizard->PresetDir = switches.Dir;
        }

        WriteRequestedReport(command);
        if (steps.Started) steps.Started(command);

        if (silentDialogs) {
            status = RunSilently(*silentDialogs);
        } else {
            // The message loop runs until the wizard window closes.
            status = steps.RunMessageLoop ? steps.RunMessageLoop() : startup::kExitSuccess;
        }
        if (!steps.CreateWizard) startup::ReleaseSharedLists();
    } catch (const std::exception& error) {
        // A registration whose value is not a string: shown, and the program ends.
        ui::Application().SetTitle(startup::ApplicationTitle);
        Report(steps, error.what());
        WriteRequestedReport(command);
        status = startup::kExitFailed;
    }

    if (logFile) {
        if (logFile->Failed() && Succeeded(status)) status = startup::kExitFailed;
        startup::LogAction("result", std::to_string(status), ExitMeaning(status));
        if (logFile->Failed()) status = startup::kExitFailed;
    }
    return status;
}

std::string StartupReport(const startup::StartCommand& command) {
    std::string out;
    const auto line = [&out](const char* name, const std::string& value) {
        out.append(name).append(": ").append(value).append("\n");
    };
    for (const auto& arg : command.Words()) line("Argument", arg);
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
