// tarnwick-media: builds install media (setup.exe, install.cfg, finstall.cfg and the segment
// files disk.001 ...) from an application folder, and lists, tests and extracts media.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "MediaBuild.h"
#include "MediaRead.h"
#include "ScriptCheck.h"
#include "wizard/ScriptKeys.h"
#include "platform/Platform.h"
#include "segment/SegProperties.h"

namespace {

namespace stdfs = std::filesystem;
using namespace tarnwick;

// Printed by main when no command is given (to standard error) or on --help (to standard output).
const char* const kUsage =
    "usage: tarnwick-media COMMAND [OPTIONS] ARGS...\n"
    "\n"
    "commands:\n"
    "  check APP_DIR               check the installation script and the install plan\n"
    "  build APP_DIR OUT_DIR       write install media for the application in APP_DIR\n"
    "  list MEDIA_DIR              show the catalogue and every entry of the media\n"
    "  test MEDIA_DIR              expand every entry to nowhere and check its checksum\n"
    "  extract MEDIA_DIR OUT_DIR   expand the media as setup.exe's bootstrap window does\n"
    "\n"
    "'tarnwick-media COMMAND --help' describes a command.\n";

const std::map<std::string, std::string> kHelp = {
    {"build",
     "usage: tarnwick-media build [OPTIONS] APP_DIR OUT_DIR\n"
     "\n"
     "Packs every file below APP_DIR into one archive whose template is AUTHOR_DIR*.* (entry\n"
     "names relative to APP_DIR) and writes the install media into OUT_DIR: disk.001,\n"
     "disk.002 ..., install.cfg, finstall.cfg and setup.exe. The scripts are taken from\n"
     "APP_DIR (and not packed) unless given. Every packed file that the scripts name (plan\n"
     "lines, logo, bitmap, launch list, desktop icons) must exist below APP_DIR. The\n"
     "scripts are checked first (see 'check'): errors stop the build before anything is\n"
     "written; warnings are printed.\n"
     "\n"
     "options:\n"
     "  --author-dir PATH   the application's folder on the author's machine, e.g. C:\\myapp\\\n"
     "                      (default: C:\\ followed by APP_DIR's name)\n"
     "  --method NAME       lh5 (default), lzh, rle or stored\n"
     "  --seg-size BYTES    largest segment file (default 1440000; at least 16384)\n"
     "  --install-cfg FILE  the installation script (default APP_DIR/install.cfg)\n"
     "  --finstall-cfg FILE the install plan (default APP_DIR/finstall.cfg)\n"
     "  --setup FILE        setup.exe to put on the media (default:\n"
     "                      build/win32/src/app/setup.exe below the current folder)\n"
     "  --sign-cert FILE    sign setup.exe (Authenticode, SHA-256, by osslsigncode) with\n"
     "                      this code-signing certificate; without it setup.exe is\n"
     "                      copied unsigned, and the output says so\n"
     "  --sign-key FILE     the certificate's private key (needed with --sign-cert)\n"
     "  --sign-pass-file FILE  a file holding the key's password (handed to osslsigncode\n"
     "                      as a file, never on a command line)\n"
     "  --timestamp URL     an RFC 3161 time-stamp server (optional; needs the network)\n"},
    {"check",
     "usage: tarnwick-media check [OPTIONS] APP_DIR\n"
     "       tarnwick-media check --keys-markdown\n"
     "\n"
     "Reads APP_DIR's install.cfg and finstall.cfg as setup reads them and reports, each\n"
     "with file, line and the fix: unknown sections and keys, values setup does not\n"
     "understand and the default it takes instead, plan lines with unknown tokens, missing\n"
     "sources or blanks only, [Desktop] and [INI\\Registry] entries setup cannot use, a\n"
     "Count that does not match the entries, shortcuts and the launch program that the plan\n"
     "never installs, byte order marks; and, as warnings, writes into places that Windows\n"
     "and other programs share, which the uninstall keeps or asks about.\n"
     "Exit status: 0 no errors, 1 errors (with --strict: errors or warnings), 2 usage.\n"
     "\n"
     "options:\n"
     "  --strict            warnings count as errors\n"
     "  --author-dir PATH   as for build (default: C:\\ followed by APP_DIR's name)\n"
     "  --install-cfg FILE  the installation script (default APP_DIR/install.cfg)\n"
     "  --finstall-cfg FILE the install plan (default APP_DIR/finstall.cfg)\n"
     "  --keys-markdown     print the tables of every key, field, plan token and path\n"
     "                      prefix that setup reads (the README's authoring section)\n"},
    {"list",
     "usage: tarnwick-media list MEDIA_DIR\n"
     "\n"
     "Reads the segment set in MEDIA_DIR and prints its catalogue (template, folder,\n"
     "attribute, list file) and every entry of every archive: size, packed size, method,\n"
     "date, attributes, whether it is locked, and whether the list file selects it.\n"},
    {"test",
     "usage: tarnwick-media test [--verbose] MEDIA_DIR\n"
     "\n"
     "Expands every entry of every archive to nowhere and checks its checksum. Each bad\n"
     "entry is reported; the exit status is 1 when any is bad or the set cannot be read.\n"
     "\n"
     "options:\n"
     "  --verbose   name every entry with its result as it is tested: good, bad checksum,\n"
     "              wrong key (a locked entry whose key does not fit) or damaged\n"},
    {"extract",
     "usage: tarnwick-media extract [--no-setup] MEDIA_DIR OUT_DIR\n"
     "\n"
     "Expands the media with setup.exe's own expansion code, OUT_DIR taking the place of its\n"
     "workspace folder: setup.exe, install.cfg and finstall.cfg are copied when segment 1\n"
     "is looked for, then every entry lands at OUT_DIR plus its path without the drive\n"
     "(C:\\myapp\\sub\\a.exe becomes OUT_DIR/myapp/sub/a.exe); an entry whose path would\n"
     "leave OUT_DIR is refused. A missing segment is asked for on a terminal (\"Please\n"
     "Insert Disk #2 ...\", then OK or Cancel) and reported as an error otherwise.\n"
     "\n"
     "options:\n"
     "  --no-setup   the media may lack setup.exe: copy it only when it is there\n"},
};

// Exit status 2 is kept for usage mistakes, apart from the 1 that main returns for failures thrown
// as exceptions.
[[noreturn]] void UsageError(const std::string& command, const std::string& message) {
    std::cerr << "error: " << message << " (see 'tarnwick-media " << command << " --help')\n";
    std::exit(2);
}

// Options are keyed by their full name including "--"; args keeps the positional arguments in the
// order given.
struct Parsed {
    std::map<std::string, std::string> options;
    std::vector<std::string> args;
};

// Options that take a value, and flags, per command.
Parsed Parse(const std::string& command, int argc, char** argv, const std::vector<std::string>& valued,
             const std::vector<std::string>& flags) {
    Parsed parsed;
    // Starts at 2 because argv[1] is the command itself.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // --help stops parsing wherever it appears, but an unknown option before it has already
        // ended the run with status 2.
        if (arg == "--help" || arg == "-h") {
            std::cout << kHelp.at(command);
            std::exit(0);
        }
        // Only "--" marks an option; "-x", or a lone "-" other than -h, is taken as a positional
        // argument.
        if (arg.rfind("--", 0) == 0) {
            std::string name = arg, value;
            // "--seg-size=20000" splits into name and value; "--setup=" gives an empty value,
            // which the commands treat like an option not given.
            const auto equals = arg.find('=');
            if (equals != std::string::npos) {
                name = arg.substr(0, equals);
                value = arg.substr(equals + 1);
            }
            // A flag is stored as "1"; callers only test its presence with count.
            if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
                parsed.options[name] = std::string(1, '1');
            } else if (std::find(valued.begin(), valued.end(), name) != valued.end()) {
                if (equals == std::string::npos) {
                    // The next argument is taken as the value even when it begins with "--".
                    if (++i >= argc) UsageError(command, name + " needs a value");
                    value = argv[i];
                }
                // Given twice, an option keeps its last value.
                parsed.options[name] = value;
            } else {
                UsageError(command, "unknown option " + arg);
            }
            continue;
        }
        parsed.args.push_back(arg);
    }
    return parsed;
}

// Returns empty both for an absent option and for one given with an empty value.
std::string Option(const Parsed& p, const std::string& name) {
    const auto it = p.options.find(name);
    return it == p.options.end() ? std::string() : it->second;
}

// --author-dir, or C:\ followed by the folder's name; always ending in "\".
std::string AuthorDirOf(const std::string& command, const Parsed& p, const stdfs::path& appDir) {
    std::string author = Option(p, "--author-dir");
    // weakly_canonical turns "." or a relative path into the folder's real name. Example: "."
    // inside /home/u/myapp gives C:\myapp, and the step below makes it C:\myapp\.
    if (author.empty()) author = "C:\\" + stdfs::weakly_canonical(appDir).filename().string();
    // Needs a drive letter, colon and backslash; "myapp" or "C:/myapp" is refused, while the
    // default built above always passes.
    if (author.size() < 3 || author[1] != ':' || author[2] != '\\')
        UsageError(command, "--author-dir must be a full path such as C:\\myapp\\");
    if (author.back() != '\\') author += '\\';
    return author;
}

// Checks the scripts and prints the findings; the number of errors (warnings too when strict).
int CheckAndReport(const stdfs::path& appDir, const stdfs::path& installCfg, const stdfs::path& finstallCfg,
                   const std::string& authorDir, bool strict, bool sayClean) {
    media::ScriptCheckInput input;
    input.InstallCfg = installCfg;
    input.FinstallCfg = finstallCfg;
    input.AuthorDir = authorDir;
    // Each collected Name (such as sub\a.exe) is joined to the author folder, giving the
    // C:\myapp\sub\a.exe form that Packed holds.
    for (const auto& file : media::CollectAppFiles(appDir, {installCfg.filename().string(), finstallCfg.filename().string()}))
        input.Packed.push_back(authorDir + file.Name);
    int errors = 0, warnings = 0;
    for (const auto& finding : media::CheckScriptFiles(input)) {
        // The messages hold Windows text (code page 1252); the file name is the host's.
        auto shown = finding;
        // Only the message is converted to host text; the file name in File is already the host's.
        shown.Message = platform::HostNameOfWindows(finding.Message);
        std::cerr << media::FormatFinding(shown) << "\n";
        ++(finding.Error ? errors : warnings);
    }
    // The counts go to standard error with the findings; only the clean note goes to standard
    // output.
    if (errors + warnings > 0)
        std::cerr << errors << " error" << (errors == 1 ? "" : "s") << ", " << warnings << " warning"
                  << (warnings == 1 ? "" : "s") << "\n";
    else if (sayClean)
        std::cout << "the scripts are clean\n";
    // Example: no errors and 2 warnings give 0, or 2 with strict; Check turns any positive count
    // into exit status 1.
    return errors + (strict ? warnings : 0);
}

int Check(int argc, char** argv) {
    const auto p = Parse("check", argc, argv, {"--author-dir", "--install-cfg", "--finstall-cfg"},
                         {"--strict", "--keys-markdown"});
    // --keys-markdown needs no application folder and returns before any file is looked at.
    if (p.options.count("--keys-markdown")) {
        if (!p.args.empty()) UsageError("check", "--keys-markdown takes no APP_DIR");
        std::cout << wizard::ScriptKeysMarkdown();
        return 0;
    }
    if (p.args.size() != 1) UsageError("check", "check takes APP_DIR");
    const stdfs::path appDir = p.args[0];
    // Thrown rather than a usage error, so main reports it with exit status 1.
    if (!stdfs::is_directory(appDir)) throw std::runtime_error("no application folder " + appDir.string());
    const stdfs::path installCfg = Option(p, "--install-cfg").empty() ? appDir / "install.cfg" : stdfs::path(Option(p, "--install-cfg"));
    const stdfs::path finstallCfg = Option(p, "--finstall-cfg").empty() ? appDir / "finstall.cfg" : stdfs::path(Option(p, "--finstall-cfg"));
    // Both scripts must exist before anything is checked; the first missing one is named.
    for (const auto& script : {installCfg, finstallCfg})
        if (!stdfs::is_regular_file(script)) throw std::runtime_error("no script " + script.string());
    return CheckAndReport(appDir, installCfg, finstallCfg, AuthorDirOf("check", p, appDir), p.options.count("--strict") != 0,
                          true) > 0
               ? 1
               : 0;
}

int Build(int argc, char** argv) {
    // build takes no flags; every option it knows carries a value.
    const auto p = Parse("build", argc, argv,
                         {"--author-dir", "--method", "--seg-size", "--install-cfg", "--finstall-cfg", "--setup",
                          "--sign-cert", "--sign-key", "--sign-pass-file", "--timestamp"},
                         {});
    if (p.args.size() != 2) UsageError("build", "build takes APP_DIR and OUT_DIR");
    media::BuildOptions options;
    options.AppDir = p.args[0];
    options.OutDir = p.args[1];
    // Same lookup as Option: an absent option and an empty value both read as empty.
    const auto get = [&](const std::string& name) {
        const auto it = p.options.find(name);
        return it == p.options.end() ? std::string() : it->second;
    };
    options.InstallCfg = get("--install-cfg").empty() ? options.AppDir / "install.cfg" : stdfs::path(get("--install-cfg"));
    options.FinstallCfg = get("--finstall-cfg").empty() ? options.AppDir / "finstall.cfg" : stdfs::path(get("--finstall-cfg"));
    options.AuthorDir = AuthorDirOf("build", p, options.AppDir);

    const std::string method = get("--method");
    // No --method means lh5.
    if (method.empty() || method == "lh5") options.Method = compress::coLZH5;
    else if (method == "lzh") options.Method = compress::coLZH;
    else if (method == "rle") options.Method = compress::coRLE;
    else if (method == "stored") options.Method = compress::coNone;
    else UsageError("build", "unknown method " + method + " (lh5, lzh, rle or stored)");

    if (!get("--seg-size").empty()) {
        try {
            // A non-number makes stoll throw, and values above the int32_t range are thrown by
            // hand, so every bad size reaches the same usage message.
            const long long size = std::stoll(get("--seg-size"));
            if (size > 2147483647LL) throw std::out_of_range("size");
            // A negative size becomes 0 and is then refused by the minimum check below.
            options.SegSize = static_cast<int32_t>(std::max<long long>(size, 0));
        } catch (const std::exception&) {
            UsageError("build", "--seg-size takes a number of bytes");
        }
        // Example: "--seg-size 1000" passes the parse but is below kLeastSegSize and ends the run
        // with status 2.
        if (options.SegSize < segment::kLeastSegSize)
            UsageError("build", "--seg-size must be at least " + std::to_string(segment::kLeastSegSize) + " bytes");
    }

    // The default is relative, so it is looked for below the folder the tool is run from.
    const stdfs::path setup = get("--setup").empty() ? stdfs::path("build/win32/src/app/setup.exe") : stdfs::path(get("--setup"));
    // A missing --setup file given by name is an error; a missing default only gives a note, and
    // the media are built without setup.exe.
    if (stdfs::is_regular_file(setup)) {
        options.Setup = setup;
    } else if (!get("--setup").empty()) {
        std::cerr << "error: no setup program " << setup.string() << "\n";
        return 1;
    } else {
        std::cerr << "note: " << setup.string()
                  << " not found (build the win32 preset, or pass --setup FILE): these media have no setup.exe\n";
    }
    options.Sign.Cert = get("--sign-cert");
    options.Sign.Key = get("--sign-key");
    options.Sign.PassFile = get("--sign-pass-file");
    options.Sign.TimestampUrl = get("--timestamp");
    // A certificate without its key, or a key without a certificate, is a usage error.
    if (options.Sign.Cert.empty() != options.Sign.Key.empty())
        UsageError("build", "--sign-cert and --sign-key go together");
    // The password file and time stamp only have meaning when signing, so either one alone is
    // refused.
    if (!options.Sign.Enabled() && (!options.Sign.PassFile.empty() || !options.Sign.TimestampUrl.empty()))
        UsageError("build", "--sign-pass-file and --timestamp need --sign-cert and --sign-key");
    // Checked here as well, so a missing signing file stops the build before BuildMedia is called.
    for (const auto* file : {&options.Sign.Cert, &options.Sign.Key, &options.Sign.PassFile})
        if (!file->empty() && !stdfs::is_regular_file(*file)) {
            std::cerr << "error: no such file " << file->string() << "\n";
            return 1;
        }
    // With no setup.exe there is nothing to sign, so signing options would otherwise do nothing.
    if (options.Sign.Enabled() && options.Setup.empty()) {
        std::cerr << "error: nothing to sign: these media have no setup.exe\n";
        return 1;
    }
    // The scripts are checked before anything is written; BuildMedia reports a missing
    // folder or script itself.
    if (stdfs::is_directory(options.AppDir) && stdfs::is_regular_file(options.InstallCfg) &&
        stdfs::is_regular_file(options.FinstallCfg)) {
        // Strict is off and the clean note is suppressed: warnings are printed but never stop the
        // build.
        if (const int errors = CheckAndReport(options.AppDir, options.InstallCfg, options.FinstallCfg, options.AuthorDir,
                                              false, false)) {
            std::cerr << "error: the scripts have " << errors << " error" << (errors == 1 ? "" : "s")
                      << " (above): nothing was written\n";
            return 1;
        }
    }
    // Anything BuildMedia throws reaches main, which prints it and returns 1.
    media::BuildMedia(options);
    return 0;
}

int List(int argc, char** argv) {
    const auto p = Parse("list", argc, argv, {}, {});
    if (p.args.size() != 1) UsageError("list", "list takes MEDIA_DIR");
    return media::ListMedia(p.args[0]);
}

int Test(int argc, char** argv) {
    const auto p = Parse("test", argc, argv, {}, {"--verbose"});
    if (p.args.size() != 1) UsageError("test", "test takes MEDIA_DIR");
    return media::TestMedia(p.args[0], p.options.count("--verbose") != 0);
}

int Extract(int argc, char** argv) {
    const auto p = Parse("extract", argc, argv, {}, {"--no-setup"});
    if (p.args.size() != 2) UsageError("extract", "extract takes MEDIA_DIR and OUT_DIR");
    // The flag is inverted: without --no-setup, setup.exe is expected on the media.
    return media::ExtractMedia(p.args[0], p.args[1], p.options.count("--no-setup") == 0);
}

}  // namespace

int main(int argc, char** argv) {
    // No command is a usage mistake (usage on standard error, status 2); an explicit --help is not
    // (standard output, status 0).
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        (argc < 2 ? std::cerr : std::cout) << kUsage;
        return argc < 2 ? 2 : 0;
    }
    const std::string command = argv[1];
    // Usage errors leave through std::exit(2) inside the commands; only thrown exceptions reach
    // this handler.
    try {
        if (command == "check") return Check(argc, argv);
        if (command == "build") return Build(argc, argv);
        if (command == "list") return List(argc, argv);
        if (command == "test") return Test(argc, argv);
        if (command == "extract") return Extract(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    }
    // An unknown command is a usage mistake, so the usage follows on standard error with status 2.
    std::cerr << "error: unknown command " << command << "\n" << kUsage;
    return 2;
}
