// Exception classes shared by every layer. Each carries one fixed message text, the way
// the program shows it to the user; subsystems derive their own classes from Exception.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace tarnwick {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

// Fills the first "%s" of a message format with an argument (the program's messages hold
// at most one).
std::string FormatMessage(const std::string& format, const std::string& argument);

// Streams and files.
class EStreamError : public Exception { using Exception::Exception; };
class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& file) : EStreamError(FormatMessage("Cannot open file %s", file)) {}
};
class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string& file) : EStreamError(FormatMessage("Cannot create file %s", file)) {}
};
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
};
// The message stays the platform's fixed text; where the writer knows them, the file that
// could not be written and the system's reason ride along for callers that show more.
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
    EWriteError(std::string file, std::string reason)
        : EStreamError("Stream write error"), file_(std::move(file)), reason_(std::move(reason)) {}
    const std::string& File() const noexcept { return file_; }
    const std::string& Reason() const noexcept { return reason_; }

private:
    std::string file_;
    std::string reason_;
};

// Registry: a value of the wrong type, or a refused write.
class ERegistryException : public Exception { using Exception::Exception; };

// A failing system call: names the call's object and carries the system's message.
class EOSError : public Exception { using Exception::Exception; };

}  // namespace tarnwick
