/*
 * Signs a program by running osslsigncode as a child process, with no shell, and turns the outcome
 * into one exception message. SignProgram checks that the named files exist, removes any old
 * output, builds the argument list and hands it to Run. Run spawns the program with its standard
 * output sent to standard error and waits for it to end. Success needs both exit status 0 and an
 * output file. Otherwise the partial output is removed, and the start error or the exit status
 * picks the message.
 */
#include "Signing.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

// The tool's own environment, handed on unchanged to the spawned program.
extern char** environ;

namespace tarnwick::media {

namespace stdfs = std::filesystem;

namespace {

// Runs the program with the arguments as they are (no shell), its standard output joined to
// standard error so that the tool's own report stays alone on standard output. The exit
// status, or -1 when the program could not be started (errno kept in startError).
int Run(const std::vector<std::string>& args, int& startError) {
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, descriptor 1 becomes a copy of descriptor 2, so everything osslsigncode prints
    // lands on standard error.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0] and returns an error number itself rather than
    // setting errno; ENOENT here means the program was not found.
    startError = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (startError != 0) return -1;
    int status = 0;
    // A wait cut short by a signal is retried; any other wait failure gives -1 while startError
    // stays 0.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child killed by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void SignProgram(const SignOptions& options, const stdfs::path& in, const stdfs::path& out) {
    for (const auto* file : {&options.Cert, &options.Key, &options.PassFile})
        if (!file->empty() && !stdfs::is_regular_file(*file)) throw std::runtime_error("no such file " + file->string());
    std::error_code ignored;
    // Removing the old output first means the is_regular_file check below can only see a file
    // written by this run; a missing file is not an error.
    stdfs::remove(out, ignored);
    std::vector<std::string> args = {"osslsigncode", "sign", "-certs", options.Cert.string(), "-key", options.Key.string(),
                                     "-h", "sha256"};
    if (!options.PassFile.empty()) {
        args.push_back("-readpass");
        args.push_back(options.PassFile.string());
    }
    if (!options.TimestampUrl.empty()) {
        args.push_back("-ts");
        args.push_back(options.TimestampUrl);
    }
    args.insert(args.end(), {"-in", in.string(), "-out", out.string()});
    int startError = 0;
    const int status = Run(args, startError);
    // Exit status 0 alone is not taken as success; the signed file must also exist.
    if (status == 0 && stdfs::is_regular_file(out)) return;
    stdfs::remove(out, ignored);
    if (startError == ENOENT)
        throw std::runtime_error("osslsigncode not found (Debian package osslsigncode): cannot sign setup.exe");
    if (startError != 0) throw std::runtime_error(std::string("cannot start osslsigncode: ") + std::strerror(startError));
    // Here startError is 0, so the program ran; "exit status -1" means it was killed or could not
    // be waited for.
    throw std::runtime_error("osslsigncode could not sign setup.exe (exit status " + std::to_string(status) + ")");
}

}  // namespace tarnwick::media
