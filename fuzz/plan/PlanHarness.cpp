/*
 * Writes the fuzz input as finstall.cfg in the given folder, reads it back the way setup does and
 * passes the lines to BuildInstallPlan through the shared workspace globals. The source and target
 * lists must then pair, there may be no more targets than lines, and every source must start with
 * the folder; otherwise the run aborts. IsTargetRepeated and ResolvePrefixedPath are called on the
 * results only to exercise them. The workspace state is reset before and after, so no run sees
 * another run's lists.
 */
#include "PlanHarness.h"

#include <cstdlib>

#include "platform/Platform.h"
#include "startup/InstallPlan.h"
#include "startup/Workspace.h"
#include "wizard/InstallScript.h"

namespace tarnwick::fuzz {

PlanRunResult RunPlanInput(const uint8_t* data, size_t size, const std::string& folder) {
    const std::string path = folder + "finstall.cfg";
    {
        // The block closes the file before ReadInstallPlan opens the same path.
        auto file = platform::Files().Open(path, platform::OpenMode::Create);
        if (!file) std::abort();
        if (size > 0 && file->Write(data, static_cast<int32_t>(size)) != static_cast<int32_t>(size)) std::abort();
    }
    PlanRunResult result;
    startup::ResetWorkspaceState();
    startup::WorkDir = folder;
    startup::Main_Dir = "C:\\Program Files\\Fuzz";
    std::vector<std::string> lines;
    if (!wizard::ReadInstallPlan(path, lines)) std::abort();
    result.lines = lines.size();
    startup::InstallFiles = lines;
    startup::BuildInstallPlan();
    if (startup::SourcePaths.size() != startup::TargetPaths.size() || startup::TargetPaths.size() > lines.size())
        std::abort();
    // Every source lies in the workspace folder.
    for (const auto& source : startup::SourcePaths)
        if (source.compare(0, folder.size(), folder) != 0) std::abort();
    for (size_t i = 0; i < startup::TargetPaths.size(); ++i)
        (void)startup::IsTargetRepeated(static_cast<std::ptrdiff_t>(i), startup::TargetPaths[i]);
    for (const auto& line : lines) (void)startup::ResolvePrefixedPath(line);
    result.targets = startup::TargetPaths.size();
    startup::ResetWorkspaceState();
    return result;
}

}  // namespace tarnwick::fuzz
