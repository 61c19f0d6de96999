// A recording install page and a staged workspace for headless install runs.
#pragma once

#include <string>
#include <vector>

#include "install/InstallPage.h"
#include "install/InstallRun.h"
#include "support/TestSupport.h"

namespace tarnwick::install::test {

// Remembers every call in order, as one line each.
class RecordingPage : public InstallPage {
public:
    void MarkGreen(StatusMark mark) override { Events.push_back("mark " + std::to_string(static_cast<int>(mark))); }
    void SetLabel(PageLabel label, const std::string& text) override {
        Events.push_back("label " + std::to_string(static_cast<int>(label)) + " " + text);
        Labels[static_cast<int>(label)] = text;
    }
    void SetProgressMax(int maximum) override { Maximum = maximum; }
    void SetProgressPosition(int position) override { Position = position; }
    void ProcessMessages() override { ++Drains; }
    void ReportSkipped(const std::string& message) override { Skipped.push_back(message); }
    void ReportFailure(const std::string& message) override { Failures.push_back(message); }
    void ShowFinishPage() override {
        Events.push_back("finish page");
        if (ThrowOnFinishPage) throw std::runtime_error("page switch failed");
    }
    void Close() override { Events.push_back("close"); }

    // Events that start with prefix.
    std::vector<std::string> EventsStarting(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& e : Events)
            if (e.compare(0, prefix.size(), prefix) == 0) found.push_back(e);
        return found;
    }

    std::vector<std::string> Events;
    std::string Labels[5];
    std::vector<std::string> Skipped, Failures;
    int Maximum = -1, Position = -1, Drains = 0;
    bool ThrowOnFinishPage = false;
};

// A virtual Windows with a workspace holding the bootstrap's three setup files and the
// shared state reset before and after the test. On Windows (Wine) everything the run makes
// goes below the scratch folder where the plan lets it; the Windows folders of the prefix
// take the few files that the plans put there and lose them again at the end.
class InstallTest : public tarnwick::test::VirtualWindowsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts a file into the workspace where the media would have expanded the author's path.
    void Stage(const std::string& authorPath, const std::string& content);
    // The plan: the lines of finstall.cfg, built as the script reader builds it.
    void Plan(const std::vector<std::string>& lines);
    InstallOutcome Run();
    // The log's lines without the empty ones (the platforms differ in blank lines).
    std::vector<std::string> LogLines();
    // Replaces the markers <I> (installation directory), <W> (Windows directory), <SM>,
    // <SP>, <SD> (Start Menu, Programs, Desktop) and <Q> (Quick Launch).
    std::string Expand(const std::string& text) const;
    std::vector<std::string> Expand(const std::vector<std::string>& lines) const;
    std::string Read(const std::string& path) { return windows.ReadFileText(path); }
    // A file the test puts into a Windows folder, removed at the end.
    void Remember(const std::string& path) { leftovers_.push_back(path); }
    // A folder the test or the run makes outside the scratch folder, removed at the end.
    void RememberTree(const std::string& path) { trees_.push_back(path); }

    std::string installDir;  // with final backslash
    std::string windowsDir;  // without
    std::string startMenu, programs, desktop, quickLaunch;
    InstallChoices choices;
    RecordingPage page;

private:
    std::vector<std::string> leftovers_, trees_;
};

}  // namespace tarnwick::install::test
