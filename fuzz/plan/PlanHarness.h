// The install plan fuzz harness: arbitrary bytes as finstall.cfg, read as setup reads it
// and built into the plan (BuildInstallPlan) for an installation directory, with the
// queries the install run and the pages make of it. Shared by the fuzz target and the
// replay test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnwick::fuzz {

struct PlanRunResult {
    size_t lines = 0;    // lines read
    size_t targets = 0;  // targets planned
};

// folder: a Windows folder path ending in "\" that exists (the workspace folder). Aborts
// when the plan's lists do not pair or a target is not where its tokens put it.
PlanRunResult RunPlanInput(const uint8_t* data, size_t size, const std::string& folder);

}  // namespace tarnwick::fuzz
