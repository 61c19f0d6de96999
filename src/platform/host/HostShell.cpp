// The shell of the virtual Windows. Shortcut files are real .lnk files. Nothing is ever
// started: ShellExecute and CreateProcess requests are written to <root>/shell.log, one
// tab-separated line each, and answer as Windows would when it finds (or does not find)
// the file they name: a document of a type without a program gives SE_ERR_NOASSOC.
//
//   ShellExecute <tab> result <tab> verb <tab> file <tab> parameters <tab> folder <tab> show
//   CreateProcess <tab> started|failed <tab> show <tab> wait|nowait <tab> command line
#include <vector>

#include "platform/host/HostBackend.h"
#include "platform/host/ShellLinkFile.h"

namespace tarnwick::platform::host {

namespace {

constexpr intptr_t kExecuteDone = 42;            // any value above 32 means success
constexpr intptr_t kExecuteFileNotFound = 2;     // SE_ERR_FNF
constexpr intptr_t kExecuteNoAssociation = 31;   // SE_ERR_NOASSOC

// What a program file ends in; ShellExecute tries them in turn for a name without one.
constexpr const char* kProgramExtensions[] = {"EXE", "COM", "BAT", "CMD", "PIF"};
// The document types a fresh Windows knows a program for (Notepad, WordPad, Paint, the
// help viewer, the browser, the media player, the shell itself).
constexpr const char* kDocumentExtensions[] = {"TXT", "INI", "INF", "LOG", "REG", "HLP", "CHM", "HTM",
                                               "HTML", "RTF", "DOC", "WRI", "BMP", "GIF", "JPG", "JPEG",
                                               "WAV", "MID", "AVI", "LNK", "URL", "SCR"};

bool HasExtension(const std::string& name) {
    const size_t slash = name.find_last_of("\\/");
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

bool IsOneOf(const std::string& extension, const auto& table) {
    for (const char* known : table)
        if (extension == known) return true;
    return false;
}

std::string ExtensionOf(const std::string& name) { return UpperName(name.substr(name.rfind('.') + 1)); }

class HostShell : public Shell {
public:
    HostShell(HostFileSystem& files, stdfs::path log) : files_(files), log_(std::move(log)) {}

    bool SaveShellLink(const std::string& linkPath, const ShellLink& given) override {
        // The target is kept as a full path ("." and ".." resolved, backslashes), as the
        // shell's link object keeps it.
        ShellLink link = given;
        if (!link.Target.empty()) {
            link.Target = files_.GetFullPathName(given.Target);
            if (link.Target.empty()) return false;
        }
        LinkTargetFacts facts;
        const auto found = link.Target.empty() ? std::vector<SearchRec>{} : files_.Find(link.Target, faAnyFile);
        if (found.size() == 1) {
            facts.Attributes = found[0].Attr;
            facts.Size = static_cast<uint32_t>(found[0].Size);
            const int64_t seconds = UnixFromDosTime(found[0].Time);
            if (seconds > 0) facts.WriteTime = (static_cast<uint64_t>(seconds) + 11644473600ull) * 10000000ull;
        }
        const auto bytes = BuildShellLink(link, facts);
        auto file = files_.Open(linkPath, OpenMode::Create);
        if (!file) return false;
        const auto size = static_cast<int32_t>(bytes.size());
        const bool written = file->Write(bytes.data(), size) == size;
        return file->Close() && written;
    }

    // Stable small numbers: 3 for a folder, 2 for a program, 0 for a file without an
    // extension, 10 to 49 by extension for other files; -1 for a path that does not exist.
    int SysIconIndex(const std::string& path) override {
        const uint32_t attributes = files_.GetAttributes(path);
        if (attributes == kInvalidAttributes) return -1;
        if (attributes & faDirectory) return 3;
        if (!HasExtension(path)) return 0;
        const std::string extension = ExtensionOf(path);
        if (IsOneOf(extension, kProgramExtensions)) return 2;
        unsigned hash = 0;
        for (char c : extension) hash = hash * 31 + static_cast<unsigned char>(c);
        return 10 + static_cast<int>(hash % 40);
    }

    intptr_t ShellExecute(const std::string& verb, const std::string& file, const std::string& params,
                          const std::string& directory, int showCommand, ShellOwner owner) override {
        const intptr_t result = ExecuteResult(file, directory);
        AppendLogLine(log_, "ShellExecute\t" + std::to_string(result) + "\t" + verb + "\t" + file + "\t" + params +
                                "\t" + directory + "\t" + std::to_string(showCommand));
        return result;
    }

    bool RunProcess(const std::string& commandLine, uint16_t showWindow, bool wait) override {
        bool started = false;
        for (const auto& program : ProgramsOf(commandLine)) started = started || ProgramExists(program);
        AppendLogLine(log_, std::string("CreateProcess\t") + (started ? "started" : "failed") + "\t" +
                                std::to_string(showWindow) + "\t" + (wait ? "wait" : "nowait") + "\t" + commandLine);
        return started;
    }

private:
    static std::string InFolder(const std::string& folder, const std::string& name) {
        if (name.find(':') != std::string::npos || (!name.empty() && (name[0] == '\\' || name[0] == '/'))) return name;
        return folder.back() == '\\' ? folder + name : folder + "\\" + name;
    }

    // What ShellExecute answers: a program (".exe" and the other program extensions tried
    // for a name without one) or a folder opens; a document opens when its type has a
    // program, else SE_ERR_NOASSOC; a missing file gives SE_ERR_FNF. A relative name is
    // looked for in the given folder first.
    intptr_t ExecuteResult(const std::string& file, const std::string& directory) {
        if (file.empty()) return kExecuteFileNotFound;
        std::vector<std::string> places;
        if (!directory.empty() && !IsAbsolute(file)) places.push_back(InFolder(directory, file));
        places.push_back(file);
        for (const auto& place : places) {
            if (!HasExtension(place))
                for (const char* extension : kProgramExtensions)
                    if (IsFile(place + "." + extension)) return kExecuteDone;
            const uint32_t attributes = files_.GetAttributes(place);
            if (attributes == kInvalidAttributes) continue;
            if (attributes & faDirectory) return kExecuteDone;
            const std::string extension = HasExtension(place) ? ExtensionOf(place) : "";
            const bool known = IsOneOf(extension, kProgramExtensions) || IsOneOf(extension, kDocumentExtensions);
            return known ? kExecuteDone : kExecuteNoAssociation;
        }
        return kExecuteFileNotFound;
    }

    static bool IsAbsolute(const std::string& name) {
        return name.find(':') != std::string::npos || (!name.empty() && (name[0] == '\\' || name[0] == '/'));
    }

    bool IsFile(const std::string& path) {
        const uint32_t attributes = files_.GetAttributes(path);
        return attributes != kInvalidAttributes && !(attributes & faDirectory);
    }

    // The programs a command line may name, in the order CreateProcess tries them: the
    // quoted first part; unquoted, the text before each blank in turn and then the whole
    // line ("C:\Program Files\My App\app.exe --x" tries C:\Program, C:\Program Files\My,
    // C:\Program Files\My App\app.exe and so on).
    static std::vector<std::string> ProgramsOf(const std::string& commandLine) {
        size_t at = 0;
        while (at < commandLine.size() && (commandLine[at] == ' ' || commandLine[at] == '\t')) ++at;
        if (at < commandLine.size() && commandLine[at] == '"') {
            const size_t close = commandLine.find('"', at + 1);
            return {commandLine.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1)};
        }
        std::vector<std::string> programs;
        for (size_t blank = commandLine.find_first_of(" \t", at); blank != std::string::npos;
             blank = commandLine.find_first_of(" \t", blank + 1))
            if (blank > at && commandLine[blank - 1] != ' ' && commandLine[blank - 1] != '\t')
                programs.push_back(commandLine.substr(at, blank - at));
        programs.push_back(commandLine.substr(at));
        return programs;
    }

    // Where CreateProcess looks: the path as given, or for a bare name the current
    // directory and the system folders; ".exe" is added to a name without an extension.
    bool ProgramExists(const std::string& program) {
        if (program.empty()) return false;
        const std::string name = HasExtension(program) ? program : program + ".exe";
        if (name.find_first_of("\\/:") != std::string::npos) return IsFile(name);
        const std::string windows = files_.GetWindowsDirectory();
        for (const std::string& folder : {files_.GetCurrentDirectory(), windows + "\\System32", windows + "\\System", windows})
            if (IsFile(InFolder(folder, name))) return true;
        return false;
    }

    HostFileSystem& files_;
    stdfs::path log_;
};

}  // namespace

std::unique_ptr<Shell> MakeHostShell(HostFileSystem& files, const stdfs::path& log) {
    return std::make_unique<HostShell>(files, log);
}

}  // namespace tarnwick::platform::host
