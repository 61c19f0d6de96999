// tarnwick-setup end to end on the host: install media built by the media tool appear on
// D: of a virtual Windows and are expanded into a fresh workspace folder by the bootstrap
// rules; start-up decisions are printed; failures leave no workspace folder behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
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

// Runs a program with arguments (already quoted), stdin from /dev/null: nobody at a terminal.
Result RunProgram(const std::string& program, const std::string& arguments) {
    const std::string command = "'" + program + "' " + arguments + " </dev/null 2>&1";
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

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class SetupFrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        dir = stdfs::temp_directory_path() / ("tarnwick-setup-test-" + std::to_string(seed()));
        media = dir / "media";
        root = dir / "root";
        stdfs::create_directories(dir);
        std::ofstream(dir / "setup.exe", std::ios::binary) << "MZ stand-in for the setup program";
        const auto built = RunProgram(TARNWICK_MEDIA_TOOL, "build --setup " + Quote(dir / "setup.exe") + " --seg-size 16384 " +
                                                        Quote(app) + " " + Quote(media));
        ASSERT_EQ(built.Status, 0) << built.Output;
        ASSERT_TRUE(stdfs::exists(media / "disk.002"));
    }
    void TearDown() override { stdfs::remove_all(dir); }

    Result Setup(const std::string& arguments) { return RunProgram(TARNWICK_SETUP, "--root " + Quote(root) + " " + arguments); }

    // The workspace folders below the virtual Windows' Temp folder.
    std::vector<stdfs::path> Workspaces() {
        std::vector<stdfs::path> found;
        for (const auto& entry : stdfs::directory_iterator(root / "c" / "WINDOWS" / "Temp"))
            if (entry.path().filename().string().rfind("twk2000_", 0) == 0) found.push_back(entry.path());
        return found;
    }

    const stdfs::path app = TARNWICK_EXAMPLE_APP;
    stdfs::path dir, media, root;
};

TEST_F(SetupFrontEndTest, ExpandsTheMediaIntoAFreshWorkspace) {
    const auto r = Setup("--media " + Quote(media));
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "Mode: install\nTitle: Tarnwick 2000\nCurrentDir: D:\\\nSourceDir: D:\\\n"))
        << r.Output;
    EXPECT_FALSE(Contains(r.Output, "Please Insert Disk")) << r.Output;

    const auto workspaces = Workspaces();
    ASSERT_EQ(workspaces.size(), 1u);
    const auto& work = workspaces[0];
    EXPECT_EQ(ReadAll(work / "setup.exe"), ReadAll(dir / "setup.exe"));
    EXPECT_EQ(ReadAll(work / "install.cfg"), ReadAll(app / "install.cfg"));
    EXPECT_EQ(ReadAll(work / "finstall.cfg"), ReadAll(app / "finstall.cfg"));
    int compared = 0;
    for (const auto& entry : stdfs::recursive_directory_iterator(app)) {
        const auto rel = entry.path().lexically_relative(app);
        if (!entry.is_regular_file() || rel == "install.cfg" || rel == "finstall.cfg") continue;
        EXPECT_EQ(ReadAll(work / "sample-app" / rel), ReadAll(entry.path())) << rel;
        ++compared;
    }
    EXPECT_GE(compared, 10);

    // The media are on D: as links to the same files, not copies.
    struct stat original {}, onDrive {};
    ASSERT_EQ(stat((media / "disk.001").c_str(), &original), 0);
    ASSERT_EQ(stat((root / "d" / "disk.001").c_str(), &onDrive), 0);
    EXPECT_EQ(original.st_ino, onDrive.st_ino);
}

TEST_F(SetupFrontEndTest, MissingSegmentWithNobodyToAskFailsAndLeavesNoWorkspace) {
    // A first run puts disk.002 on D:; the second media lack it, and D: shows them as they are.
    ASSERT_EQ(Setup("--media " + Quote(media)).Status, 0);
    for (const auto& work : Workspaces()) stdfs::remove_all(work);
    stdfs::remove(media / "disk.002");

    const auto r = Setup("--media " + Quote(media));
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_TRUE(Contains(r.Output,
                         "Please Insert Disk #2 into Floppy Drive.\n"
                         "Please Insert Disk #2 into Floppy Drive.\n"
                         "Unable to locate \"disk.002\" on this segment! Correct and then press OK, or Cancel to abort\n"
                         "Error Expanding Files!!\n"))
        << r.Output;
    EXPECT_TRUE(Contains(r.Output, "error: (TSegCompress) Operation aborted by user")) << r.Output;
    EXPECT_FALSE(stdfs::exists(root / "d" / "disk.002"));
    EXPECT_TRUE(Workspaces().empty());
}

TEST_F(SetupFrontEndTest, FolderArgumentAndUninstallFolder) {
    auto r = Setup("--cd 'C:\\' -- 'D:\\setup files\\'");
    EXPECT_TRUE(Contains(r.Output, "Argument: D:\\setup files\\\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "SourceDir: D:\\setup files\\\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "error: Cannot change to the folder D:\\setup files\\")) << r.Output;

    stdfs::create_directories(root / "c" / "Installed App");
    std::ofstream(root / "c" / "Installed App" / "uninstaller.cfg") << "Title=Sample\r\n";
    r = Setup("--cd 'C:\\Installed App'");
    EXPECT_EQ(r.Status, 0) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "Mode: uninstall\nTitle: TWK2000 - Uninstaller\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "WorkDir: C:\\Installed App\\\n")) << r.Output;
}

}  // namespace
