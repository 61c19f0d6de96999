#include "MediaRead.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <regex>

#include "HostWindows.h"
#include "Terminal.h"
#include "bootstrap/MediaExpansion.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "platform/Stream.h"
#include "segment/Segment.h"
#include "startup/Workspace.h"
#include "ui/ConsoleDialogs.h"

namespace tarnwick::media {

namespace stdfs = std::filesystem;

namespace {

// "1 segment", "2 segments": a count with its noun.
std::string Counted(int64_t count, const std::string& one, const std::string& many = {}) {
    // For example, Counted(2, "entry", "entries") gives "2 entries", Counted(1, "file") gives "1
    // file", and Counted(0, "file") gives "0 files".
    return std::to_string(count) + " " + (count == 1 ? one : many.empty() ? one + "s" : many);
}

enum class Mode { List, Test, Extract };

// The scratch Windows of the tool: the media on D:, the workspace folder that `extract`
// expands into (made fresh by the expansion) on E:, the segment reader's temporary folder.
constexpr const char* kSourceDir = "D:\\";
constexpr const char* kWorkDrive = "E:\\";
constexpr const char* kWorkDir = "E:\\workspace\\";
constexpr const char* kSegTempDir = "C:\\WINDOWS\\TEMP\\SEGTMP\\";

// A stream that keeps nothing: entries are tested by expanding them into it.
class NullStream : public Stream {
public:
    int32_t Read(void*, int32_t) override { return 0; }
    // Every write is accepted in full, so the expansion never sees a short write.
    int32_t Write(const void*, int32_t count) override { return count; }
    int64_t Seek(int64_t, platform::SeekOrigin) override { return 0; }
};

// A Windows name (code page 1252) as the terminal shows host names.
std::string Shown(const std::string& windowsName) { return platform::HostNameOfWindows(windowsName); }

std::string DosDate(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    // The high 16 bits hold the date (year since 1980 in 7 bits, month in 4, day in 5). The low 16
    // bits hold the time (hour in 5 bits, minute in 6). The seconds are not shown.
    const unsigned date = v >> 16, time = v & 0xFFFF;
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", 1980 + (date >> 9), (date >> 5) & 15, date & 31,
                  time >> 11, (time >> 5) & 63);
    return text;
}

std::string AttributeLetters(uint16_t attributes) {
    // One position per attribute, with "-" where it is clear. For example, read-only plus archive
    // gives "R---A".
    std::string letters = "-----";
    if (attributes & platform::faReadOnly) letters[0] = 'R';
    if (attributes & platform::faHidden) letters[1] = 'H';
    if (attributes & platform::faSysFile) letters[2] = 'S';
    if (attributes & platform::faDirectory) letters[3] = 'D';
    if (attributes & platform::faArchive) letters[4] = 'A';
    return letters;
}

std::string MethodName(uint8_t method) {
    const std::string id = compress::MethodID(static_cast<compress::TCompressionMethod>(method));
    if (!id.empty()) return id;
    // A method number n that has no ID is shown as "#n".
    std::string number(1, '#');
    number += std::to_string(method);
    return number;
}

// The segment files disk.001, disk.002 ... of a folder: how many and how many bytes.
struct MediaFiles {
    int Segments = 0;
    uintmax_t Bytes = 0;
};

MediaFiles ScanMedia(const stdfs::path& dir) {
    // Matches without regard to letter case and needs at least three digits, so "DISK.001" and
    // "disk.1000" count but "disk.01" does not. Being static, the pattern is compiled only once.
    static const std::regex pattern("disk\\.[0-9]{3,}", std::regex::icase);
    MediaFiles found;
    for (const auto& entry : stdfs::directory_iterator(dir)) {
        if (!entry.is_regular_file() || !std::regex_match(entry.path().filename().string(), pattern)) continue;
        ++found.Segments;
        found.Bytes += entry.file_size();
    }
    return found;
}

// `list` and `test`: the segment reader with every archive looked at instead of expanded.
class MediaReader : public segment::TSegCompEZ {
public:
    MediaReader(Mode mode, ProgressBar& bar) : mode_(mode), bar_(bar) {
        // Each new segment records its name for the bar and restarts the current archive's share
        // at 0 percent.
        OnSegBefore = [this](segment::TSegMode, const std::string& name, uint16_t) {
            segName_ = name;
            Show(0);
        };
        // The archive count is known only here, once the catalogue is read. Until then, Show
        // divides by 1.
        OnSegBeforeExpand = [this](segment::TSegArcList& list) {
            archiveCount_ = list.Count();
            if (mode_ == Mode::List) PrintCatalogue(list);
        };
        OnSegShowProgress = [this](int32_t percent) { Show(percent); };
        OnSegAfterArchive = [this](segment::TSegArcHeader&, const std::string&) { ++archiveIndex_; };
    }

    int Entries() const { return entries_; }
    int BadEntries() const { return bad_; }
    int64_t Bytes() const { return bytes_; }
    int64_t Packed() const { return packed_; }

protected:
    // Runs once per archive with its temporary file. The entry list comes from ListArchiveFile,
    // and the file is then opened again to read the archive header, whose ID is needed to expand
    // entries.
    void ExpandTempArchive(const std::string& tempArchive, segment::TSegArc& arc,
                           const segment::TSegArcHeader& header) override {
        compress::TCompressedFileList listed;
        ListArchiveFile(tempArchive, listed);
        FileStream in(tempArchive, FileMode::OpenRead);
        compress::TCompressHeader archiveHeader;
        std::string id;
        ReadArchiveHeader(in, archiveHeader, id);
        bar_.Clear();
        if (mode_ == Mode::List) {
            std::cout << "\narchive " << header.Sequence << ": " << Shown(arc.Template) << " (" << id << ", " << header.Size
                      << " bytes)\n"
                      << "        Size     Packed Method Date             Attr  Lock Name\n";
        }
        int64_t listedTotal = 0;
        // Totals are counted in both modes. List prints a row and moves on, and only test expands
        // the entry.
        for (const auto& entry : listed) {
            ++entries_;
            bytes_ += entry.Info.UncompressedSize;
            packed_ += entry.Info.CompressedSize;
            listedTotal += entry.Info.UncompressedSize;
            if (mode_ == Mode::List) {
                // The entry is marked when the archive's list file names it, compared with
                // SameFileName.
                const bool selected = std::any_of(arc.Files.begin(), arc.Files.end(),
                                                  [&](const std::string& n) { return SameFileName(n, entry.Name); });
                char row[96];
                std::snprintf(row, sizeof row, "  %10d %10d %-6s %s %s %-4s ", entry.Info.UncompressedSize,
                              entry.Info.CompressedSize, MethodName(entry.Info.Method).c_str(),
                              DosDate(entry.Info.FileDate).c_str(), AttributeLetters(entry.Info.Attributes).c_str(),
                              entry.Info.Locked ? "yes" : "no");
                std::cout << row << Shown(entry.Name) << (selected ? "" : "   (not in the list file)") << "\n";
                continue;
            }
            TestEntry(in, entry, id);
        }
        // Entries that add up to less than the header's total mean the list stopped early. This
        // counts as one bad item per archive, in list mode too, though only test turns the count
        // into a failure.
        if (listedTotal < archiveHeader.TotalSize) {
            ++bad_;
            std::cout << "BAD  " << Shown(arc.Template) << ": the archive ends after " << listed.size()
                      << " entries, short of its stated size (damaged entry header?)\n";
        }
    }

private:
    // Re-reads the entry's own header at its stored offset and expands it into nowhere, so
    // checksum and key are checked without writing anything. Checksum and key errors are matched
    // first, so they get their own result words, and anything else counts as damaged.
    void TestEntry(FileStream& in, const compress::TCompressedFileEntry& entry, const std::string& id) {
        NullStream nowhere;
        try {
            in.SetPosition(entry.Info.EntryOffset);
            compress::TCompressedEntryHeader header;
            std::string name;
            if (!ReadEntryHeader(in, header, name)) throw Exception("entry header cut short");
            ExpandEntry(nowhere, in, header.LockLevel, id, header.Method, header.Checksum, header.UncompressedSize,
                        header.CompressedSize);
            Report("good", entry.Name, "");
        } catch (const compress::EBadChecksum& e) {
            Report("bad checksum", entry.Name, e.what());
        } catch (const compress::EInvalidKey& e) {
            Report("wrong key", entry.Name, e.what());
        } catch (const std::exception& e) {
            Report("damaged", entry.Name, e.what());
        }
    }

    // One entry's result: with Verbose every entry as "<result> <name>", else only a bad
    // one as "BAD  <name>: <message>".
    void Report(const std::string& result, const std::string& name, const std::string& message) {
        const bool good = result == "good";
        if (!good) ++bad_;
        if (!Verbose && good) return;
        bar_.Clear();
        if (Verbose) {
            // The result is padded to 14 columns ("good" plus ten spaces), with at least one
            // space. In verbose mode, a message is shown only for "damaged".
            std::cout << result << std::string(result.size() < 14 ? 14 - result.size() : 1, ' ') << Shown(name)
                      << (good || result != "damaged" ? "" : ": " + message) << "\n";
        } else {
            std::cout << "BAD  " << Shown(name) << ": " << message << "\n";
        }
    }

    void PrintCatalogue(segment::TSegArcList& list) {
        bar_.Clear();
        std::cout << "catalogue: " << list.Count() << " archive" << (list.Count() == 1 ? "" : "s") << "\n";
        for (int i = 0; i < list.Count(); ++i) {
            const auto& arc = list[i];
            std::cout << "  " << arc.Sequence << ": " << Shown(arc.Template) << "  -> " << Shown(arc.ArcPath) << "  attribute "
                      << static_cast<int>(arc.Attribute) << ", " << arc.Files.size() << " name"
                      << (arc.Files.size() == 1 ? "" : "s") << " in its list file\n";
        }
    }

    void Show(int percent) {
        const double count = archiveCount_ > 0 ? archiveCount_ : 1;
        // The archives done plus the current one's share. For example, the second of four archives
        // at 50 percent gives (1 + 0.5) / 4 = 0.375.
        bar_.Update((archiveIndex_ + percent / 100.0) / count, segName_);
    }

    Mode mode_;
    ProgressBar& bar_;
    std::string segName_;
    int archiveCount_ = 0;
    int archiveIndex_ = 0;
    int entries_ = 0;
    int bad_ = 0;
    int64_t bytes_ = 0;
    int64_t packed_ = 0;

public:
    bool Verbose = false;
};

// A message of the system with the drives of the scratch Windows put back as host folders.
std::string HostMessage(std::string message, const stdfs::path& media, const stdfs::path& out) {
    // Both "D:\" and "d:\" are replaced by the host folder with a trailing '/'. For example,
    // "cannot open D:\disk.002" with media /m becomes "cannot open /m/disk.002". The search
    // resumes after the inserted text, so a host path that contains the form is not rewritten
    // again. An empty folder, as list and test pass for out, leaves its drive alone.
    const auto replace = [&](const std::string& drive, const stdfs::path& folder) {
        if (folder.empty()) return;
        std::string host = folder.string();
        if (host.back() != '/') host += '/';
        std::string lower = drive;
        lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
        for (const std::string& form : {drive, lower}) {
            for (size_t at = message.find(form); at != std::string::npos; at = message.find(form, at + host.size()))
                message.replace(at, form.size(), host);
        }
    };
    replace(kSourceDir, media);
    replace(kWorkDir, out);
    return message;
}

// The segment reader's questions: asked on the terminal, or, with nobody there, answered
// with Cancel and kept for the error message.
std::unique_ptr<ui::ConsoleDialogs> MakeDialogs() {
    const bool asking = Interactive();
    return std::make_unique<ui::ConsoleDialogs>(asking ? &std::cerr : nullptr, asking ? &std::cin : nullptr);
}

// What a failure says: the system's message, and for a write that failed (a full disk) the
// file and the system's reason, with the file as a host path. Called while the scratch
// Windows still exists.
std::string FailureText(const std::exception& failure, const stdfs::path& mediaDir, const stdfs::path& outDir) {
    std::string message = failure.what();
    // Only a write error that names a file gets extended. Every other failure keeps the system's
    // text.
    const auto* writeError = dynamic_cast<const EWriteError*>(&failure);
    if (!writeError || writeError->File().empty()) return message;
    std::string file = writeError->File();
    // The prefix is compared with SameFileName. For example, "E:\workspace\sub\a.dat" with outDir
    // /o becomes "/o/sub/a.dat".
    if (SameFileName(file.substr(0, std::string(kWorkDir).size()), kWorkDir)) {
        // A file of the workspace: where it would have landed in OUT_DIR.
        std::string rest = platform::HostNameOfWindows(file.substr(std::string(kWorkDir).size()));
        std::replace(rest.begin(), rest.end(), '\\', '/');
        file = (outDir / rest).string();
    } else {
        file = "the temporary file " + platform::HostPathOf(file).string();
    }
    message += ": cannot write " + file;
    if (!writeError->Reason().empty()) message += ": " + writeError->Reason();
    return message;
}

// The error line of a failed run: a question nobody could answer says what was missing.
void PrintFailure(const std::string& what, bool aborted, const ui::ConsoleDialogs& dialogs, const stdfs::path& mediaDir,
                  const stdfs::path& outDir) {
    std::string message = what;
    // The question replaces the message only when the run was aborted, nobody was at a terminal,
    // and a question was actually asked.
    if (aborted && !Interactive() && !dialogs.LastQuestion().empty())
        message = dialogs.LastQuestion() + " (nobody at a terminal to answer)";
    std::cerr << "error: " << HostMessage(message, mediaDir, outDir) << "\n";
}

// `extract`: the bootstrap window's expansion (bootstrap/MediaExpansion.h), with the media on D:
// and the workspace folder E:\workspace\, whose contents end up in outDir.
int Extract(const stdfs::path& mediaDir, const stdfs::path& outDir, bool copySetup, const MediaFiles& found) {
    auto owned = MakeDialogs();
    // The reference stays valid after the move, because only the unique_ptr changes hands.
    auto& dialogs = *owned;
    ui::ScopedDialogs dialogScope(std::move(owned));

    stdfs::create_directories(outDir);
    HostWindows windows(outDir);
    // The workspace state is reset before its folders are set, so nothing from an earlier run
    // remains.
    startup::ResetWorkspaceState();
    startup::SourceDir = windows.MapDrive(mediaDir, kSourceDir, true);
    windows.MakeFolder(kWorkDrive);
    startup::WorkDir = kWorkDir;
    startup::SegTempDir = kSegTempDir;

    ProgressBar bar("extracting");
    dialogs.BeforeOutput = [&bar] { bar.Clear(); };
    bootstrap::UnzipExpansion unzip;
    auto& reader = unzip.SegCompEZ1;
    unzip.SetupProgramOptional = !copySetup;
    // An entry that cannot be written ends the run here, where setup.exe would pass over it.
    reader.ExceptionOnFileError = true;

    std::string segName;
    int archives = 1, archiveIndex = 0, files = 0;
    // archives starts at 1 so the bar can move before the catalogue is read.
    const auto show = [&](int percent) { bar.Update((archiveIndex + percent / 100.0) / archives, segName); };
    // The reader's own handlers are captured by value and still run: the disk handler after the
    // bar update, and the file handler before the counter. So files counts every file passed to
    // that check.
    auto askForDisk = reader.OnSegBefore;
    reader.OnSegBefore = [&, askForDisk](segment::TSegMode mode, const std::string& name, uint16_t number) {
        segName = name;
        show(0);
        askForDisk(mode, name, number);
    };
    reader.OnSegBeforeExpand = [&](segment::TSegArcList& list) { archives = list.Count() > 0 ? list.Count() : 1; };
    reader.OnSegShowProgress = [&](int32_t percent) { show(percent); };
    reader.OnSegAfterArchive = [&](segment::TSegArcHeader&, const std::string&) { ++archiveIndex; };
    auto redirect = reader.OnCheckFile;
    reader.OnCheckFile = [&, redirect](std::string& path, compress::TCProcessMode mode) {
        redirect(path, mode);
        ++files;
    };

    int status = 0;
    try {
        unzip.ExpandMedia();
    } catch (const std::exception& e) {
        bar.Clear();
        PrintFailure(FailureText(e, mediaDir, outDir), reader.Aborted(), dialogs, mediaDir, outDir);
        status = 1;
    }
    bar.Clear();
    // What was expanded before a failure is kept, as setup.exe keeps it in its workspace.
    if (bootstrap::WorkspaceMadeByThisRun) windows.MoveOut(kWorkDir, outDir);
    if (status == 0)
        std::cout << "extracted " << Counted(files, "file") << " from " << Counted(found.Segments, "segment")
                  << " into " << outDir.string() << "\n";
    return status;
}

int Run(Mode mode, const stdfs::path& mediaDir, const stdfs::path& outDir, bool copySetup, bool verbose = false) {
    if (!stdfs::is_directory(mediaDir)) {
        std::cerr << "error: no media folder " << mediaDir.string() << "\n";
        return 1;
    }
    const MediaFiles found = ScanMedia(mediaDir);
    if (found.Segments == 0) {
        std::cerr << "error: no segment files (disk.001 ...) in " << mediaDir.string() << "\n";
        return 1;
    }
    // Extract sets up its own scratch Windows inside outDir, so it returns before the temporary
    // one below is made.
    if (mode == Mode::Extract) return Extract(mediaDir, outDir, copySetup, found);

    auto owned = MakeDialogs();
    auto& dialogs = *owned;
    ui::ScopedDialogs dialogScope(std::move(owned));
    // List and test write nothing to keep, so their scratch Windows goes in the system's temporary
    // folder.
    HostWindows windows(stdfs::temp_directory_path());
    const std::string sourceDir = windows.MapDrive(mediaDir, kSourceDir, true);

    ProgressBar bar(mode == Mode::List ? "reading" : "testing");
    dialogs.BeforeOutput = [&bar] { bar.Clear(); };
    MediaReader reader(mode, bar);
    reader.Verbose = verbose;
    reader.SetSegBaseName("disk");
    reader.SetSegDir(sourceDir);
    reader.SetSegTmpDir(kSegTempDir);
    reader.SegPopUp = false;
    reader.MakeDirectories = true;
    reader.CheckSpaceBeforeExpand = false;

    int status = 0;
    try {
        reader.SegExpand();
    } catch (const std::exception& e) {
        bar.Clear();
        PrintFailure(FailureText(e, mediaDir, outDir), reader.Aborted(), dialogs, mediaDir, outDir);
        status = 1;
    }
    bar.Clear();

    // The totals are printed only after a run that did not throw.
    if (status == 0) {
        std::cout << (mode == Mode::List ? "\n" : "") << Counted(reader.Entries(), "entry", "entries") << ", "
                  << reader.Bytes() << " bytes, " << reader.Packed() << " packed, in " << Counted(found.Segments, "segment")
                  << " (" << found.Bytes << " bytes)\n";
    }
    // Test fails when any entry or archive was bad, for example with "error: 1 bad entry" or
    // "error: 3 bad entries".
    if (mode == Mode::Test && status == 0) {
        if (reader.BadEntries() > 0) {
            std::cerr << "error: " << reader.BadEntries() << " bad entr" << (reader.BadEntries() == 1 ? "y" : "ies")
                      << "\n";
            status = 1;
        } else {
            std::cout << "all entries good\n";
        }
    }
    return status;
}

}  // namespace

int ListMedia(const stdfs::path& mediaDir) { return Run(Mode::List, mediaDir, {}, false); }
int TestMedia(const stdfs::path& mediaDir, bool verbose) { return Run(Mode::Test, mediaDir, {}, false, verbose); }
int ExtractMedia(const stdfs::path& mediaDir, const stdfs::path& outDir, bool copySetup) {
    return Run(Mode::Extract, mediaDir, outDir, copySetup);
}

}  // namespace tarnwick::media
