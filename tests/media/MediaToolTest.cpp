// tarnwick-media end to end: build the sample application's media, list, test and
// extract them, and see that damage and missing segments are reported.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace stdfs = std::filesystem;

struct Result {
    int Status = -1;
    std::string Output;  // standard output and standard error together
};

// Runs the tool with arguments (already quoted), stdin from /dev/null: nobody at a terminal.
Result Tool(const std::string& arguments) {
    const std::string command = std::string("'") + TARNWICK_MEDIA_TOOL + "' " + arguments + " </dev/null 2>&1";
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Output.append(buffer, n);
    const int status = pclose(pipe);
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Quote(const stdfs::path& path) { return "'" + path.string() + "'"; }

std::string ReadAll(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MediaToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        dir = stdfs::temp_directory_path() / ("tarnwick-media-test-" + std::to_string(seed()));
        stdfs::create_directories(dir);
        setup = dir / "setup.exe";
        std::ofstream(setup, std::ios::binary) << "MZ stand-in for the setup program";
    }
    void TearDown() override { stdfs::remove_all(dir); }

    Result Build(const std::string& flags, const stdfs::path& out) {
        return Tool("build --setup " + Quote(setup) + " " + flags + " " + Quote(app) + " " + Quote(out));
    }

    const stdfs::path app = TARNWICK_EXAMPLE_APP;
    stdfs::path dir, setup;
};

TEST_F(MediaToolTest, BuildListTestExtractGiveBackTheApplication) {
    const auto media = dir / "media", work = dir / "work";
    auto r = Build("--seg-size 16384", media);
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_TRUE(stdfs::exists(media / "disk.002")) << "the sample should span two segments";
    for (const char* name : {"setup.exe", "install.cfg", "finstall.cfg"}) EXPECT_TRUE(stdfs::exists(media / name));

    r = Tool("list " + Quote(media));
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(r.Output.find("C:\\sample-app\\*.*"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("data\\levels\\level1.dat"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("LH5"), std::string::npos) << r.Output;

    r = Tool("test " + Quote(media));
    EXPECT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(r.Output.find("all entries good"), std::string::npos) << r.Output;

    r = Tool("extract " + Quote(media) + " " + Quote(work));
    ASSERT_EQ(r.Status, 0) << r.Output;
    int compared = 0;
    for (const auto& entry : stdfs::recursive_directory_iterator(app)) {
        if (!entry.is_regular_file()) continue;
        const auto rel = entry.path().lexically_relative(app);
        if (rel == "install.cfg" || rel == "finstall.cfg") {
            EXPECT_EQ(ReadAll(work / rel), ReadAll(entry.path())) << rel;
            continue;
        }
        EXPECT_EQ(ReadAll(work / "sample-app" / rel), ReadAll(entry.path())) << rel;
        ++compared;
    }
    EXPECT_GE(compared, 10);
    EXPECT_EQ(ReadAll(work / "setup.exe"), ReadAll(setup));
    // Nothing of the tool's scratch Windows is left in the output.
    for (const auto& entry : stdfs::recursive_directory_iterator(work)) {
        const auto name = entry.path().filename().string();
        EXPECT_EQ(name.find(':'), std::string::npos) << entry.path();
        EXPECT_NE(name.rfind(".tarnwick-media", 0), 0u) << entry.path();
    }
}

TEST_F(MediaToolTest, EveryMethodBuildsMediaThatTestGood) {
    for (const char* method : {"stored", "rle", "lzh", "lh5"}) {
        SCOPED_TRACE(method);
        const auto media = dir / method;
        auto r = Build(std::string("--method ") + method, media);
        ASSERT_EQ(r.Status, 0) << r.Output;
        r = Tool("test " + Quote(media));
        EXPECT_EQ(r.Status, 0) << r.Output;
    }
}

TEST_F(MediaToolTest, CorruptedByteFailsTheTest) {
    const auto media = dir / "media";
    ASSERT_EQ(Build("--method stored", media).Status, 0);
    // Flip a byte well inside the archive data (the last quarter of the only segment:
    // the data of the largest files lies there).
    const auto segment = media / "disk.001";
    std::string bytes = ReadAll(segment);
    ASSERT_GT(bytes.size(), 4000u);
    bytes[bytes.size() - bytes.size() / 4] ^= 0x5A;
    std::ofstream(segment, std::ios::binary | std::ios::trunc) << bytes;

    const auto r = Tool("test " + Quote(media));
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_NE(r.Output.find("BAD  "), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("Bad checksum"), std::string::npos) << r.Output;
}

TEST_F(MediaToolTest, MissingSegmentIsReportedWithoutAsking) {
    const auto media = dir / "media";
    ASSERT_EQ(Build("--seg-size 16384", media).Status, 0);
    stdfs::remove(media / "disk.002");
    const auto work = dir / "work";
    const auto r = Tool("extract " + Quote(media) + " " + Quote(work));
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_NE(r.Output.find("error: Unable to locate \"disk.002\" on this segment!"), std::string::npos) << r.Output;
    // The bootstrap's copies were made before the failure; no scratch folder is left.
    EXPECT_TRUE(stdfs::exists(work / "install.cfg"));
    for (const auto& entry : stdfs::directory_iterator(work))
        EXPECT_NE(entry.path().filename().string().rfind(".tarnwick-media", 0), 0u);
}

TEST_F(MediaToolTest, UsageAndBadArguments) {
    struct Case {
        std::string arguments;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"", 2, "usage: tarnwick-media COMMAND"},
        {"--help", 0, "usage: tarnwick-media COMMAND"},
        {"build --help", 0, "usage: tarnwick-media build"},
        {"list --help", 0, "usage: tarnwick-media list"},
        {"test --help", 0, "usage: tarnwick-media test"},
        {"extract --help", 0, "usage: tarnwick-media extract"},
        {"frobnicate", 2, "error: unknown command frobnicate"},
        {"build --method zip a b", 2, "error: unknown method zip"},
        {"list", 2, "error: list takes MEDIA_DIR"},
        {"list " + Quote(dir), 1, "error: no segment files"},
        {"build " + Quote(dir / "nowhere") + " " + Quote(dir / "out"), 1, "error: no application folder"},
        {"build --seg-size 100 " + Quote(app) + " " + Quote(dir / "out"), 2, "error: --seg-size must be at least 16384"},
        {"build --seg-size 16383 " + Quote(app) + " " + Quote(dir / "out"), 2, "error: --seg-size must be at least 16384"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto r = Tool(c.arguments);
        EXPECT_EQ(r.Status, c.status) << r.Output;
        EXPECT_NE(r.Output.find(c.says), std::string::npos) << r.Output;
    }
}

TEST_F(MediaToolTest, BuildRefusesScriptsThatNamePathsNotPacked) {
    const auto appCopy = dir / "app";
    stdfs::copy(app, appCopy, stdfs::copy_options::recursive);
    stdfs::remove(appCopy / "logo.bmp");
    const auto r = Tool("build --author-dir 'C:\\sample-app\\' " + Quote(appCopy) + " " + Quote(dir / "out"));
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_NE(r.Output.find("C:\\sample-app\\logo.bmp"), std::string::npos) << r.Output;
}

// Names outside ASCII travel in the archives as Windows-1252 and come back as the same
// host names; a name the code page cannot hold is refused, naming the file.
TEST_F(MediaToolTest, AccentedNamesSurviveBuildAndExtract) {
    const auto appCopy = dir / "app";
    stdfs::copy(app, appCopy, stdfs::copy_options::recursive);
    stdfs::create_directories(appCopy / "sub" / "Ærø");
    std::ofstream(appCopy / "sub" / "Zoë café.txt", std::ios::binary) << "accented";
    std::ofstream(appCopy / "sub" / "Ærø" / "€uro ß.txt", std::ios::binary) << "euro";
    const auto media = dir / "media", work = dir / "work";
    auto r = Tool("build --setup " + Quote(setup) + " --author-dir 'C:\\sample-app\\' " + Quote(appCopy) + " " +
                  Quote(media));
    ASSERT_EQ(r.Status, 0) << r.Output;
    // Stored as single bytes of code page 1252 (e with diaeresis is 0xEB, the euro sign 0x80).
    const std::string segment = ReadAll(media / "disk.001");
    EXPECT_NE(segment.find("sub\\Zo\xEB caf\xE9.txt"), std::string::npos);
    EXPECT_NE(segment.find("sub\\\xC6r\xF8\\\x80uro \xDF.txt"), std::string::npos);
    r = Tool("list " + Quote(media));
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(r.Output.find("sub\\Zoë café.txt"), std::string::npos) << r.Output;
    r = Tool("extract " + Quote(media) + " " + Quote(work));
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadAll(work / "sample-app" / "sub" / "Zoë café.txt"), "accented");
    EXPECT_EQ(ReadAll(work / "sample-app" / "sub" / "Ærø" / "€uro ß.txt"), "euro");

    std::ofstream(appCopy / "sub" / "日本.txt", std::ios::binary) << "not in the code page";
    r = Tool("build --setup " + Quote(setup) + " " + Quote(appCopy) + " " + Quote(dir / "refused"));
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_NE(r.Output.find("error: "), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("sub/日本.txt"), std::string::npos) << r.Output;
    EXPECT_FALSE(stdfs::exists(dir / "refused" / "disk.001"));
}

// test --verbose names every entry with its result; without it only bad entries are named.
TEST_F(MediaToolTest, VerboseTestListsEveryEntryWithItsResult) {
    const auto media = dir / "media";
    ASSERT_EQ(Build("--method stored", media).Status, 0);
    auto r = Tool("test --verbose " + Quote(media));
    EXPECT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(r.Output.find("good          data\\levels\\level1.dat\n"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("good          README.TXT\n"), std::string::npos) << r.Output;
    r = Tool("test " + Quote(media));
    EXPECT_EQ(r.Output.find("good    "), std::string::npos) << r.Output;

    const auto segment = media / "disk.001";
    std::string bytes = ReadAll(segment);
    bytes[bytes.size() - bytes.size() / 4] ^= 0x5A;
    std::ofstream(segment, std::ios::binary | std::ios::trunc) << bytes;
    r = Tool("test --verbose " + Quote(media));
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_NE(r.Output.find("bad checksum  "), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("good          "), std::string::npos) << r.Output;
}

}  // namespace
