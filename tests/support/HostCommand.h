// Host programs run by the end-to-end tests of the command-line tools: a shell command's exit
// status and its output (standard output and standard error together), with standard input
// from /dev/null, so that nobody sits at a terminal. Header only, host side only.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tarnwick::test {

struct CommandResult {
    int Status = -1;
    std::string Output;  // standard output and standard error together
};

// Runs a shell command line (its words already quoted).
inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " </dev/null 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Output.append(buffer, n);
    const int status = pclose(pipe);
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A path as one word of a shell command (paths of the tests hold no single quote).
inline std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tarnwick::test
