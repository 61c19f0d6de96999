/*
 * Splits the raw command line into arguments and takes setup switches off their front. At each
 * position, ParseSetupSwitches first offers the joined remainder to the caller's predicate and
 * then tries TakeSwitch. A match, or a word that is not a switch, ends the walk, and the remainder
 * becomes Rest. ParseStartCommand's predicate keeps each look-up's result, so the last look-up's
 * result is what stays in Registration.
 */
#include "startup/CommandLine.h"

#include "platform/PathText.h"
#include "startup/RunMode.h"

namespace tarnwick::startup {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    // The size test comes first, so a word shorter than the prefix never matches. For example,
    // "/dir=C:\App" tested against "/DIR=" compares "/dir=" with "/dir=" and matches.
    return text.size() >= prefix.size() && LowerCaseAscii(text.substr(0, prefix.size())) == LowerCaseAscii(prefix);
}

bool IsNoCase(const std::string& text, const char* word) { return LowerCaseAscii(text) == LowerCaseAscii(word); }

CommandLine Tail(const CommandLine& args, std::size_t from) {
    return CommandLine(args.begin() + static_cast<std::ptrdiff_t>(from), args.end());
}

// Applies the switch args[at] to switches; false when it is not one of the list. A /D=
// switch takes the rest of the arguments with it (at moves to the last one).
bool TakeSwitch(const CommandLine& args, std::size_t& at, SetupSwitches& switches) {
    const std::string& word = args[at];
    if (IsNoCase(word, "/S") || IsNoCase(word, "/SILENT")) {
        switches.Silent = true;
    } else if (IsNoCase(word, "/VERYSILENT")) {
        // /VERYSILENT also sets Silent, so code that checks only Silent treats both switches
        // alike.
        switches.Silent = switches.VerySilent = true;
    } else if (IsNoCase(word, "/SUPPRESSMSGBOXES")) {
        switches.SuppressMsgBoxes = true;
    } else if (IsNoCase(word, "/NORESTART")) {
        switches.NoRestart = true;
    } else if (StartsWithNoCase(word, "/DIR=")) {
        switches.Dir = word.substr(5);
    } else if (StartsWithNoCase(word, "/LOG=")) {
        switches.LogFile = word.substr(5);
    } else if (StartsWithNoCase(word, "/D=")) {
        CommandLine rest = Tail(args, at);
        // With [/S, /D=C:\Program, Files\App] and at at 1, rest becomes [C:\Program, Files\App]
        // and Dir becomes "C:\Program Files\App".
        rest[0] = rest[0].substr(3);
        switches.Dir = JoinArguments(rest);
        // The caller's ++at then ends its loop, so Rest stays empty.
        at = args.size() - 1;
    } else {
        return false;
    }
    return true;
}

}  // namespace

CommandLine SplitCommandLine(const std::string& commandLine) {
    CommandLine args;
    // The first token is always dropped, even when it is "" and would be dropped as empty anyway.
    bool programName = true;
    std::size_t at = 0;
    while (at < commandLine.size()) {
        while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
        if (at == commandLine.size()) break;
        std::string argument;
        bool quoted = false;
        // A blank ends the argument only outside quotes. An unclosed quote runs to the end of the
        // line.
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

std::string JoinArguments(const CommandLine& args) {
    std::string joined;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += args[i];
    }
    return joined;
}

std::string TitleForMatching(const std::string& title) {
    std::string matched;
    bool blank = false;
    for (const char c : title) {
        if (c == '"') continue;
        if (IsBlank(c)) {
            blank = true;
            continue;
        }
        // A blank is written only before the next kept character and never first, so leading and
        // trailing runs vanish: ' "My   App" ' gives "My App".
        if (blank && !matched.empty()) matched += ' ';
        blank = false;
        matched += c;
    }
    return matched;
}

SetupSwitches ParseSetupSwitches(const CommandLine& args,
                                 const std::function<bool(const std::string& title)>& namesInstallation) {
    SetupSwitches switches;
    std::size_t at = 0;
    for (; at < args.size(); ++at) {
        // The look-up comes before TakeSwitch, so a title that starts with a switch word wins over
        // the switch.
        if (namesInstallation && namesInstallation(JoinArguments(Tail(args, at)))) break;
        if (!TakeSwitch(args, at, switches)) break;
    }
    // When every argument was a switch, Rest stays empty.
    if (at < args.size()) switches.Rest = Tail(args, at);
    return switches;
}

// Empty arguments are not a folder, although their file-name part is empty too.
bool StartCommand::NamesFolder() const { return !Arguments.empty() && FileNamePart(Arguments).empty(); }

StartCommand ParseStartCommand(const CommandLine& args) {
    StartCommand command;
    // The look-up that stops the switches is the one that names the registration: it is
    // made for the arguments from each switch on, and last for the program's own.
    command.Switches = ParseSetupSwitches(args, [&command](const std::string& arguments) {
        command.Registration = RegistrationNamed(arguments);
        return !command.Registration.empty();
    });
    command.Arguments = JoinArguments(command.Switches.Rest);
    if (command.Switches.Rest.empty()) command.Registration.clear();
    return command;
}

}  // namespace tarnwick::startup
