// The install log asked for with /LOG=file: one line per action of a run, for support. It
// is separate from the uninstall log (uninstaller.cfg), which the uninstaller reads back;
// this one is only read by people.
//
// The runs report to the process's current sink, which writes nothing unless the program
// entry installed a log file. Each line is the local time, the action and its subject,
// and in parentheses the detail where there is one:
//
//   2026-12-16 16:30:05 copied C:\Program Files\Viewer\viewer.exe
//   2026-12-16 16:30:05 failed C:\WINDOWS\System\viewlib.dll (the file is in use)
//
// Actions: start, expanded, created, copied, skipped, failed, ini, registry, shortcut,
// registered, removed, kept, note, error, result.
#pragma once

#include <memory>
#include <string>

#include "platform/FileSystem.h"
#include "platform/System.h"

namespace tarnwick::startup {

class SetupLog {
public:
    virtual ~SetupLog() = default;
    virtual void Record(const std::string& action, const std::string& subject, const std::string& detail) = 0;
};

// The installed sink; one that writes nothing when none is installed.
SetupLog& CurrentSetupLog();
// Records one action in the current sink.
void LogAction(const std::string& action, const std::string& subject, const std::string& detail = {});

// Installs a sink for a scope, then puts the previous one back.
class ScopedSetupLog {
public:
    explicit ScopedSetupLog(SetupLog& log);
    ~ScopedSetupLog();
    ScopedSetupLog(const ScopedSetupLog&) = delete;
    ScopedSetupLog& operator=(const ScopedSetupLog&) = delete;

private:
    SetupLog* previous_;
};

// One line of the log, without its line end.
std::string SetupLogLine(const platform::LocalTime& time, const std::string& action, const std::string& subject,
                         const std::string& detail);

// The log in a file of this Windows, made anew (or emptied) when opened; every line is
// written at once with CR LF. A file that cannot be made, or a line that cannot be
// written, leaves Failed() true; later lines are not tried.
class SetupLogFile : public SetupLog {
public:
    explicit SetupLogFile(const std::string& path);
    void Record(const std::string& action, const std::string& subject, const std::string& detail) override;
    bool Failed() const { return failed_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<platform::File> file_;
    bool failed_ = false;
};

}  // namespace tarnwick::startup
