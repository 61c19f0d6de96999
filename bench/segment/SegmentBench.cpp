// segment_bench [--quick]: expands install media spread over 1.44 MB segments (the set is
// built first with the media writer from the generated benchmark corpus) and compares the
// expansion with simply reading the same segment files (cat to /dev/null) in the same run.
//
//   LH5 media of at least 64 MB   the realistic case: reading, copying and LH5 expansion
//   stored media of 64 MB         the reader's own overhead: every byte only copied
//   stored media of 256 MB        memory must stay flat: peak RSS as for 64 MB
//
// Every expansion and every cat runs in a process of its own, so that its peak resident
// set size is its own; times are processor time (user + system) of that process, best of
// three, so that other work on a shared machine distorts them less. MB/s counts media
// bytes (the segment files) per second of processor time. --quick builds 16 MB and 64 MB
// instead (a smoke run, not the figures to report).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Corpus.h"
#include "compress/Compress.h"
#include "platform/Platform.h"
#include "platform/Stream.h"
#include "segment/SegWriter.h"
#include "segment/Segment.h"

using namespace tarnwick;
namespace stdfs = std::filesystem;

namespace {

constexpr int32_t kFloppy = 1440000;
constexpr const char* kMedia = "C:\\MEDIA";

// Builds media into the virtual Windows at root: archive files of 4 MB of corpus each
// until the archive holds at least mediaBytes, then the set in C:\MEDIA. Returns the size of
// the set; mediaDir is its host folder (the segment writer spells the folder in lower case).
uintmax_t BuildMedia(const stdfs::path& root, compress::TCompressionMethod method, uintmax_t mediaBytes,
                     stdfs::path& mediaDir) {
    platform::ScopedBackend scope(platform::MakeHostBackend(root));
    auto& files = platform::Files();
    files.CreateDirectory("C:\\WORK");
    const std::string archivePath = "C:\\WORK\\app.arc";
    segment::SegArchiveSource source;
    {
        FileStream archive(archivePath, FileMode::Create);
        compress::ArchiveWriter writer(archive, compress::MethodID(method), 0);
        int n = 0;
        const auto chunk = bench::MakeBenchCorpus(4 << 20);
        while (static_cast<uintmax_t>(archive.Size()) < mediaBytes) {
            // Each file differs a little from the others, so that nothing repeats over
            // whole files (the LH5 window is only 8 KiB anyway).
            std::vector<uint8_t> data = chunk;
            for (size_t i = static_cast<size_t>(n) * 4099 % 4096; i < data.size(); i += 4096) data[i] ^= static_cast<uint8_t>(n);
            MemoryStream input(std::move(data));
            compress::ArchiveEntry entry;
            entry.Name = "data\\file" + std::to_string(n++) + ".bin";
            entry.Method = method;
            entry.Attributes = platform::faArchive;
            entry.FileDate = compress::DosDateTime(2000, 1, 1, 12, 0, 0);
            writer.AddEntry(entry, input, static_cast<int32_t>(input.Size()));
            source.Files.push_back(entry.Name);
        }
        writer.Finish();
    }
    source.Template = "C:\\OUT\\*.*";
    source.ArchivePath = archivePath;
    segment::TSegWriter writer;
    writer.SetSegBaseName("disk");
    writer.SetSegDir(kMedia);
    writer.SetSegTmpDir("C:\\WORK");
    writer.SetSegSize(kFloppy);
    writer.WriteSet({source});
    files.DeleteFile(archivePath);
    mediaDir = platform::HostPathOf(kMedia);
    uintmax_t total = 0;
    for (const auto& entry : stdfs::directory_iterator(mediaDir)) total += entry.file_size();
    return total;
}

// The child: expands the media of root into C:\OUT and removes the output again.
int ExpandChild(const stdfs::path& root) {
    {
        platform::ScopedBackend scope(platform::MakeHostBackend(root));
        segment::TSegCompEZ seg;
        seg.SetSegBaseName("disk");
        seg.SetSegDir(kMedia);
        seg.SetSegTmpDir("C:\\WINDOWS\\TEMP");
        seg.SegPopUp = false;
        try {
            seg.SegExpand();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "expansion failed: %s\n", e.what());
            return 1;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The parent reads the peak RSS from here (kilobytes).
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

struct Measured {
    double cpu = 0;   // seconds, user + system of the child
    double wall = 0;  // seconds
    long rssKb = 0;   // the child's peak RSS
};

// Runs argv as a child; its standard output (one number) goes to *printed.
Measured RunChild(const std::vector<std::string>& args, bool readsRss) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) std::exit(1);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Measured m;
    m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    m.rssKb = readsRss ? std::atol(output.c_str()) : usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "child %s failed\n", args[0].c_str());
        std::exit(1);
    }
    return m;
}

Measured Best(const std::vector<std::string>& args, bool readsRss) {
    Measured best;
    for (int i = 0; i < 3; ++i) {
        const Measured m = RunChild(args, readsRss);
        if (i == 0 || m.cpu < best.cpu) best = m;
        best.rssKb = std::max(best.rssKb, m.rssKb);
    }
    return best;
}

struct Row {
    std::string name;
    uintmax_t bytes = 0;
    int segments = 0;
    Measured expand, cat;
};

Row Measure(const std::string& self, const std::string& name, compress::TCompressionMethod method, uintmax_t mb) {
    const stdfs::path root = stdfs::temp_directory_path() / ("segment-bench-" + std::to_string(getpid()) + "-" + name);
    stdfs::remove_all(root);
    stdfs::create_directories(root);
    Row row;
    row.name = name;
    std::fprintf(stderr, "building %s ...\n", name.c_str());
    stdfs::path mediaDir;
    row.bytes = BuildMedia(root, method, mb << 20, mediaDir);
    std::vector<std::string> segments;
    for (const auto& entry : stdfs::directory_iterator(mediaDir)) segments.push_back(entry.path().string());
    std::sort(segments.begin(), segments.end());
    row.segments = static_cast<int>(segments.size());

    std::vector<std::string> cat = {"cat"};
    cat.insert(cat.end(), segments.begin(), segments.end());
    std::vector<std::string> catToNull = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/null"};
    catToNull.insert(catToNull.end(), cat.begin(), cat.end());
    std::fprintf(stderr, "measuring %s ...\n", name.c_str());
    row.cat = Best(catToNull, false);
    row.expand = Best({self, "--expand", root.string()}, true);
    stdfs::remove_all(root);
    return row;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--expand") return ExpandChild(argv[2]);
    const bool quick = argc == 2 && std::string(argv[1]) == "--quick";
    const std::string self = stdfs::canonical("/proc/self/exe").string();

    std::vector<Row> rows;
    rows.push_back(Measure(self, "lh5", compress::coLZH5, quick ? 16 : 64));
    rows.push_back(Measure(self, "stored", compress::coNone, quick ? 16 : 64));
    rows.push_back(Measure(self, "stored-large", compress::coNone, quick ? 64 : 256));

    std::printf("segment set expansion, segments of %d bytes; times are processor time, best of 3\n", kFloppy);
    std::printf("%-13s %9s %5s %11s %11s %9s %12s\n", "media", "MB", "segs", "expand MB/s", "cat MB/s", "ratio",
                "peak RSS MB");
    for (const auto& r : rows) {
        const double mb = static_cast<double>(r.bytes) / (1 << 20);
        const double expand = mb / std::max(r.expand.cpu, 1e-6);
        const double cat = mb / std::max(r.cat.cpu, 1e-6);
        std::printf("%-13s %9.1f %5d %11.1f %11.1f %9.3f %12.1f\n", r.name.c_str(), mb, r.segments, expand, cat,
                    expand / cat, static_cast<double>(r.expand.rssKb) / 1024);
    }
    std::printf("ratio = expansion speed / cat speed over the same segment files (below 1: slower than cat)\n");
    std::printf("wall seconds (expand / cat): ");
    for (const auto& r : rows) std::printf("%s %.2f / %.2f  ", r.name.c_str(), r.expand.wall, r.cat.wall);
    std::printf("\n");
    return 0;
}
