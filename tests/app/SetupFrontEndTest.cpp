// tarnwick-setup end to end on the host: install media built by the media tool appear on
// D: of a virtual Windows and are expanded into a fresh workspace folder by the bootstrap
// rules; start-up decisions are printed; failures leave no workspace folder behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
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

TEST_F(SetupFrontEndTest, WalksTheWizardFromExpansionThroughTheInstallRun) {
    const auto r = Setup("--media " + Quote(media) + " --accept --install --finish return");
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "Mode: install\nTitle: Tarnwick 2000\nCurrentDir: D:\\\nSourceDir: D:\\\n"))
        << r.Output;
    EXPECT_FALSE(Contains(r.Output, "Please Insert Disk")) << r.Output;
    // The banner as the script dresses it, then every page in the order the user meets them.
    std::size_t at = 0;
    for (const char* part : {"TextInfo1: Tarnwick Sample Application 1.0\n", "== Page 1 (Page2): License Agreement\n",
                             "  | TARNWICK SAMPLE APPLICATION - LICENCE AGREEMENT\n", "buttons: [Cancel] [Decline] [Accept]\n",
                             "== Page 2 (Page3): Destination Directory\n",
                             "Destination  Directory : C:\\Program Files\\Tarnwick Sample\\\n",
                             "== Page 3 (Page4): Program Folders\n", "  [x] Sample Application / Quick Launch\n",
                             "  [ ] Level Helper / Desktop\n", "== Page 4 (ReadyToInstall): Ready to Install\n",
                             "  | Install To: C:\\Program Files\\Tarnwick Sample\\\n",
                             "  | Tarnwick Sample\\Tools\\Editors: Level Helper\n", "buttons: [Cancel] [<< Back] [Install]\n",
                             "== Page 5 (install): Installing\n", "== Page 6 (Finished): Installation Completed\n",
                             "  (*) Launch Program\n", "Finished: return to Windows\n"}) {
        const auto found = r.Output.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing in order: " << part << "\n" << r.Output;
        at = found;
    }

    // The installed files are the packed ones; the workspace folder is gone.
    const auto installed = root / "c" / "Program Files" / "Tarnwick Sample";
    int compared = 0;
    for (const auto& entry : stdfs::recursive_directory_iterator(app)) {
        const auto rel = entry.path().lexically_relative(app);
        const auto first = rel.begin()->string();
        if (!entry.is_regular_file() || first == "win" || first == "sys" || rel == "install.cfg" || rel == "finstall.cfg")
            continue;
        EXPECT_EQ(ReadAll(installed / rel), ReadAll(entry.path())) << rel;
        ++compared;
    }
    EXPECT_GE(compared, 10);
    EXPECT_EQ(ReadAll(installed / "setup.exe"), ReadAll(dir / "setup.exe"));
    EXPECT_TRUE(stdfs::exists(installed / "uninstaller.cfg"));
    EXPECT_TRUE(Workspaces().empty());

    // The media are on D: as links to the same files, not copies.
    struct stat original {}, onDrive {};
    ASSERT_EQ(stat((media / "disk.001").c_str(), &original), 0);
    ASSERT_EQ(stat((root / "d" / "disk.001").c_str(), &onDrive), 0);
    EXPECT_EQ(original.st_ino, onDrive.st_ino);
}

TEST_F(SetupFrontEndTest, MissingSegmentWithNobodyToAskFailsAndLeavesNoWorkspace) {
    // A first run puts disk.002 on D:; the second media lack it, and D: shows them as they are.
    ASSERT_EQ(Setup("--media " + Quote(media) + " --until licence").Status, 0);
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
    // A log without a title: the page says so, offers only Cancel and removes nothing.
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "Mode: uninstall\nTitle: TWK2000 - Uninstaller\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "WorkDir: C:\\Installed App\\\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "TextInfo1: No Uninstall Information Found!!\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "  buttons: [Cancel]\n")) << r.Output;
    EXPECT_TRUE(stdfs::exists(root / "c" / "Installed App" / "uninstaller.cfg"));
}

// The listing of the whole virtual root: every path, and the registry's text. The host's
// record of started programs (shell.log) is left out.
std::string Listing(const stdfs::path& root) {
    std::vector<std::string> paths;
    for (const auto& entry : stdfs::recursive_directory_iterator(root))
        if (entry.path().filename() != "shell.log") paths.push_back(stdfs::relative(entry.path(), root).string());
    std::sort(paths.begin(), paths.end());
    std::string text;
    for (const auto& path : paths) text += path + "\n";
    return text + ReadAll(root / "registry.reg");
}

TEST_F(SetupFrontEndTest, InstallThenUninstallLeavesTheVirtualWindowsAsItWas) {
    // The virtual Windows before the install: the media on D:, nothing installed.
    ASSERT_EQ(Setup("--media " + Quote(media) + " --until licence").Status, 0);
    const std::string before = Listing(root);
    auto r = Setup("--media " + Quote(media) + " --accept --start-menu-folder --desktop-folder --install --finish return");
    ASSERT_EQ(r.Status, 0) << r.Output;
    ASSERT_TRUE(stdfs::exists(root / "c" / "Program Files" / "Tarnwick Sample" / "uninstaller.cfg"));
    // A file of the user's own outside the installation directory.
    stdfs::create_directories(root / "c" / "My Documents" / "letters");
    std::ofstream(root / "c" / "My Documents" / "letters" / "keep.txt") << "mine";
    ASSERT_NE(Listing(root), before);

    // Without --remove nothing goes.
    r = Setup("--cd 'C:\\Program Files\\Tarnwick Sample'");
    EXPECT_EQ(r.Status, 3) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "== Page 7 (Uninstaller): Uninstaller\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "  buttons: [Start] [Cancel]\n")) << r.Output;
    EXPECT_TRUE(stdfs::exists(root / "c" / "Program Files" / "Tarnwick Sample" / "uninstaller.cfg"));

    r = Setup("--cd 'C:\\Program Files\\Tarnwick Sample' --remove --windows-files all");
    EXPECT_EQ(r.Status, 0) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "TextInfo1: Tarnwick Sample Application 1.0\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "-> All (--windows-files)")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "  Remove Register Information.\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "registration deleted")) << r.Output;
    EXPECT_TRUE(Contains(ReadAll(root / "shell.log"), "twk2000.bat")) << "the self-removal script was not started";

    // What the uninstall leaves on purpose: the user's file, the self-removal script, the
    // parent keys that the registry entries made on the way, and the installation
    // directory when it is still there (the script removes it once the program has gone).
    std::string after = Listing(root);
    auto drop = [&](const std::string& line) {
        const auto at = after.find(line);
        if (at != std::string::npos) after.erase(at, line.size());
    };
    for (const char* line : {"c/My Documents/letters/keep.txt\n", "c/My Documents/letters\n", "c/My Documents\n",
                             "c/WINDOWS/Temp/twk2000.bat\n", "c/Program Files/Tarnwick Sample\n",
                             "\r\n[HKEY_LOCAL_MACHINE\\Software\\Sample Software]\r\n",
                             "\r\n[HKEY_CURRENT_USER\\Software\\Sample Software]\r\n",
                             "\r\n[HKEY_CURRENT_USER\\Software\\Sample Software\\Sample]\r\n",
                             "\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft]\r\n",
                             "\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows]\r\n"})
        drop(line);
    EXPECT_EQ(after, before);
    EXPECT_EQ(ReadAll(root / "c" / "My Documents" / "letters" / "keep.txt"), "mine");
}

TEST_F(SetupFrontEndTest, StopsWhereAnswersEndAndInstallsNothing) {
    struct Case {
        std::string Flags;
        int Status;
        std::string Said;
    };
    const Case cases[] = {
        {"", 3, "Setup stops: nobody accepted the licence (give --accept); setup is cancelled.\n"},
        {"--decline", 3, "== Page 1 (Page2): License Agreement\n"},
        {"--accept", 3, "Setup stops: give --install to install; setup is cancelled here.\n"},
        {"--accept --until summary", 0, "Stopping at page 4 as asked (--until); setup is cancelled.\n"},
        {"--accept --dir 'C:\\Program Files'", 3, "Setup stops: setup stays on this page; it is cancelled.\n"},
    };
    for (const auto& c : cases) {
        const auto r = Setup("--media " + Quote(media) + " " + c.Flags);
        EXPECT_EQ(r.Status, c.Status) << c.Flags << "\n" << r.Output;
        EXPECT_TRUE(Contains(r.Output, c.Said)) << c.Flags << "\n" << r.Output;
        EXPECT_FALSE(Contains(r.Output, "== Page 5")) << c.Flags;
        EXPECT_FALSE(stdfs::exists(root / "c" / "Program Files" / "Tarnwick Sample")) << c.Flags;
        EXPECT_TRUE(Workspaces().empty()) << c.Flags;
    }
}

}  // namespace
