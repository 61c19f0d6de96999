/*
 * Checks that a media folder installs and uninstalls without leaving a trace. RunVerify parses the
 * words of the verify command. Verify then makes a fresh virtual Windows in a temporary folder and
 * lists its files, folders, links, registry keys and values. It reruns this same program to
 * install the media silently and lists again. It reads the new registration's
 * QuietUninstallString, reruns the program with that command's switches, and lists a third time.
 * Listings keyed by lower-cased name are compared in pairs. What survives the round trip is sorted
 * by the uninstall log's kept lines, and the printed or JSON report sets the exit status.
 */
#include "app/RoundTrip.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "install/RegistryRoot.h"
#include "install/UninstallLog.h"
#include "platform/LittleEndian.h"
#include "platform/Platform.h"
#include "startup/RunMode.h"

namespace tarnwick::app {

namespace {

namespace stdfs = std::filesystem;

// Printed for --help, and after a usage error on standard error.
constexpr const char* kUsage =
    "usage: tarnwick-setup verify MEDIA_DIR [--dir WINDOWS-FOLDER] [--json FILE]\n"
    "  installs the media silently in a fresh temporary virtual Windows, uninstalls them\n"
    "  through the registration's QuietUninstallString, and reports what the install made,\n"
    "  what the uninstall left and why, and what else changed. Exit status 0 when the round\n"
    "  trip leaves the virtual Windows as it found it (apart from what the uninstall keeps on\n"
    "  purpose, listed), 1 otherwise, 2 for a usage error.\n"
    "  --dir WINDOWS-FOLDER  install there instead of the script's folder (/D=)\n"
    "  --json FILE           write the same report as JSON\n";

// Logs of the two runs, inside the virtual Windows and left out of its listings.
constexpr const char* kInstallLog = "C:\\WINDOWS\\Temp\\tarnwick-verify-install.log";
// Both logs are written by the child runs inside the virtual root; ListVirtualWindows drops them
// so they never count as made or left.
constexpr const char* kUninstallLog = "C:\\WINDOWS\\Temp\\tarnwick-verify-uninstall.log";
// A file the round trip may leave in the Windows temporary folder; Verify reports it as kept on
// purpose, whatever the uninstall log says.
constexpr const char* kSelfRemovalScript = "C:\\WINDOWS\\Temp\\twk2000.bat";

// Lowercases byte by byte with the C locale's tolower; code page 1252 letters above 0x7F stay as
// they are. Each listing is keyed by this form.
std::string Folded(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Case-insensitive suffix test. The end is compared as given, so callers must pass it already
// lower-case, as every call here does.
bool EndsWithFolded(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && Folded(text.substr(text.size() - end.size())) == end;
}

// ---- listings of the virtual Windows ----

enum class EntryKind { ekFile = 1, ekFolder, ekLink, ekKey, ekValue };

// One listed item of the virtual Windows. Compare sees a change only through Kind and Facts, so a
// folder or key, whose Facts stay empty, counts as changed only if its kind changes.
struct Entry {
    EntryKind Kind = EntryKind::ekFile;
    std::string Name;   // C:\dir\file, C:\dir\ (folder), ROOT\key, ROOT\key\\value
    std::string Facts;  // files: size and a hash of the contents; values: the data
    int64_t Size = 0;
};

using Listing = std::map<std::string, Entry>;  // by folded name

// The 64-bit FNV-1a hash: each byte is xored in, then multiplied by the prime. It serves only to
// see that a file's contents changed between listings.
uint64_t Fnv1a(const std::string& bytes) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string rather than
// an error.
std::string ReadHostFile(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Walks a host folder depth first and records each entry under its Windows name. The host name is
// used when WindowsNameOfHost gives none. Errors end the walk quietly through the error_code
// overloads.
void ListFolder(const stdfs::path& host, const std::string& windows, Listing& out) {
    std::error_code error;
    for (const auto& entry : stdfs::directory_iterator(host, error)) {
        const std::string hostName = entry.path().filename().string();
        if (hostName.find(':') != std::string::npos) continue;  // the backend's side files
        const auto name = platform::WindowsNameOfHost(hostName);
        const std::string path = windows + (name ? *name : hostName);
        // The link test comes before the folder test because is_directory follows links; a link to
        // a folder is recorded as a link and never descended.
        if (entry.is_symlink(error)) {
            out[Folded(path)] = {EntryKind::ekLink, path, entry.path().string(), 0};
        } else if (entry.is_directory(error)) {
            out[Folded(path + "\\")] = {EntryKind::ekFolder, path + "\\", "", 0};
            ListFolder(entry.path(), path + "\\", out);
        } else {
            const auto bytes = ReadHostFile(entry.path());
            out[Folded(path)] = {EntryKind::ekFile, path, std::to_string(bytes.size()) + ":" + std::to_string(Fnv1a(bytes)),
                                 static_cast<int64_t>(bytes.size())};
        }
    }
}

// Records the key, then its values, then recurses into each subkey. The root itself (empty path)
// gets no key entry, only its values and subkeys. For example, LocalMachine with path SOFTWARE\A
// lists HKEY_LOCAL_MACHINE\SOFTWARE\A.
void ListKey(platform::RootKey root, const std::string& path, Listing& out) {
    auto& reg = platform::Reg();
    const std::string name = install::RootKeyName(root) + (path.empty() ? "" : "\\" + path);
    if (!path.empty()) out[Folded(name)] = {EntryKind::ekKey, name, "", 0};
    if (auto key = reg.OpenKey(root, path, false)) {
        for (const auto& value : key->ValueNames()) {
            std::string data;
            // A value that cannot be read as a string is retried as an integer; when that gives
            // nothing either, only "(binary)" is recorded, so a change of binary data goes unseen.
            try {
                data = key->ReadString(value);
            } catch (const std::exception&) {
                const auto number = key->ReadInteger(value);
                data = number ? "dword:" + std::to_string(*number) : "(binary)";
            }
            const std::string valueName = install::ValueLogKey(name, value);
            out[Folded(valueName)] = {EntryKind::ekValue, valueName, data, 0};
        }
    }
    for (const auto& subkey : reg.SubKeyNames(root, path)) ListKey(root, path.empty() ? subkey : path + "\\" + subkey, out);
}

// Every file, folder and link of the drives, then every key and value of the registry; the
// verify logs are left out. The registry is read through a backend of the root's own.
Listing ListVirtualWindows(const stdfs::path& root) {
    // Only single-letter folders of the root are taken as drives, and their letter is upper-cased:
    // the host folder c becomes C:\.
    Listing out;
    for (const auto& drive : stdfs::directory_iterator(root)) {
        const std::string letter = drive.path().filename().string();
        if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])) || !drive.is_directory()) continue;
        ListFolder(drive.path(), std::string(1, static_cast<char>(std::toupper(letter[0]))) + ":\\", out);
    }
    for (const char* log : {kInstallLog, kUninstallLog}) out.erase(Folded(log));
    // The backend is made only after the drives are listed, because making one fills in missing
    // folders of a fresh Windows.
    platform::ScopedBackend backend(platform::MakeHostBackend(root));
    for (auto key : {platform::RootKey::LocalMachine, platform::RootKey::CurrentUser, platform::RootKey::ClassesRoot,
                     platform::RootKey::Users, platform::RootKey::CurrentConfig})
        ListKey(key, "", out);
    return out;
}

// The three ways an entry differs between an earlier and a later listing.
struct Differences {
    std::vector<Entry> Made, Removed, Changed;  // Changed: as it is in the later listing
};

// Made: names found only in the later listing. Removed: names found only in the earlier one.
// Changed: names in both whose Facts or Kind differ. For example, a file that goes from "10:…" to
// "12:…" is Changed.
Differences Compare(const Listing& before, const Listing& after) {
    Differences d;
    for (const auto& [id, entry] : after) {
        const auto was = before.find(id);
        if (was == before.end())
            d.Made.push_back(entry);
        else if (was->second.Facts != entry.Facts || was->second.Kind != entry.Kind)
            d.Changed.push_back(entry);
    }
    for (const auto& [id, entry] : before)
        if (after.count(id) == 0) d.Removed.push_back(entry);
    return d;
}

// ---- the runs ----

// Runs this program with args, its output into a file; gives the exit status.
int RunSelf(const std::vector<std::string>& args, const stdfs::path& output) {
    // execv needs writable char pointers, so the arguments are copied and their buffers pointed
    // at; the copies outlive the call.
    std::vector<char*> argv;
    std::string self = "/proc/self/exe";
    argv.push_back(self.data());
    std::vector<std::string> copies = args;
    for (auto& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Pending output is flushed before the fork, or the child would inherit the buffer and print
    // it a second time.
    std::cout << std::flush;
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // The child's output and errors go into the file. If the file cannot be opened, they stay
        // on this process's streams.
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
            close(fd);
        }
        // The child gets an empty standard input, so it can never wait for typing.
        const int nothing = open("/dev/null", O_RDONLY);
        if (nothing >= 0) dup2(nothing, STDIN_FILENO);
        execv("/proc/self/exe", argv.data());
        // _exit, not exit, when execv fails: the child must not run the parent's atexit handlers
        // or flush its buffers. 127 then comes back as the status.
        _exit(127);
    }
    int status = 0;
    // Returns -1 when the fork or the wait fails, or when the child ended by a signal instead of
    // exiting.
    if (waitpid(child, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The words of a command line, split at blanks outside double quotes (quotes removed).
std::vector<std::string> CommandWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

// What the uninstall's log says it kept, and why.
struct KeptLine {
    // The item as the log names it. It may be a path ending in \*.*, a folder or a key.
    std::string Item;
    // The text of the line's last parenthesised part, with "damaged log entry: " put in front for
    // damaged lines.
    std::string Why;
    // A log entry no install run could have written, or a deletion the system refused:
    // what stays is not kept on purpose.
    bool Accidental = false;
};

// Only lines that start with "kept " or "damaged log entry " after their 20 characters of date and
// time are taken. Shorter lines are skipped.
std::vector<KeptLine> KeptLinesOfLog(const std::string& text) {
    std::vector<KeptLine> kept;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 20) continue;
        std::string rest = line.substr(20);  // after "YYYY-MM-DD HH:MM:SS "
        std::string prefix;
        for (const char* action : {"kept ", "damaged log entry "})
            if (rest.rfind(action, 0) == 0) prefix = action;
        if (prefix.empty()) continue;
        rest.erase(0, prefix.size());
        // The detail is the last parenthesised part (it may hold parentheses itself).
        KeptLine item{rest, ""};
        // Scans back from the final ')', counting depth, to its matching '('. For example, "C:\a
        // (b) (in use (x))" gives Item "C:\a (b)" and Why "in use (x)". If no blank precedes that
        // '(', the whole rest stays the Item and Why is empty.
        if (!rest.empty() && rest.back() == ')') {
            int depth = 0;
            for (std::size_t i = rest.size(); i-- > 0;) {
                if (rest[i] == ')') ++depth;
                if (rest[i] == '(' && --depth == 0) {
                    if (i > 0 && rest[i - 1] == ' ')
                        item = {rest.substr(0, i - 1), rest.substr(i + 1, rest.size() - i - 2)};
                    break;
                }
            }
        }
        // A damaged line is always accidental. A kept line is accidental only when its reason
        // mentions "refused".
        item.Accidental = prefix != "kept " || item.Why.find("refused") != std::string::npos;
        if (prefix != "kept ") item.Why = "damaged log entry: " + item.Why;
        kept.push_back(item);
    }
    return kept;
}

// Why the uninstall kept an entry, from its kept lines; nothing when no line names it.
std::optional<KeptLine> KeptWhy(const Entry& entry, const std::vector<KeptLine>& kept) {
    // The first kept line that covers the entry wins, in the log's order. Names end in '\' for
    // folders, so both forms are tried.
    const std::string name = Folded(entry.Name);
    for (const auto& line : kept) {
        std::string item = Folded(line.Item);
        // The item "c:\app\*.*" gives the folder "c:\app\". It covers "c:\app\" and direct
        // children such as "c:\app\a.txt" or "c:\app\sub\". It does not cover "c:\app\sub\b.txt",
        // whose parent up to the last backslash before its final character is "c:\app\sub\".
        if (EndsWithFolded(item, "\\*.*")) {
            // Every file directly in the folder, and the folder.
            const std::string folder = item.substr(0, item.size() - 3);
            const auto slash = name.rfind('\\', name.size() - 2);
            if (name == folder || (slash != std::string::npos && name.substr(0, slash + 1) == folder)) return line;
            continue;
        }
        if (item == name || item + "\\" == name) return line;
        // A folder or key kept whole keeps what is in it; a folder or key that holds a kept
        // item stays with it.
        const std::string asParent = item.back() == '\\' ? item : item + "\\";
        if (name.rfind(asParent, 0) == 0) return line;
        const std::string nameAsParent = name.back() == '\\' ? name : name + "\\";
        // The entry is a parent of the kept item. It stays because of that item, and the reason
        // says so.
        if (item.rfind(nameAsParent, 0) == 0) return KeptLine{line.Item, "holds " + line.Item + ": " + line.Why, line.Accidental};
    }
    return std::nullopt;
}

// ---- reading what was made ----

std::map<std::string, std::vector<std::string>> IniValues(const std::string& text) {
    // Gathers each section's key=value lines. Lines before any header go under the empty section
    // name. Comment lines starting with ';' are skipped, and lines without '=' are dropped. A
    // header with no ']' takes the rest of the line as its name. An empty section is still
    // recorded.
    std::map<std::string, std::vector<std::string>> sections;
    std::string section;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            sections[section];
        } else if (line.find('=') != std::string::npos) {
            sections[section].push_back(line);
        }
    }
    return sections;
}

// What the verify command was given: the media folder (made absolute), the optional /D= folder and
// the optional JSON file.
struct Options {
    std::string Media;
    std::string Dir;
    std::string Json;
};

// A JSON string of Windows text (code page 1252), or of host text (UTF-8) as it is.
std::string JsonText(const std::string& text, bool windowsText = true) {
    std::string out = "\"";
    for (unsigned char c : windowsText ? platform::HostNameOfWindows(text) : text) {
        if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
        else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// One item of the report: what, and a detail (a size, a target, a value, a reason).
struct ReportItem {
    // A category word such as file, shortcut, ini, registration or value.
    std::string Kind;
    std::string Item;
    std::string Detail;
};

// The whole result of a verify run. Made, Kept and Shared are informative only: Clean looks at
// Left, Changed and Problems alone.
struct Report {
    // -1 until the run happens, and also when the fork or wait failed or the child was killed.
    // UninstallStatus stays -1 when no uninstall could be run.
    int InstallStatus = -1;
    int UninstallStatus = -1;
    std::string UninstallCommand;
    std::vector<ReportItem> Made, Kept, Left, Changed;
    // Values the install wrote into keys every Windows shares, and what became of them.
    std::vector<ReportItem> Shared;
    std::vector<std::string> Problems;  // runs that failed, a missing uninstall command
    bool Clean() const { return Problems.empty() && Left.empty() && Changed.empty(); }
};

// An empty list prints nothing, not even its heading.
void PrintItems(std::ostream& out, const char* heading, const std::vector<ReportItem>& items) {
    if (items.empty()) return;
    out << heading << " (" << items.size() << "):\n";
    for (const auto& item : items) {
        out << "  " << item.Kind << "  " << platform::HostNameOfWindows(item.Item);
        if (!item.Detail.empty()) out << "  " << platform::HostNameOfWindows(item.Detail);
        out << "\n";
    }
}

void WriteJson(const stdfs::path& file, const Options& options, const Report& report) {
    std::ofstream out(file, std::ios::binary);
    // Writes one named array. last leaves off the comma after it, so the caller must pass true for
    // the final array only.
    const auto items = [&out](const char* name, const std::vector<ReportItem>& list, bool last = false) {
        out << "  " << JsonText(name) << ": [";
        for (std::size_t i = 0; i < list.size(); ++i)
            out << (i ? ",\n    " : "\n    ") << "{\"kind\": " << JsonText(list[i].Kind) << ", \"item\": " << JsonText(list[i].Item)
                << ", \"detail\": " << JsonText(list[i].Detail) << "}";
        out << (list.empty() ? "]" : "\n  ]") << (last ? "\n" : ",\n");
    };
    out << "{\n  \"media\": " << JsonText(options.Media, false) << ",\n  \"clean\": " << (report.Clean() ? "true" : "false")
        << ",\n  \"install_status\": " << report.InstallStatus << ",\n  \"uninstall_status\": " << report.UninstallStatus
        << ",\n  \"uninstall_command\": " << JsonText(report.UninstallCommand) << ",\n  \"problems\": [";
    for (std::size_t i = 0; i < report.Problems.size(); ++i) out << (i ? ", " : "") << JsonText(report.Problems[i]);
    out << "],\n";
    items("made", report.Made);
    items("shared", report.Shared);
    items("kept", report.Kept);
    items("left", report.Left);
    items("changed", report.Changed, true);
    out << "}\n";
}

// The empty string after the switch covers a value outside the enumeration.
std::string KindName(EntryKind kind) {
    switch (kind) {
        case EntryKind::ekFile: return "file";
        case EntryKind::ekFolder: return "folder";
        case EntryKind::ekLink: return "link";
        case EntryKind::ekKey: return "key";
        case EntryKind::ekValue: return "value";
    }
    return {};
}

// What the install made, described: files with sizes, shortcuts with targets, INI values,
// registry values, the registration.
std::vector<ReportItem> DescribeMade(const stdfs::path& root, const Differences& installed) {
    std::vector<ReportItem> made;
    // Items under this key prefix are reported as "registration" rather than as plain keys or
    // values.
    const std::string registration = Folded(std::string("HKEY_LOCAL_MACHINE\\") + startup::kUninstallKey);
    for (const auto& entry : installed.Made) {
        const bool registered = Folded(entry.Name).rfind(registration, 0) == 0;
        switch (entry.Kind) {
            case EntryKind::ekFile: {
                // A .lnk file is reported by its target alone. The backend maps the Windows name
                // to its host path only for this read.
                if (EndsWithFolded(entry.Name, ".lnk")) {
                    platform::ScopedBackend backend(platform::MakeHostBackend(root));
                    const auto target = ShortcutTarget(ReadHostFile(platform::HostPathOf(entry.Name)));
                    made.push_back({"shortcut", entry.Name, "-> " + target});
                    break;
                }
                made.push_back({"file", entry.Name, std::to_string(entry.Size) + " bytes"});
                if (EndsWithFolded(entry.Name, ".ini")) {
                    platform::ScopedBackend backend(platform::MakeHostBackend(root));
                    for (const auto& [section, lines] : IniValues(ReadHostFile(platform::HostPathOf(entry.Name))))
                        for (const auto& line : lines) made.push_back({"ini", entry.Name, "[" + section + "] " + line});
                }
                break;
            }
            case EntryKind::ekValue:
                made.push_back({registered ? "registration" : "value", entry.Name, "= " + entry.Facts});
                break;
            default: made.push_back({registered ? "registration" : KindName(entry.Kind), entry.Name, ""});
        }
    }
    // Entries that the install altered but did not create are also reported here, each marked as
    // present before.
    for (const auto& entry : installed.Changed)
        made.push_back({KindName(entry.Kind), entry.Name, "changed (it was there before)" +
                                                              (entry.Kind == EntryKind::ekValue ? ": now = " + entry.Facts : "")});
    return made;
}

// Returns 0 when the report is clean, 1 otherwise. A scratch folder that cannot be made also gives
// 1.
int Verify(const Options& options) {
    const std::string scratchBase = (stdfs::temp_directory_path() / "tarnwick-verify-XXXXXX").string();
    std::vector<char> scratchName(scratchBase.begin(), scratchBase.end());
    scratchName.push_back('\0');
    // mkdtemp rewrites the trailing XXXXXX in place, hence the writable copy ending in a null
    // character.
    if (!mkdtemp(scratchName.data())) {
        std::cerr << "verify: cannot make a temporary folder\n";
        return 1;
    }
    const stdfs::path scratch = scratchName.data();
    const stdfs::path root = scratch / "root";
    // Removes the scratch folder, with the virtual Windows and the run outputs, on every return
    // from here; failures are ignored.
    struct Cleanup {
        stdfs::path Folder;
        ~Cleanup() {
            std::error_code ignored;
            stdfs::remove_all(Folder, ignored);
        }
    } cleanup{scratch};

    Report report;
    // The fresh virtual Windows: seeded by the first backend made on it.
    { platform::ScopedBackend seed(platform::MakeHostBackend(root)); }
    const Listing before = ListVirtualWindows(root);

    // Arguments before "--" set up the rerun program's virtual Windows and media; those after it
    // are the setup command line, here silent and logging.
    std::vector<std::string> install = {"--root", root.string(), "--media", options.Media, "--", "/S",
                                        std::string("/LOG=") + kInstallLog};
    if (!options.Dir.empty()) install.push_back("/D=" + options.Dir);
    std::cout << "== install: silent, from " << options.Media << (options.Dir.empty() ? "" : " into " + options.Dir) << "\n";
    report.InstallStatus = RunSelf(install, scratch / "install.out");
    std::cout << "exit status " << report.InstallStatus << "\n";
    const Listing installed = ListVirtualWindows(root);
    const auto madeByInstall = Compare(before, installed);
    report.Made = DescribeMade(root, madeByInstall);
    if (report.InstallStatus != 0) {
        report.Problems.push_back("the silent install ended with exit status " + std::to_string(report.InstallStatus));
        std::cout << ReadHostFile(scratch / "install.out");
    }

    // The registration the install made, and its quiet uninstall command.
    {
        platform::ScopedBackend backend(platform::MakeHostBackend(root));
        const std::string uninstallKey = std::string(startup::kUninstallKey);
        // Only subkeys of the uninstall key that the first listing lacks are read, so earlier
        // registrations are ignored. If several are new, the last readable QuietUninstallString
        // wins; a key without one keeps the earlier value.
        for (const auto& name : platform::Reg().SubKeyNames(platform::RootKey::LocalMachine, uninstallKey)) {
            if (before.count(Folded("HKEY_LOCAL_MACHINE\\" + uninstallKey + name))) continue;
            auto key = platform::Reg().OpenKey(platform::RootKey::LocalMachine, uninstallKey + name, false);
            try {
                if (key) report.UninstallCommand = key->ReadString("QuietUninstallString");
            } catch (const std::exception&) {
            }
        }
        // A missing command counts as a problem only after a successful install, so a failed
        // install is not reported twice.
        if (report.UninstallCommand.empty() && report.InstallStatus == 0)
            report.Problems.push_back("the install registered no QuietUninstallString: nothing can uninstall it silently");
        const auto words = CommandWords(report.UninstallCommand);
        if (!words.empty() && platform::Files().GetAttributes(words[0]) == platform::kInvalidAttributes)
            report.Problems.push_back("the uninstall command names " + words[0] + ", which is not there");
    }

    const auto words = CommandWords(report.UninstallCommand);
    // The command's first word is its program and is not passed, since this program's rerun takes
    // that role. A command of one word runs no uninstall.
    if (words.size() >= 2) {
        // The registered command's words after its program, with the log's switch in front.
        std::vector<std::string> uninstall = {"--root", root.string(), "--cd", "C:\\WINDOWS", "--",
                                              std::string("/LOG=") + kUninstallLog};
        // The rerun's current directory is C:\WINDOWS. The uninstall's log switch comes first,
        // then the registered switches, such as /S.
        uninstall.insert(uninstall.end(), words.begin() + 1, words.end());
        std::cout << "== uninstall: " << platform::HostNameOfWindows(report.UninstallCommand) << "\n";
        report.UninstallStatus = RunSelf(uninstall, scratch / "uninstall.out");
        std::cout << "exit status " << report.UninstallStatus << "\n";
        if (report.UninstallStatus != 0) {
            report.Problems.push_back("the silent uninstall ended with exit status " + std::to_string(report.UninstallStatus));
            std::cout << ReadHostFile(scratch / "uninstall.out");
        }
    }

    // Listed before any backend of this process opens the root again (a backend makes the
    // folders of a fresh Windows that are missing, and would hide their loss).
    const Listing after = ListVirtualWindows(root);
    std::string uninstallLog;
    {
        platform::ScopedBackend backend(platform::MakeHostBackend(root));
        // The log is read after the final listing, so this backend cannot touch what was listed.
        uninstallLog = ReadHostFile(platform::HostPathOf(kUninstallLog));
    }
    const auto kept = KeptLinesOfLog(uninstallLog);
    const auto roundTrip = Compare(before, after);
    // Each entry the round trip added is sorted into exactly one of three groups: the self-removal
    // script, a kept line's reason (Kept, or Left when accidental), or Left with its value data or
    // a fixed reason.
    for (const auto& entry : roundTrip.Made) {
        if (Folded(entry.Name) == Folded(kSelfRemovalScript)) {
            report.Kept.push_back({"file", entry.Name, "the self-removal script: started when setup ended, it stays in "
                                                       "the Windows temporary folder"});
        } else if (const auto line = KeptWhy(entry, kept)) {
            (line->Accidental ? report.Left : report.Kept).push_back({KindName(entry.Kind), entry.Name, line->Why});
        } else {
            report.Left.push_back({KindName(entry.Kind), entry.Name,
                                   entry.Kind == EntryKind::ekValue ? "= " + entry.Facts : "no rule of the uninstall keeps it"});
        }
    }
    // Only values the install itself created under keys that IsSharedRegistryKey names are
    // reported, whether or not they survived. Malformed names are skipped.
    for (const auto& entry : madeByInstall.Made) {
        std::string key, value;
        if (entry.Kind != EntryKind::ekValue || !install::SplitValueLogKey(entry.Name, key, value)) continue;
        const auto rooted = install::SplitRootedKey(key);
        if (!rooted || !install::IsSharedRegistryKey(rooted->Root, install::KeyNames(rooted->Path))) continue;
        const bool stays = after.count(Folded(entry.Name)) != 0;
        report.Shared.push_back({"value", entry.Name, stays ? "still there after the uninstall" : "taken away alone by the uninstall"});
    }
    // Changed collects three cases: what the install removed, what differs after the round trip,
    // and what the round trip removed. An entry can therefore appear twice.
    for (const auto& entry : madeByInstall.Removed)
        report.Changed.push_back({KindName(entry.Kind), entry.Name, "was there before, and the install took it away"});
    for (const auto& entry : roundTrip.Changed)
        report.Changed.push_back({KindName(entry.Kind), entry.Name, "changed"});
    for (const auto& entry : roundTrip.Removed)
        report.Changed.push_back({KindName(entry.Kind), entry.Name, "was there before, and is gone"});

    PrintItems(std::cout, "made by the install", report.Made);
    PrintItems(std::cout, "written into keys every Windows shares", report.Shared);
    PrintItems(std::cout, "kept by the uninstall on purpose", report.Kept);
    PrintItems(std::cout, "left behind by the uninstall", report.Left);
    PrintItems(std::cout, "changed outside the installation", report.Changed);
    for (const auto& problem : report.Problems) std::cout << "problem: " << platform::HostNameOfWindows(problem) << "\n";
    if (report.Clean())
        std::cout << "verdict: clean: the round trip leaves the virtual Windows as it found it"
                  << (report.Kept.empty() ? "" : ", apart from what the uninstall keeps on purpose (listed)") << "\n";
    else
        std::cout << "verdict: NOT clean: " << report.Left.size() << " left behind, " << report.Changed.size()
                  << " changed, " << report.Problems.size() << " problem(s)\n";
    // The JSON file is written whatever the verdict.
    if (!options.Json.empty()) WriteJson(options.Json, options, report);
    return report.Clean() ? 0 : 1;
}

}  // namespace

// Reads the local target path of a shell link. Each read beyond the data yields 0 rather than
// reading past the end. The header must be at least 76 bytes and its own size field must hold 76.
// The flags at offset 20 say whether an item id list, whose 16-bit length does not count its own 2
// bytes, comes before the link info block. Inside that block, the offsets at +16 and +24 are
// relative to its start. The two null-ended strings there are joined. Any missing part gives an
// empty string.
std::string ShortcutTarget(const std::string& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const std::size_t size = bytes.size();
    const auto u16 = [&](std::size_t at) { return at + 2 <= size ? le::U16(data + at) : 0u; };
    const auto u32 = [&](std::size_t at) { return at + 4 <= size ? le::U32(data + at) : 0u; };
    constexpr uint32_t kHasIdList = 0x01, kHasLinkInfo = 0x02, kLocalPath = 0x01;
    if (size < 76 || u32(0) != 76) return {};
    const uint32_t flags = u32(20);
    std::size_t at = 76;
    if (flags & kHasIdList) at += 2 + u16(at);
    if (!(flags & kHasLinkInfo) || at + 28 > size) return {};
    if (!(u32(at + 8) & kLocalPath)) return {};
    const auto text = [&](std::size_t from) {
        std::string s;
        for (std::size_t i = from; i < size && data[i] != 0; ++i) s += static_cast<char>(data[i]);
        return s;
    };
    return text(at + u32(at + 16)) + text(at + u32(at + 24));
}

// --help or -h returns 0 at once, even after other words. A --dir or --json with no word after it
// is an unexpected word. A second media folder is an error too. Both give status 2, as does a
// media folder that does not exist.
int RunVerify(const std::vector<std::string>& words) {
    Options options;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--help" || word == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if ((word == "--dir" || word == "--json") && i + 1 < words.size()) {
            (word == "--dir" ? options.Dir : options.Json) = words[++i];
        } else if (word.rfind("--", 0) == 0 || !options.Media.empty()) {
            std::cerr << "tarnwick-setup verify: unexpected " << word << "\n" << kUsage;
            return 2;
        } else {
            options.Media = word;
        }
    }
    if (options.Media.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    std::error_code error;
    if (!stdfs::is_directory(options.Media, error)) {
        std::cerr << "tarnwick-setup verify: no media folder " << options.Media << "\n";
        return 2;
    }
    // Made absolute before it is passed to the install run and written into the report.
    options.Media = stdfs::absolute(options.Media).string();
    return Verify(options);
}

}  // namespace tarnwick::app
