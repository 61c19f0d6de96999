// media_bench_helper: the two things bench/media/media-bench.sh cannot do with the shell.
//
//   media_bench_helper wrap-lh1 CORPUS_DIR OUT.lzh
//       codes every file below CORPUS_DIR (in name order) with the LZH encoder of the media
//       tool and writes the streams as one LHA archive of -lh1- members (the same bit
//       stream), so that lhasa can test exactly what LZH media carry.
//
//   media_bench_helper time RUNS 'PREPARE' 'COMMAND_A' 'COMMAND_B'
//       runs A and B in turn (A B A B ..., one pair first as a warm-up), each through
//       /bin/sh -c in a process of its own, PREPARE (not timed; may be empty) before every
//       run. Prints one line: the medians of A's and B's processor time (user + system,
//       seconds), the median of the pair-by-pair ratio A/B, and the largest peak resident
//       set size of A and of B (kilobytes). A run that fails ends the helper with status 1.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compress/Methods.h"
#include "platform/Stream.h"
#include "support/LzhContainer.h"

using namespace tarnwick;
namespace stdfs = std::filesystem;

namespace {

int WrapLh1(const stdfs::path& corpus, const stdfs::path& out) {
    std::vector<stdfs::path> files;
    for (const auto& entry : stdfs::recursive_directory_iterator(corpus))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::ofstream archive(out, std::ios::binary | std::ios::trunc);
    int index = 0;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        MemoryStream source(data);
        MemoryStream coded;
        compress::EncodeSink sink(coded, 0);
        compress::EncodeLZH(source, static_cast<int64_t>(data.size()), sink);
        sink.Flush();
        char name[32];
        std::snprintf(name, sizeof name, "f%05d.bin", index++);
        std::vector<uint8_t> member = test::WrapLzh("-lh1-", name, data, coded.Bytes());
        member.pop_back();  // the end marker comes once, after the last member
        archive.write(reinterpret_cast<const char*>(member.data()), static_cast<std::streamsize>(member.size()));
    }
    archive.put('\0');
    return archive ? 0 : 1;
}

struct Run {
    double cpu = 0;
    long rssKb = 0;
};

Run Shell(const std::string& command, bool timed) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "media_bench_helper: failed (%s): %s\n", timed ? "timed" : "prepare", command.c_str());
        std::exit(1);
    }
    Run run;
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.rssKb = usage.ru_maxrss;
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Time(int runs, const std::string& prepare, const std::string& a, const std::string& b) {
    std::vector<double> cpuA, cpuB, ratio;
    long rssA = 0, rssB = 0;
    for (int i = 0; i <= runs; ++i) {
        if (!prepare.empty()) Shell(prepare, false);
        const Run ra = Shell(a, true);
        if (!prepare.empty()) Shell(prepare, false);
        const Run rb = Shell(b, true);
        if (i == 0) continue;  // the warm-up pair: caches filled, pages mapped
        cpuA.push_back(ra.cpu);
        cpuB.push_back(rb.cpu);
        ratio.push_back(ra.cpu / std::max(rb.cpu, 1e-4));
        rssA = std::max(rssA, ra.rssKb);
        rssB = std::max(rssB, rb.rssKb);
    }
    if (!prepare.empty()) Shell(prepare, false);
    std::printf("%.4f %.4f %.3f %ld %ld\n", Median(cpuA), Median(cpuB), Median(ratio), rssA, rssB);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "wrap-lh1" && argc == 4) return WrapLh1(argv[2], argv[3]);
    if (command == "time" && argc == 6) return Time(std::max(1, std::atoi(argv[2])), argv[3], argv[4], argv[5]);
    std::fprintf(stderr,
                 "usage: media_bench_helper wrap-lh1 CORPUS_DIR OUT.lzh\n"
                 "       media_bench_helper time RUNS 'PREPARE' 'COMMAND_A' 'COMMAND_B'\n");
    return 2;
}
