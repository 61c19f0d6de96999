// An install log that keeps its lines, "action|subject|detail", for tests to read; installed
// for its own scope.
#pragma once

#include <string>
#include <vector>

#include "startup/SetupLog.h"

namespace tarnwick::test {

class SetupLogLines : public startup::SetupLog {
public:
    SetupLogLines() : scope_(*this) {}

    std::vector<std::string> Lines;

    void Record(const std::string& action, const std::string& subject, const std::string& detail) override {
        Lines.push_back(action + "|" + subject + "|" + detail);
    }

private:
    startup::ScopedSetupLog scope_;
};

}  // namespace tarnwick::test
