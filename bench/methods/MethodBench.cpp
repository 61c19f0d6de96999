// method_bench lzh|lh5 [megabytes]: times a method's encoder and expander on the generated
// corpus (16 MB unless given), reports MB/s and the compression ratio per half and for the
// whole, and times lhasa extracting the same stream wrapped as an LHA member (-lh1- carries
// the LZH bit stream, -lh5- the LH5 one; printed to /dev/null) in the same run; the last line
// is the ratio of the two expansion speeds.
//
// Times are processor time (user + system), best of several runs, so that other work on a
// shared machine distorts them less; lhasa's comes from /usr/bin/time when it exists (else
// wall time). lhasa's time includes its process start and CRC check, both small beside
// 16 MB of output.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

struct Method {
    const char* name;        // as the user names it
    const char* title;       // as the report prints it
    const char* lhaMethod;   // the LHA member method carrying the same bit stream
    void (*encode)(Stream&, int64_t, compress::EncodeSink&);
    void (*expand)(compress::TCompThreadSafety&, int32_t);
};

constexpr Method kMethods[] = {
    {"lzh", "LZH", "-lh1-", compress::EncodeLZH, compress::ExpandLZH},
    {"lh5", "LH5", "-lh5-", compress::EncodeLH5, compress::ExpandLH5},
};

const Method* method = nullptr;

std::vector<uint8_t> Encode(const std::vector<uint8_t>& data) {
    MemoryStream source(data);
    MemoryStream coded;
    coded.Bytes().reserve(data.size());
    compress::EncodeSink sink(coded, 0);
    method->encode(source, static_cast<int64_t>(data.size()), sink);
    sink.Flush();
    return std::move(coded.Bytes());
}

// Expands through a method run into memory (output preallocated, so the time is the
// method's and the method run's).
std::vector<uint8_t> Expand(const std::vector<uint8_t>& stream, size_t count) {
    MemoryStream source(stream);
    MemoryStream expanded;
    expanded.Bytes().reserve(count);
    compress::TCompThreadSafety run;
    run.BeginRun(expanded, source, false, 0, static_cast<int32_t>(stream.size()), {});
    method->expand(run, static_cast<int32_t>(count));
    run.FinishRun();
    return std::move(expanded.Bytes());
}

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

double CommandSeconds(const std::string& command, const std::filesystem::path& scratch) {
    if (std::system("test -x /usr/bin/time") != 0) {
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0) return -1;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    const std::string timeFile = (scratch / "time.txt").string();
    if (std::system(("/usr/bin/time -f '%U %S' -o '" + timeFile + "' " + command).c_str()) != 0) return -1;
    std::ifstream in(timeFile);
    double user = 0, system = 0;
    in >> user >> system;
    return user + system;
}

double MBps(size_t bytes, double seconds) { return static_cast<double>(bytes) / 1e6 / seconds; }

struct Figures {
    std::vector<uint8_t> coded;
    double encode = 0, expand = 0;
};

Figures Measure(const char* label, const std::vector<uint8_t>& data) {
    Figures f;
    f.encode = Best(2, [&] { f.coded = Encode(data); });
    std::vector<uint8_t> expanded;
    f.expand = Best(5, [&] { expanded = Expand(f.coded, data.size()); });
    if (expanded != data) {
        std::printf("%s: ROUND TRIP FAILED\n", label);
        std::exit(1);
    }
    std::printf("%-12s %9zu -> %9zu bytes  ratio %5.1f%%  encode %6.1f MB/s  expand %6.1f MB/s\n", label, data.size(),
                f.coded.size(), 100.0 * static_cast<double>(f.coded.size()) / static_cast<double>(data.size()),
                MBps(data.size(), f.encode), MBps(data.size(), f.expand));
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    for (const Method& m : kMethods)
        if (argc > 1 && std::string(argv[1]) == m.name) method = &m;
    if (!method) {
        std::fprintf(stderr, "usage: method_bench lzh|lh5 [megabytes]\n");
        return 2;
    }
    const size_t megabytes = argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : 16;
    const size_t size = megabytes << 20;
    const std::vector<uint8_t> corpus = bench::MakeBenchCorpus(size);
    std::printf("%s on a %zu MB generated corpus (first half text-like, second half binary-like)\n", method->title, megabytes);

    const auto half = static_cast<std::ptrdiff_t>(size / 2);
    Measure("text half", std::vector<uint8_t>(corpus.begin(), corpus.begin() + half));
    Measure("binary half", std::vector<uint8_t>(corpus.begin() + half, corpus.end()));
    const Figures whole = Measure("whole", corpus);

    if (std::system("command -v lhasa >/dev/null 2>&1") != 0) {
        std::printf("lhasa not installed: no reference timing\n");
        return 0;
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / (std::string("tarnwick-") + method->name + "-bench");
    fs::create_directories(folder);
    const fs::path archive = folder / "corpus.lzh";
    {
        const std::vector<uint8_t> lzh = test::WrapLzh(method->lhaMethod, "corpus.bin", corpus, whole.coded);
        std::ofstream out(archive, std::ios::binary);
        out.write(reinterpret_cast<const char*>(lzh.data()), static_cast<std::streamsize>(lzh.size()));
    }
    // lhasa checks the CRC of what it extracts: an error means it did not get our bytes back.
    if (std::system(("lhasa t '" + archive.string() + "' >/dev/null 2>&1").c_str()) != 0) {
        std::printf("lhasa reports an error on our %s stream\n", method->lhaMethod);
        return 1;
    }
    const std::string command = "lhasa p '" + archive.string() + "' >/dev/null";
    double lhasa = 1e30;
    for (int i = 0; i < 5; ++i) lhasa = std::min(lhasa, CommandSeconds(command, folder));
    fs::remove_all(folder);
    std::printf("lhasa %s extraction to /dev/null: %6.1f MB/s (processor time, process start included)\n",
                method->lhaMethod, MBps(corpus.size(), lhasa));
    std::printf("our expander / lhasa: %.2fx\n", lhasa / whole.expand);
    return 0;
}
