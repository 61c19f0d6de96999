/*
 * Builds install media in stages. It collects the application's files and packs them into one
 * archive inside the scratch Windows. The segment writer then splits that archive into numbered
 * segment files on drive E:. Those files are moved into the output folder, beside copies of the
 * two scripts and of setup.exe. HostInput and DosTimeOf give the archive writer each file's bytes
 * and timestamp. The HostWindows object lives for the whole of BuildMedia, so every Windows path
 * stays valid until the end, and its scratch folder goes on return or throw.
 */
#include "MediaBuild.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "HostWindows.h"
#include "Terminal.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "platform/Stream.h"
#include "segment/SegWriter.h"

namespace tarnwick::media {

namespace stdfs = std::filesystem;

namespace {

std::string Upper(std::string text) {
    // Changes case byte by byte through std::toupper. It serves only for comparisons and sorting
    // that ignore letter case.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A host file as a stream for the archive writer.
class HostInput : public Stream {
public:
    explicit HostInput(const stdfs::path& path) : file_(std::fopen(path.c_str(), "rb")) {
        if (!file_) throw std::runtime_error("cannot read " + path.string());
    }
    ~HostInput() override { std::fclose(file_); }
    int32_t Read(void* buffer, int32_t count) override {
        // A non-positive count reads nothing. A short read at the end of the file returns fewer
        // bytes than asked.
        return count <= 0 ? 0 : static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), file_));
    }
    // The stream is read-only: writes report zero bytes.
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t offset, platform::SeekOrigin origin) override {
        const int whence = origin == platform::SeekOrigin::Begin ? SEEK_SET
                           : origin == platform::SeekOrigin::Current ? SEEK_CUR
                                                                      : SEEK_END;
        // Maps SeekOrigin onto fseek's origin and returns the new position from ftell.
        std::fseek(file_, static_cast<long>(offset), whence);
        return std::ftell(file_);
    }

private:
    std::FILE* file_;
};

int32_t DosTimeOf(const stdfs::path& path) {
    const auto written = stdfs::last_write_time(path);
    // Converts between clocks by adding the gap between their present times. The result can be off
    // by the moment between the two now() calls.
    const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        written - stdfs::file_time_type::clock::now() + std::chrono::system_clock::now());
    const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    // When localtime fails, every field stays zero, and the year then clamps to 1980.
    if (const std::tm* t = std::localtime(&seconds)) local = *t;
    // This is the range that a DOS date's year field covers. A file written before 1980 is stamped
    // 1980, with its month and day unchanged.
    const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
    return compress::DosDateTime(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

std::vector<AppFile> CollectAppFiles(const stdfs::path& appDir, const std::vector<std::string>& skip) {
    std::vector<AppFile> files;
    for (auto it = stdfs::recursive_directory_iterator(appDir); it != stdfs::recursive_directory_iterator(); ++it) {
        const auto relative = it->path().lexically_relative(appDir);
        // Skip names are compared only at the top level and without regard to letter case. For
        // example, "INSTALL.CFG" in skip leaves out install.cfg there but not sub/install.cfg.
        if (it.depth() == 0 && std::any_of(skip.begin(), skip.end(), [&](const std::string& s) {
                return Upper(s) == Upper(relative.string());
            })) {
            // A skipped folder is not entered at all.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        // Only regular files become entries. Folders are never entries of their own, so an empty
        // folder leaves no trace in the archive.
        if (!it->is_regular_file()) continue;
        // Entry names are Windows names: single bytes of code page 1252.
        std::string name;
        // Each part of the path is converted on its own and joined with backslashes: "sub/a.txt"
        // becomes "sub\a.txt".
        for (const auto& part : relative) {
            const auto windowsName = platform::WindowsNameOfHost(part.string());
            if (!windowsName)
                throw std::runtime_error("the name of " + it->path().string() +
                                         " has characters that Windows-1252 cannot hold");
            if (!name.empty()) name += '\\';
            name += *windowsName;
        }
        files.push_back({name, it->path(), it->file_size()});
    }
    std::sort(files.begin(), files.end(), [](const AppFile& a, const AppFile& b) {
        // Empty files sort before all others, and names decide within each group. For example, b
        // (5 bytes), a (0) and C (0) sort as a, C, b.
        if ((a.Size == 0) != (b.Size == 0)) return a.Size == 0;
        return Upper(a.Name) < Upper(b.Name);
    });
    return files;
}

void BuildMedia(const BuildOptions& options) {
    if (!stdfs::is_directory(options.AppDir)) throw std::runtime_error("no application folder " + options.AppDir.string());
    for (const auto& script : {options.InstallCfg, options.FinstallCfg})
        if (!stdfs::is_regular_file(script)) throw std::runtime_error("no script " + script.string());
    const auto app = stdfs::weakly_canonical(options.AppDir);
    const auto out = stdfs::weakly_canonical(options.OutDir);
    // Both paths are resolved first, so different spellings of the same folder still match. The
    // "/" after app keeps a sibling such as app2 from counting as inside app.
    if (out == app || out.string().rfind(app.string() + "/", 0) == 0)
        throw std::runtime_error("the output folder must not lie inside the application folder");

    const std::vector<std::string> skip = {options.InstallCfg.filename().string(), options.FinstallCfg.filename().string()};
    const auto files = CollectAppFiles(options.AppDir, skip);
    if (files.empty()) throw std::runtime_error("the application folder holds no files");
    uintmax_t totalBytes = 0;
    for (const auto& f : files) totalBytes += f.Size;
    // This also guarantees a non-zero divisor for the progress fraction below.
    if (totalBytes == 0) throw std::runtime_error("every file is empty: the archive would expand nothing");
    if (totalBytes > static_cast<uintmax_t>(compress::kMaxSize))
        throw std::runtime_error("the application is larger than one archive can hold (2 GiB)");

    // The output folder must exist before HostWindows places its scratch folder inside it.
    stdfs::create_directories(options.OutDir);
    HostWindows windows(options.OutDir);
    const std::string temp = windows.MakeFolder("C:\\WINDOWS\\TEMP\\MEDIA\\");
    const std::string segDir = windows.MakeFolder("E:\\");

    // The application's one archive, written to a temporary file.
    ProgressBar bar("packing");
    const std::string archivePath = temp + "app.arc";
    {
        FileStream archive(archivePath, FileMode::Create);
        compress::ArchiveWriter writer(archive, compress::MethodID(options.Method), 0);
        uintmax_t done = 0;
        for (const auto& f : files) {
            HostInput input(f.Host);
            compress::ArchiveEntry entry;
            entry.Name = f.Name;
            entry.Method = options.Method;
            entry.Attributes = static_cast<uint16_t>(platform::faArchive);
            entry.FileDate = DosTimeOf(f.Host);
            writer.AddEntry(entry, input, static_cast<int32_t>(f.Size));
            done += f.Size;
            // Progress is measured in bytes, not files, so one large file moves the bar more than
            // many small ones.
            bar.Update(static_cast<double>(done) / static_cast<double>(totalBytes), platform::HostNameOfWindows(f.Name));
        }
        writer.Finish();
    }
    bar.Clear();

    segment::TSegWriter setWriter;
    setWriter.SetSegBaseName("disk");
    setWriter.SetSegDir(segDir);
    setWriter.SetSegTmpDir(temp);
    setWriter.SetSegSize(options.SegSize);
    segment::SegArchiveSource source;
    // The Template is the author's folder with a wildcard, for example "C:\myapp\*.*".
    source.Template = options.AuthorDir + "*.*";
    source.ArchivePath = archivePath;
    // The list of names for the archive repeats the entry names in archive order.
    for (const auto& f : files) source.Files.push_back(f.Name);
    ProgressBar segBar("writing");
    setWriter.OnProgress = [&](int64_t done, int64_t total) {
        // A total of zero shows as finished.
        segBar.Update(total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0);
    };
    const auto segments = setWriter.WriteSet({source});
    segBar.Clear();
    // The packed archive is deleted once the segments hold its contents.
    platform::Files().DeleteFile(archivePath);

    // Segment files of an earlier build that this one does not replace would confuse
    // readers that count them.
    for (const auto& entry : stdfs::directory_iterator(options.OutDir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 5 && Upper(name.substr(0, 5)) == "DISK." &&
            std::all_of(name.begin() + 5, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            stdfs::remove(entry.path());
    }
    windows.MoveOut(segDir, options.OutDir);
    // The scripts are copied under fixed lower-case names, whatever their source names were.
    stdfs::copy_file(options.InstallCfg, options.OutDir / "install.cfg", stdfs::copy_options::overwrite_existing);
    stdfs::copy_file(options.FinstallCfg, options.OutDir / "finstall.cfg", stdfs::copy_options::overwrite_existing);
    std::string setupNote;
    if (options.Setup.empty()) {
        // main() has said that these media have no setup.exe.
    } else if (options.Sign.Enabled()) {
        SignProgram(options.Sign, options.Setup, options.OutDir / "setup.exe");
        setupNote = "setup.exe signed with " + options.Sign.Cert.string();
    } else {
        stdfs::copy_file(options.Setup, options.OutDir / "setup.exe", stdfs::copy_options::overwrite_existing);
        setupNote = "setup.exe not signed (--sign-cert and --sign-key sign it)";
    }

    uintmax_t mediaBytes = 0;
    // Sizes are read from the moved files in OutDir, looked up by the file name part of each
    // segment's path.
    for (const auto& path : segments) mediaBytes += stdfs::file_size(options.OutDir / FileNamePart(path));
    std::cout << "built " << options.OutDir.string() << ": " << files.size() << " files, " << totalBytes << " bytes as "
              << compress::MethodID(options.Method) << " in " << segments.size() << " segment"
              << (segments.size() == 1 ? "" : "s") << " (" << mediaBytes << " bytes), template " << source.Template
              << "\n";
    if (!setupNote.empty()) std::cout << setupNote << "\n";
}

}  // namespace tarnwick::media
