// The shell of the virtual Windows. Shortcut files are real .lnk files. Nothing is ever
// started: ShellExecute and CreateProcess requests are written to <root>/shell.log, one
// tab-separated line each, and succeed when the file they name exists, as they would
// when Windows finds it.
//
//   ShellExecute <tab> result <tab> verb <tab> file <tab> parameters <tab> folder <tab> show
//   CreateProcess <tab> started|failed <tab> show <tab> wait|nowait <tab> command line
#include "platform/host/HostBackend.h"
#include "platform/host/ShellLinkFile.h"

namespace tarnwick::platform::host {

namespace {

constexpr intptr_t kExecuteDone = 42;          // any value above 32 means success
constexpr intptr_t kExecuteFileNotFound = 2;   // SE_ERR_FNF

bool HasExtension(const std::string& name) {
    const size_t slash = name.find_last_of("\\/");
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

class HostShell : public Shell {
public:
    HostShell(HostFileSystem& files, stdfs::path log) : files_(files), log_(std::move(log)) {}

    bool SaveShellLink(const std::string& linkPath, const ShellLink& link) override {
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
        const std::string extension = UpperName(path.substr(path.rfind('.') + 1));
        for (const char* program : {"EXE", "COM", "BAT", "CMD", "PIF"})
            if (extension == program) return 2;
        unsigned hash = 0;
        for (char c : extension) hash = hash * 31 + static_cast<unsigned char>(c);
        return 10 + static_cast<int>(hash % 40);
    }

    intptr_t ShellExecute(const std::string& verb, const std::string& file, const std::string& params,
                          const std::string& directory, int showCommand, ShellOwner owner) override {
        const bool found = !file.empty() && (files_.GetAttributes(file) != kInvalidAttributes ||
                                             (!directory.empty() && files_.GetAttributes(InFolder(directory, file)) !=
                                                                        kInvalidAttributes));
        const intptr_t result = found ? kExecuteDone : kExecuteFileNotFound;
        AppendLogLine(log_, "ShellExecute\t" + std::to_string(result) + "\t" + verb + "\t" + file + "\t" + params +
                                "\t" + directory + "\t" + std::to_string(showCommand));
        return result;
    }

    bool RunProcess(const std::string& commandLine, uint16_t showWindow, bool wait) override {
        const bool started = ProgramExists(ProgramOf(commandLine));
        AppendLogLine(log_, std::string("CreateProcess\t") + (started ? "started" : "failed") + "\t" +
                                std::to_string(showWindow) + "\t" + (wait ? "wait" : "nowait") + "\t" + commandLine);
        return started;
    }

private:
    static std::string InFolder(const std::string& folder, const std::string& name) {
        if (name.find(':') != std::string::npos || (!name.empty() && (name[0] == '\\' || name[0] == '/'))) return name;
        return folder.back() == '\\' ? folder + name : folder + "\\" + name;
    }

    // The program of a command line: the quoted first part, or the text up to the first blank.
    static std::string ProgramOf(const std::string& commandLine) {
        size_t at = 0;
        while (at < commandLine.size() && commandLine[at] == ' ') ++at;
        if (at < commandLine.size() && commandLine[at] == '"') {
            const size_t close = commandLine.find('"', at + 1);
            return commandLine.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
        }
        const size_t blank = commandLine.find(' ', at);
        return commandLine.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
    }

    // Where CreateProcess looks: the path as given, or for a bare name the current
    // directory and the system folders; ".exe" is added to a name without an extension.
    bool ProgramExists(const std::string& program) {
        if (program.empty()) return false;
        const std::string name = HasExtension(program) ? program : program + ".exe";
        auto isFile = [&](const std::string& path) {
            const uint32_t attributes = files_.GetAttributes(path);
            return attributes != kInvalidAttributes && !(attributes & faDirectory);
        };
        if (name.find_first_of("\\/:") != std::string::npos) return isFile(name);
        const std::string windows = files_.GetWindowsDirectory();
        for (const std::string& folder : {files_.GetCurrentDirectory(), windows + "\\System32", windows + "\\System", windows})
            if (isFile(InFolder(folder, name))) return true;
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
