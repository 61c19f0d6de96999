/*
 * Routes log records through one process-wide pointer to the installed sink, falling back to a
 * sink that discards them. ScopedSetupLog sets the pointer for its lifetime and then restores the
 * earlier one, so scopes nest and must end in reverse order. SetupLogFile formats each record with
 * SetupLogLine, folds its line breaks into blanks and writes it at once.
 */
#include "startup/SetupLog.h"

#include "platform/DecimalText.h"
#include "platform/Platform.h"

namespace tarnwick::startup {

namespace {

class NoSetupLog : public SetupLog {
public:
    void Record(const std::string&, const std::string&, const std::string&) override {}
};

SetupLog*& InstalledLog() {
    // Returned by reference so that ScopedSetupLog can assign it. It stays null until a sink is
    // installed.
    static SetupLog* log = nullptr;
    return log;
}

}  // namespace

SetupLog& CurrentSetupLog() {
    static NoSetupLog none;
    return InstalledLog() ? *InstalledLog() : none;
}

void LogAction(const std::string& action, const std::string& subject, const std::string& detail) {
    CurrentSetupLog().Record(action, subject, detail);
}

// Only the sink's address is kept, so the sink must outlive the scope.
ScopedSetupLog::ScopedSetupLog(SetupLog& log) : previous_(InstalledLog()) { InstalledLog() = &log; }
ScopedSetupLog::~ScopedSetupLog() { InstalledLog() = previous_; }

std::string SetupLogLine(const platform::LocalTime& time, const std::string& action, const std::string& subject,
                         const std::string& detail) {
    std::string line = ZeroPadded(time.Year, 4) + '-' + ZeroPadded(time.Month, 2) + '-' + ZeroPadded(time.Day, 2) +
                       ' ' + ZeroPadded(time.Hour, 2) + ':' + ZeroPadded(time.Minute, 2) + ':' +
                       ZeroPadded(time.Second, 2) + ' ';
    line += action;
    if (!subject.empty()) {
        line += ' ';
        line += subject;
    }
    if (!detail.empty()) {
        line += " (";
        line += detail;
        line += ')';
    }
    return line;
}

SetupLogFile::SetupLogFile(const std::string& path) : path_(path) {
    file_ = platform::Files().Open(path, platform::OpenMode::Create);
    failed_ = !file_;
}

void SetupLogFile::Record(const std::string& action, const std::string& subject, const std::string& detail) {
    if (failed_) return;
    // A line is one line: a line break inside a text (a message box's) becomes one blank.
    std::string line;
    for (char c : SetupLogLine(platform::Sys().Now(), action, subject, detail)) {
        // For example, "a\r\nb" gives "a b": the CR adds a blank, and the LF, finding one already
        // there, adds none.
        const bool lineBreak = c == '\r' || c == '\n';
        if (!lineBreak)
            line += c;
        else if (line.empty() || line.back() != ' ')
            line += ' ';
    }
    line += "\r\n";
    const auto size = static_cast<int32_t>(line.size());
    // A short write marks the file failed, and Record then returns at once for every later line.
    if (file_->Write(line.data(), size) != size) failed_ = true;
}

}  // namespace tarnwick::startup
