/*
 * Splits the fuzz input at the first kPlanSeparator into install.cfg and finstall.cfg and writes
 * both into the folder. A wizard window of the headless toolkit then reads them through
 * ReadInstallScript. An Exception thrown by the reading is kept as the failure message and the run
 * goes on to its checks; any other exception propagates out of RunScriptInput. The result counts
 * the plan's targets and the [INI\Registry] entries, and the workspace state is reset before and
 * after.
 */
#include "ScriptHarness.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/Platform.h"
#include "startup/Workspace.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/headless/HeadlessBackend.h"
#include "wizard/WizardWindow.h"

namespace tarnwick::fuzz {

namespace {

void WriteWhole(const std::string& path, const uint8_t* data, size_t size) {
    auto file = platform::Files().Open(path, platform::OpenMode::Create);
    if (!file) std::abort();
    if (size > 0 && file->Write(data, static_cast<int32_t>(size)) != static_cast<int32_t>(size)) std::abort();
}

}  // namespace

ScriptRunResult RunScriptInput(const uint8_t* data, size_t size, const std::string& folder) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find(kPlanSeparator);
    const size_t scriptSize = split == std::string_view::npos ? size : split;
    WriteWhole(folder + "install.cfg", data, scriptSize);
    // Deleted first, so that a finstall.cfg left by an earlier input is not read when this input
    // has no separator.
    platform::Files().DeleteFile(folder + "finstall.cfg");
    if (split != std::string_view::npos) {
        // The plan starts after the whole separator, so the separator's line ends belong to
        // neither file.
        const size_t planAt = split + std::strlen(kPlanSeparator);
        WriteWhole(folder + "finstall.cfg", data + planAt, size - planAt);
    }

    ScriptRunResult result;
    startup::ResetWorkspaceState();
    startup::WorkDir = folder;
    {
        ui::headless::ScopedHeadless toolkit;
        // Reading the script shows no box; one that does is answered and recorded.
        ui::ScopedDialogs dialogs(std::make_unique<ui::ScriptedDialogs>());
        auto* wizard = ui::Application().CreateForm<wizard::TDisplayScreen>(startup::ParseStartCommand({folder}));
        try {
            wizard->ReadInstallScript(folder);
        } catch (const Exception& error) {
            result.failure = error.what();
        }
        if (startup::SourcePaths.size() != startup::TargetPaths.size()) std::abort();
        result.planned = startup::TargetPaths.size();
        result.iniRegEntries = startup::IniRegEntries.size();
        ui::Application().Reset();
    }
    startup::ResetWorkspaceState();
    return result;
}

}  // namespace tarnwick::fuzz
