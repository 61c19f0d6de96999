#include "startup/CommandLine.h"

namespace tarnwick::startup {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

CommandLine SplitCommandLine(const std::string& commandLine) {
    CommandLine args;
    bool programName = true;
    std::size_t at = 0;
    while (at < commandLine.size()) {
        while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
        if (at == commandLine.size()) break;
        std::string argument;
        bool quoted = false;
        for (; at < commandLine.size() && (quoted || !IsBlank(commandLine[at])); ++at) {
            if (commandLine[at] == '"')
                quoted = !quoted;
            else
                argument += commandLine[at];
        }
        if (programName)
            programName = false;
        else if (!argument.empty())
            args.push_back(std::move(argument));
    }
    return args;
}

}  // namespace tarnwick::startup
