// lzh_bench [megabytes]: times the LZH encoder and expander on the generated corpus (16 MB
// unless given), reports MB/s and the compression ratio, and times lhasa extracting the same
// stream wrapped as an -lh1- member (printed to /dev/null) in the same run.
//
// Times are processor time (user + system), best of three, so that other work on a shared
// machine does not distort them; lhasa's is measured with /usr/bin/time when it exists
// (else wall time, which includes waiting).
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/Corpus.h"
#include "compress/Methods.h"
#include "platform/Stream.h"
#include "support/LzhContainer.h"

using namespace tarnwick;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

std::vector<uint8_t> Encode(const std::vector<uint8_t>& data) {
    MemoryStream source(data);
    MemoryStream coded;
    coded.Bytes().reserve(data.size());
    compress::EncodeSink sink(coded, 0);
    compress::EncodeLZH(source, static_cast<int64_t>(data.size()), sink);
    sink.Flush();
    return std::move(coded.Bytes());
}

// Expands through a method run into memory (the output buffer preallocated, so the time is
// the method's and the method run's).
std::vector<uint8_t> Expand(const std::vector<uint8_t>& stream, size_t count) {
    MemoryStream source(stream);
    MemoryStream expanded;
    expanded.Bytes().reserve(count);
    compress::TCompThreadSafety run;
    run.BeginRun(expanded, source, false, 0, static_cast<int32_t>(stream.size()), {});
    compress::ExpandLZH(run, static_cast<int32_t>(count));
    run.FinishRun();
    return std::move(expanded.Bytes());
}

// Best of `runs` processor-time measurements of f.
template <typename F>
double Best(int runs, F&& f) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const double start = CpuSeconds();
        f();
        best = std::min(best, CpuSeconds() - start);
    }
    return best;
}

// Processor time of a shell command: user + system from /usr/bin/time, or wall time.
double CommandSeconds(const std::string& command, const std::filesystem::path& scratch) {
    if (std::system("test -x /usr/bin/time") != 0) {
        const auto start = Clock::now();
        std::system(command.c_str());
        return Seconds(start);
    }
    const std::string timeFile = (scratch / "time.txt").string();
    std::system(("/usr/bin/time -f '%U %S' -o '" + timeFile + "' " + command).c_str());
    std::ifstream in(timeFile);
    double user = 0, system = 0;
    in >> user >> system;
    return user + system;
}

double MBps(size_t bytes, double seconds) { return static_cast<double>(bytes) / 1e6 / seconds; }

void ReportPart(const char* label, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> coded;
    const double encode = Best(1, [&] { coded = Encode(data); });
    std::vector<uint8_t> expanded;
    const double expand = Best(3, [&] { expanded = Expand(coded, data.size()); });
    if (expanded != data) {
        std::printf("%s: ROUND TRIP FAILED\n", label);
        std::exit(1);
    }
    std::printf("%-12s %9zu -> %9zu bytes  ratio %5.1f%%  encode %6.1f MB/s  expand %6.1f MB/s\n", label, data.size(),
                coded.size(), 100.0 * static_cast<double>(coded.size()) / static_cast<double>(data.size()),
                MBps(data.size(), encode), MBps(data.size(), expand));
}

}  // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 16;
    const size_t size = megabytes << 20;
    const std::vector<uint8_t> corpus = bench::MakeBenchCorpus(size);
    std::printf("LZH on a %zu MB generated corpus (first half text-like, second half binary-like)\n", megabytes);

    ReportPart("text half", std::vector<uint8_t>(corpus.begin(), corpus.begin() + static_cast<std::ptrdiff_t>(size / 2)));
    ReportPart("binary half", std::vector<uint8_t>(corpus.begin() + static_cast<std::ptrdiff_t>(size / 2), corpus.end()));

    std::vector<uint8_t> coded;
    const double encode = Best(1, [&] { coded = Encode(corpus); });
    std::vector<uint8_t> expanded;
    const double expand = Best(3, [&] { expanded = Expand(coded, corpus.size()); });
    if (expanded != corpus) {
        std::printf("whole corpus: ROUND TRIP FAILED\n");
        return 1;
    }
    std::printf("%-12s %9zu -> %9zu bytes  ratio %5.1f%%  encode %6.1f MB/s  expand %6.1f MB/s\n", "whole", corpus.size(),
                coded.size(), 100.0 * static_cast<double>(coded.size()) / static_cast<double>(corpus.size()),
                MBps(corpus.size(), encode), MBps(corpus.size(), expand));

    if (std::system("command -v lhasa >/dev/null 2>&1") != 0) {
        std::printf("lhasa not installed: no reference timing\n");
        return 0;
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "tarnwick-lzh-bench";
    fs::create_directories(folder);
    const fs::path archive = folder / "corpus.lzh";
    {
        const std::vector<uint8_t> lzh = test::WrapLzh("-lh1-", "corpus.bin", corpus, coded);
        std::ofstream out(archive, std::ios::binary);
        out.write(reinterpret_cast<const char*>(lzh.data()), static_cast<std::streamsize>(lzh.size()));
    }
    const std::string command = "lhasa p '" + archive.string() + "' >/dev/null";
    // lhasa's own check of the CRC: a failure here means it did not get our bytes back.
    if (std::system(("lhasa t '" + archive.string() + "' >/dev/null 2>&1").c_str()) != 0) {
        std::printf("lhasa reports an error on our -lh1- stream\n");
        return 1;
    }
    double lhasa = 1e30;
    for (int i = 0; i < 3; ++i) lhasa = std::min(lhasa, CommandSeconds(command, folder));
    fs::remove_all(folder);
    std::printf("lhasa -lh1- extraction to /dev/null: %6.1f MB/s (processor time, process start included)\n", MBps(corpus.size(), lhasa));
    std::printf("our expander / lhasa: %.2fx\n", lhasa / expand);
    return 0;
}
