#include "MediaRead.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <regex>

#include "HostWindows.h"
#include "Terminal.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "platform/Stream.h"
#include "segment/Segment.h"
#include "utilities/ShellUtils.h"

namespace tarnwick::media {

namespace stdfs = std::filesystem;

namespace {

// "1 segment", "2 segments": a count with its noun.
std::string Counted(int64_t count, const std::string& one, const std::string& many = {}) {
    return std::to_string(count) + " " + (count == 1 ? one : many.empty() ? one + "s" : many);
}

enum class Mode { List, Test, Extract };

constexpr const char* kSourceDir = "D:\\";
constexpr const char* kWorkDir = "E:\\";
constexpr const char* kSegTempDir = "C:\\WINDOWS\\TEMP\\SEGTMP";

// A stream that keeps nothing: entries are tested by expanding them into it.
class NullStream : public Stream {
public:
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void*, int32_t count) override { return count; }
    int64_t Seek(int64_t, platform::SeekOrigin) override { return 0; }
};

// A Windows name (code page 1252) as the terminal shows host names.
std::string Shown(const std::string& windowsName) { return platform::HostNameOfWindows(windowsName); }

std::string DosDate(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    const unsigned date = v >> 16, time = v & 0xFFFF;
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", 1980 + (date >> 9), (date >> 5) & 15, date & 31,
                  time >> 11, (time >> 5) & 63);
    return text;
}

std::string AttributeLetters(uint16_t attributes) {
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
    static const std::regex pattern("disk\\.[0-9]{3,}", std::regex::icase);
    MediaFiles found;
    for (const auto& entry : stdfs::directory_iterator(dir)) {
        if (!entry.is_regular_file() || !std::regex_match(entry.path().filename().string(), pattern)) continue;
        ++found.Segments;
        found.Bytes += entry.file_size();
    }
    return found;
}

class MediaReader : public segment::TSegCompEZ {
public:
    MediaReader(Mode mode, ProgressBar& bar) : mode_(mode), bar_(bar) {
        OnSegBefore = [this](segment::TSegMode, const std::string& name, uint16_t) {
            segName_ = name;
            Show(0);
        };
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
    void ExpandTempArchive(const std::string& tempArchive, segment::TSegArc& arc,
                           const segment::TSegArcHeader& header) override {
        if (mode_ == Mode::Extract) {
            segment::TSegCompEZ::ExpandTempArchive(tempArchive, arc, header);
            return;
        }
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
        for (const auto& entry : listed) {
            ++entries_;
            bytes_ += entry.Info.UncompressedSize;
            packed_ += entry.Info.CompressedSize;
            listedTotal += entry.Info.UncompressedSize;
            if (mode_ == Mode::List) {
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
        if (listedTotal < archiveHeader.TotalSize) {
            ++bad_;
            std::cout << "BAD  " << Shown(arc.Template) << ": the archive ends after " << listed.size()
                      << " entries, short of its stated size (damaged entry header?)\n";
        }
    }

private:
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
    const auto replace = [&](const std::string& drive, const stdfs::path& folder) {
        if (folder.empty()) return;
        std::string host = folder.string();
        if (host.back() != '/') host += '/';
        for (const std::string& form : {drive, std::string(1, static_cast<char>(std::tolower(drive[0]))) + ":\\"}) {
            for (size_t at = message.find(form); at != std::string::npos; at = message.find(form, at + host.size()))
                message.replace(at, form.size(), host);
        }
    };
    replace(kSourceDir, media);
    replace(kWorkDir, out);
    return message;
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
    std::unique_ptr<ui::Dialogs> dialogs;
    UnattendedDialogs* unattended = nullptr;
    if (Interactive()) {
        dialogs = std::make_unique<TerminalDialogs>();
    } else {
        auto quiet = std::make_unique<UnattendedDialogs>();
        unattended = quiet.get();
        dialogs = std::move(quiet);
    }
    ui::ScopedDialogs dialogScope(std::move(dialogs));

    if (mode == Mode::Extract) stdfs::create_directories(outDir);
    HostWindows windows(mode == Mode::Extract ? outDir : stdfs::temp_directory_path());
    const std::string sourceDir = windows.MapIn(mediaDir, kSourceDir, false);
    const std::string workDir = windows.MakeFolder(kWorkDir);

    ProgressBar bar(mode == Mode::List ? "reading" : mode == Mode::Test ? "testing" : "extracting");
    MediaReader reader(mode, bar);
    reader.Verbose = verbose;
    reader.SetSegBaseName("disk");
    reader.SetSegDir(sourceDir);
    reader.SetSegTmpDir(kSegTempDir);
    reader.SegPopUp = false;
    reader.MakeDirectories = true;
    reader.CheckSpaceBeforeExpand = false;
    int files = 0;
    if (mode == Mode::Extract) {
        // As the bootstrap window: the setup program and the scripts are copied when segment 1
        // is mounted, and every entry lands below WorkDir at its path without the drive.
        reader.ExceptionOnFileError = true;
        auto showSegment = reader.OnSegBefore;
        reader.OnSegBefore = [&, showSegment](segment::TSegMode m, const std::string& name, uint16_t number) {
            showSegment(m, name, number);
            if (number != 1) return;
            for (const char* script : {"setup.exe", "install.cfg", "finstall.cfg"}) {
                if (!copySetup && std::string(script) == "setup.exe") continue;
                utilities::CopyFileTo(sourceDir + script, workDir);
            }
        };
        reader.OnCheckFile = [&](std::string& path, compress::TCProcessMode) {
            const std::string rest = path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
            path = workDir.substr(0, 2) + (rest.empty() || rest[0] != '\\' ? "\\" : "") + rest;
            ++files;
        };
    }

    int status = 0;
    try {
        reader.SegExpand();
    } catch (const std::exception& e) {
        bar.Clear();
        std::string message = e.what();
        if (unattended && reader.Aborted() && !unattended->LastQuestion().empty())
            message = OneLine(unattended->LastQuestion()) + " (nobody at a terminal to answer)";
        std::cerr << "error: " << HostMessage(message, mediaDir, outDir) << "\n";
        status = 1;
    }
    bar.Clear();

    if (mode == Mode::Extract) {
        windows.MoveOut(workDir, outDir);
        if (status == 0)
            std::cout << "extracted " << Counted(files, "file") << " from " << Counted(found.Segments, "segment")
                      << " into " << outDir.string() << "\n";
    } else if (status == 0) {
        std::cout << (mode == Mode::List ? "\n" : "") << Counted(reader.Entries(), "entry", "entries") << ", "
                  << reader.Bytes() << " bytes, " << reader.Packed() << " packed, in " << Counted(found.Segments, "segment")
                  << " (" << found.Bytes << " bytes)\n";
    }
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
