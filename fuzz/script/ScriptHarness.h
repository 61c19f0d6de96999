// The installation script fuzz harness: arbitrary bytes as install.cfg and finstall.cfg,
// read by the wizard as setup reads them once the media are expanded (ReadInstallScript on
// a wizard of the headless toolkit). The input holds install.cfg, then, after the first
// line "#finstall.cfg" (kPlanSeparator), finstall.cfg; without that line there is no plan.
// Shared by the fuzz target and the replay test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnwick::fuzz {

inline constexpr const char* kPlanSeparator = "\n#finstall.cfg\n";

struct ScriptRunResult {
    size_t planned = 0;        // targets of the plan
    size_t iniRegEntries = 0;  // entries of [INI\Registry]
    std::string failure;       // the message of a system exception that ended the reading
};

// folder: a Windows folder path ending in "\" that exists; the scripts are written there
// and it is the workspace folder of the read. Aborts when the plan's two lists do not pair.
ScriptRunResult RunScriptInput(const uint8_t* data, size_t size, const std::string& folder);

}  // namespace tarnwick::fuzz
