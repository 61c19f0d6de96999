// tarnwick-setup end to end on the host: install media built by the media tool appear on
// D: of a virtual Windows and are expanded into a fresh workspace folder by the bootstrap
// rules; start-up decisions are printed; failures leave no workspace folder behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/HostCommand.h"

namespace {

namespace stdfs = std::filesystem;

using Result = tarnwick::test::CommandResult;
using tarnwick::test::Quote;
using tarnwick::test::ReadAll;

// Runs a program with arguments (already quoted).
Result RunProgram(const std::string& program, const std::string& arguments) {
    return tarnwick::test::RunCommand("'" + program + "' " + arguments);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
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

    // Setup with the lines of input on its standard input (answered as on a terminal with --ask).
    Result Answered(const std::string& arguments, const std::string& input) {
        const auto file = dir / "input.txt";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << input;
        return tarnwick::test::RunCommand("{ '" + std::string(TARNWICK_SETUP) + "' --root " + Quote(root) + " --ask " +
                                          arguments + " < " + Quote(file) + "; }");
    }

    // Media of a copy of the example application changed by change (given the copy's folder).
    stdfs::path ChangedMedia(const std::string& name, const std::function<void(const stdfs::path&)>& change) {
        const auto copy = dir / (name + "-app");
        stdfs::copy(app, copy, stdfs::copy_options::recursive);
        change(copy);
        const auto built = RunProgram(TARNWICK_MEDIA_TOOL, "build --setup " + Quote(dir / "setup.exe") +
                                                               " --author-dir 'C:\\sample-app\\' " + Quote(copy) + " " +
                                                               Quote(dir / name));
        EXPECT_EQ(built.Status, 0) << built.Output;
        return dir / name;
    }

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
    const auto mediaBefore = Listing(media);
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

    // The media were read where they lie: nothing was copied or linked into the virtual
    // Windows, and the run added nothing to the media folder.
    EXPECT_FALSE(stdfs::exists(root / "d" / "disk.001"));
    EXPECT_EQ(Listing(media), mediaBefore);
}

TEST_F(SetupFrontEndTest, MissingSegmentWithNobodyToAskFailsAndLeavesNoWorkspace) {
    stdfs::remove(media / "disk.002");

    const auto r = Setup("--media " + Quote(media));
    EXPECT_EQ(r.Status, 2) << r.Output;
    EXPECT_TRUE(Contains(r.Output,
                         "Please Insert Disk #2 into Floppy Drive.\n"
                         "Please Insert Disk #2 into Floppy Drive.\n"
                         "Unable to locate \"disk.002\" on this segment! Correct and then press OK, or Cancel to abort\n"
                         "Error Expanding Files!!\n"))
        << r.Output;
    EXPECT_TRUE(Contains(r.Output, "error: (TSegCompress) Operation aborted by user")) << r.Output;
    EXPECT_TRUE(Workspaces().empty());
}

// Started in another folder (Start > Run D:\setup.exe, or a prompt elsewhere): the current
// folder holds no disk.001, so the media are read beside the program on D:.
TEST_F(SetupFrontEndTest, StartedElsewhereReadsTheMediaBesideTheProgram) {
    const auto r = Setup("--media " + Quote(media) + " --cd 'C:\\' --until licence");
    EXPECT_EQ(r.Status, 0) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "CurrentDir: C:\\\nSourceDir: D:\\\n")) << r.Output;
    EXPECT_FALSE(Contains(r.Output, "Please Insert Disk")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "== Page 1 (Page2): License Agreement\n")) << r.Output;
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
    EXPECT_EQ(r.Status, 2) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "Mode: uninstall\nTitle: TWK2000 - Uninstaller\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "WorkDir: C:\\Installed App\\\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "TextInfo1: No Uninstall Information Found!!\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "  buttons: [Cancel]\n")) << r.Output;
    EXPECT_TRUE(stdfs::exists(root / "c" / "Installed App" / "uninstaller.cfg"));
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
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "== Page 7 (Uninstaller): Uninstaller\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "  buttons: [Start] [Cancel]\n")) << r.Output;
    EXPECT_TRUE(stdfs::exists(root / "c" / "Program Files" / "Tarnwick Sample" / "uninstaller.cfg"));
    // Nor when the question is answered with anything but Start.
    r = Answered("--cd 'C:\\Program Files\\Tarnwick Sample'", "x\n\nCancel\n");
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_EQ(Count(r.Output, "[s]tart / [c]ancel? "), 3u) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "Setup stops: cancelled; nothing is removed.\n")) << r.Output;
    EXPECT_TRUE(stdfs::exists(root / "c" / "Program Files" / "Tarnwick Sample" / "uninstaller.cfg"));
    // Nor where --until names a page of the install wizard.
    r = Setup("--cd 'C:\\Program Files\\Tarnwick Sample' --remove --until summary");
    EXPECT_EQ(r.Status, 2) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "setup never stops there: uninstall mode shows only the uninstaller page")) << r.Output;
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
                             "\r\n[HKEY_CURRENT_USER\\Software\\Sample Software\\Sample]\r\n"})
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
        {"", 1, "Setup stops: nobody accepted the licence (give --accept); setup is cancelled.\n"},
        {"--decline", 1, "== Page 1 (Page2): License Agreement\n"},
        {"--accept", 1, "Setup stops: give --install to install; setup is cancelled here.\n"},
        {"--accept --until summary", 0, "Stopping at page 4 as asked (--until); setup is cancelled.\n"},
        {"--accept --dir 'C:\\Program Files'", 1, "Setup stops: setup stays on this page; it is cancelled.\n"},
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

// Every option is checked before anything runs: a wrong or missing value is a usage error
// (status 2, the reason and the usage), and no virtual Windows is made.
TEST_F(SetupFrontEndTest, OptionErrorsStopBeforeAnythingRuns) {
    const std::string withMedia = "--root " + Quote(root) + " --media " + Quote(media) + " ";
    const struct {
        std::string Arguments;
        std::string Said;
    } cases[] = {
        {withMedia + "--accept --install --until licnce", "--until takes welcome, licence, destination, folders or summary, not \"licnce\""},
        {withMedia + "--finish later", "--finish takes launch, restart or return, not \"later\""},
        {withMedia + "--windows-files maybe", "--windows-files takes yes, no or all, not \"maybe\""},
        {withMedia + "--accept --dir", "--dir needs a value: a Windows folder"},
        {withMedia + "--dir --accept", "--dir needs a value: a Windows folder"},
        {withMedia + "--until", "--until needs a value: welcome, licence, destination, folders or summary"},
        {withMedia + "--root", "--root needs a value: a host folder"},
        {"--root " + Quote(root) + " --media", "--media needs a value: a host folder"},
        {withMedia + "--cd", "--cd needs a value: a Windows folder"},
        {withMedia + "--accept --decline", "--accept and --decline contradict each other"},
        {withMedia + "--acept", "unknown option --acept"},
        {withMedia + "-accept", "unknown option -accept"},
        {"--media " + Quote(media), "no virtual Windows: give --root DIR or set TARNWICK_ROOT"},
    };
    for (const auto& c : cases) {
        const auto r = tarnwick::test::RunCommand("env -u TARNWICK_ROOT '" + std::string(TARNWICK_SETUP) + "' " + c.Arguments);
        EXPECT_EQ(r.Status, 2) << c.Arguments << "\n" << r.Output;
        EXPECT_TRUE(Contains(r.Output, "tarnwick-setup: " + c.Said + "\nusage: tarnwick-setup")) << c.Arguments << "\n" << r.Output;
        EXPECT_FALSE(stdfs::exists(root)) << c.Arguments;
    }
}

// --until names a page that the script shows, or setup says why it cannot stop there
// before the first page, and leaves nothing behind.
TEST_F(SetupFrontEndTest, UntilRefusesPagesTheScriptDoesNotShow) {
    const auto noLicence = ChangedMedia("no-licence", [](const stdfs::path& copy) {
        stdfs::rename(copy / "LICENSE.TXT", copy / "TERMS.TXT");
        std::string plan = ReadAll(copy / "finstall.cfg");
        plan.replace(plan.find("LICENSE.TXT"), 11, "TERMS.TXT");
        std::ofstream(copy / "finstall.cfg", std::ios::binary | std::ios::trunc) << plan;
    });
    const auto noFolders = ChangedMedia("no-folders", [](const stdfs::path& copy) {
        std::string script = ReadAll(copy / "install.cfg");
        const std::string from = "Display Desktop Options=1";
        script.replace(script.find(from), from.size(), "Display Desktop Options=0");
        std::ofstream(copy / "install.cfg", std::ios::binary | std::ios::trunc) << script;
    });
    const struct {
        stdfs::path Media;
        std::string Until;
        std::string Said;
    } cases[] = {
        {noLicence, "licence", "the media have no licence (no LICENSE.TXT among the installed files)"},
        {media, "welcome", "the script does not show the welcome page (its ReStart Option is off)"},
        {noFolders, "folders", "the script does not show the folders page (its Display Desktop Options is off)"},
    };
    for (const auto& c : cases) {
        const auto r = Setup("--media " + Quote(c.Media) + " --accept --install --until " + c.Until);
        EXPECT_EQ(r.Status, 2) << r.Output;
        EXPECT_TRUE(Contains(r.Output, "tarnwick-setup: --until " + c.Until + ": setup never stops there: " + c.Said +
                                           "; setup is cancelled before its first page.\n"))
            << r.Output;
        EXPECT_FALSE(Contains(r.Output, "== Page")) << r.Output;
        EXPECT_FALSE(stdfs::exists(root / "c" / "Program Files" / "Tarnwick Sample"));
        EXPECT_TRUE(Workspaces().empty());
    }
    // Where the page is shown, the run stops there.
    const auto r = Setup("--media " + Quote(noLicence) + " --until destination");
    EXPECT_EQ(r.Status, 0) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "== Page 2 (Page3): Destination Directory\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "Stopping at page 2 as asked (--until)")) << r.Output;
}

// A question takes every button the page shows, by its letter or its word; anything else is
// asked again; every stop says why.
TEST_F(SetupFrontEndTest, QuestionsTakeTheButtonsThePageShows) {
    const struct {
        std::string Name;
        std::string Input;
        int Status;
        std::vector<std::string> Said;  // in this order
        std::size_t AskedAgain;
    } cases[] = {
        {"buttons the licence page does not show are asked again; Decline says so", "x\nb\nNext\n\nd\n", 1,
         {"== Page 1 (Page2)", "[a]ccept / [d]ecline / [c]ancel? ", "\"x\" is not one of the buttons shown here.",
          "Setup stops: the licence was declined; nothing is installed.\n"},
         4},
        {"Enter is Next, Back goes back, the summary waits for a button, Cancel says so",
         "Accept\n\n\nNEXT\n\nback\nc\n", 1,
         {"== Page 2 (Page3)", "Installation directory [C:\\Program Files\\Tarnwick Sample\\] (Enter: keep): ",
          "[n]ext / [b]ack / [c]ancel (Enter: next)? ", "== Page 3 (Page4)", "== Page 4 (ReadyToInstall)",
          "[i]nstall / [b]ack / [c]ancel? ", "An empty answer is not one of the buttons shown here.", "== Page 3 (Page4)",
          "Setup stops: cancelled; nothing is installed.\n"},
         1},
        {"the end of the input cancels", "a\n", 1,
         {"== Page 2 (Page3)", "Setup stops: the input ended before an answer; setup is cancelled.\n"}, 0},
        {"a whole install answered on the terminal", "a\nC:\\Apps\\Sample\nn\n\ni\nt\n", 0,
         {"== Page 4 (ReadyToInstall)", "  | Install To: C:\\Apps\\Sample", "== Page 5 (install)",
          "[l]aunch / [r]estart / re[t]urn / [f]inished (Enter: finished)? ", "Finished: return to Windows\n"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        stdfs::remove_all(root);
        const auto r = Answered("--media " + Quote(media), c.Input);
        EXPECT_EQ(r.Status, c.Status) << r.Output;
        std::size_t at = 0;
        for (const auto& part : c.Said) {
            const auto found = r.Output.find(part, at);
            ASSERT_NE(found, std::string::npos) << "missing in order: " << part << "\n" << r.Output;
            at = found;
        }
        EXPECT_EQ(Count(r.Output, "is not one of the buttons shown here."), c.AskedAgain) << r.Output;
        EXPECT_EQ(stdfs::exists(root / "c" / "Apps" / "Sample" / "sample.exe"), c.Status == 0) << r.Output;
    }
}

// The terminal gets UTF-8: the scripts and the licence are Windows text (code page 1252);
// a licence that is not text is named by its size.
TEST_F(SetupFrontEndTest, LicenceReachesTheTerminalAsUtf8OrAsItsSize) {
    const std::string binary("MZ\x90\0\x03\0\0\0\x04\0", 10);
    const struct {
        std::string Name;
        std::string Licence;
        std::string Shown;
    } cases[] = {
        {"1252", "\xA9 2000 Caf\xE9 \x80 \x93quoted\x94\r\nPage\x0C two\r\n",
         "  | \xC2\xA9 2000 Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D\n  | Page^L two\n"},
        {"binary", binary, "  | (binary file, 10 bytes)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto changed = ChangedMedia(c.Name, [&](const stdfs::path& copy) {
            std::ofstream(copy / "LICENSE.TXT", std::ios::binary | std::ios::trunc) << c.Licence;
            std::string script = ReadAll(copy / "install.cfg");
            const std::string from = "Text Line 2=Sample Software Ltd.";
            script.replace(script.find(from), from.size(), "Text Line 2=M\xFCller Software");
            std::ofstream(copy / "install.cfg", std::ios::binary | std::ios::trunc) << script;
        });
        const auto r = Setup("--media " + Quote(changed) + " --until licence");
        EXPECT_EQ(r.Status, 0) << r.Output;
        EXPECT_TRUE(Contains(r.Output, "TextInfo2: M\xC3\xBCller Software\n")) << r.Output;
        EXPECT_TRUE(Contains(r.Output, "pgdn/pgup to view License information.\n" + c.Shown + "  You must select"))
            << r.Output;
    }
}

// An install run that stops on an error shows its page once, then the error and why setup
// stops.
TEST_F(SetupFrontEndTest, FailedInstallShowsItsPageOnce) {
    // A folder where the script's INI file must be written.
    stdfs::create_directories(root / "c" / "WINDOWS" / "SAMPLE.INI");
    const auto r = Setup("--media " + Quote(media) + " --accept --install");
    EXPECT_EQ(r.Status, 2) << r.Output;
    EXPECT_EQ(Count(r.Output, "== Page 5 (install)"), 1u) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "Setup stops: the installation failed: Unable to write to C:\\WINDOWS\\SAMPLE.INI\n"))
        << r.Output;
    EXPECT_TRUE(Workspaces().empty());
}

// ---- unattended runs: setup.exe's switches after "--" ----

// The string value of a registry entry in the virtual Windows' REGEDIT4 file (escapes
// undone); empty when missing.
std::string RegistryString(const stdfs::path& root, const std::string& keyLine, const std::string& name) {
    const std::string text = ReadAll(root / "registry.reg");
    const auto key = text.find("[" + keyLine + "]\r\n");
    if (key == std::string::npos) return {};
    const auto end = text.find("\r\n[", key + 1);
    const auto value = text.find("\"" + name + "\"=\"", key);
    if (value == std::string::npos || value > end) return {};
    std::string result;
    for (auto at = value + name.size() + 4; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\\') ++at;
        result += text[at];
    }
    return result;
}

// The arguments of a registered command after its quoted program path, each quoted for the
// shell.
std::string ArgumentsOf(const std::string& command) {
    const auto close = command.find('"', 1);
    std::string words, word;
    for (char c : command.substr(close + 1) + " ") {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            words += " '" + word + "'";
            word.clear();
        }
    }
    return words;
}

constexpr const char* kUninstallKeyLine = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The lines of the install log in the virtual Windows without their time stamps.
std::vector<std::string> LogLines(const stdfs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(ReadAll(file));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line.size() > 20 ? line.substr(20) : line);
    }
    return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(SetupFrontEndTest, SilentInstallLeavesWhatTheWizardLeavesAndTheQuietCommandRemovesIt) {
    // The wizard with the script's choices, in a virtual Windows of its own.
    const stdfs::path wizardRoot = dir / "wizard-root";
    auto r = RunProgram(TARNWICK_SETUP, "--root " + Quote(wizardRoot) + " --media " + Quote(media) +
                                            " --accept --install --finish return");
    ASSERT_EQ(r.Status, 0) << r.Output;

    r = Setup("--media " + Quote(media) + " -- /VERYSILENT /SUPPRESSMSGBOXES '/LOG=C:\\setup.log'");
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "Exit status: 0\n")) << r.Output;
    EXPECT_FALSE(Contains(r.Output, "== ")) << "a silent run shows no banner and no page\n" << r.Output;
    EXPECT_TRUE(Workspaces().empty());

    // The same files, shortcuts, INI files and registry as the wizard's run, the log aside.
    // (The launch list's program ran in both; only the silent run hid its window.)
    std::string silent = Listing(root);
    const auto logLine = silent.find("c/setup.log\n");
    ASSERT_NE(logLine, std::string::npos);
    silent.erase(logLine, std::string("c/setup.log\n").size());
    EXPECT_EQ(silent, Listing(wizardRoot));

    // One line per action, for support.
    const auto lines = LogLines(root / "c" / "setup.log");
    const std::string installed = "C:\\Program Files\\Tarnwick Sample\\";
    for (const std::string& line : std::vector<std::string>{
             "start setup (very silent)", "mode install (D:\\)",
          "created " + installed, "copied " + installed + "sample.exe", "copied C:\\WINDOWS\\System\\SAMPLEHK.DLL",
          "shortcut C:\\WINDOWS\\Start Menu\\Programs\\Tarnwick Sample\\Sample Application.lnk (" + installed +
              "sample.exe)",
          "ini C:\\WINDOWS\\SAMPLE.INI ([Settings] Theme=Blue)",
          "registry HKEY_CURRENT_USER\\Software\\Sample Software\\Sample\\Window (Width=640)",
          "registered HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\currentversion\\uninstall\\Tarnwick Sample "
          "Application 1.0 (\"" + installed + "setup.exe\" /S \"Tarnwick Sample Application 1.0\")",
          "result 0 (success)"})
        EXPECT_TRUE(HasLine(lines, line)) << line << "\n" << ReadAll(root / "c" / "setup.log");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("expanded C:\\WINDOWS\\Temp\\twk2000_", 0) == 0 && Contains(line, "\\sample-app\\sample.exe");
    })) << ReadAll(root / "c" / "setup.log");

    // The quiet command of the list of installed software, started elsewhere.
    const std::string title = "Tarnwick Sample Application 1.0";
    const auto quiet = RegistryString(root, kUninstallKeyLine + title, "QuietUninstallString");
    ASSERT_EQ(quiet, "\"" + installed + "setup.exe\" /S \"" + title + "\"");
    r = Setup("--cd 'C:\\' --" + ArgumentsOf(quiet) + " '/LOG=C:\\uninstall.log'");
    EXPECT_EQ(r.Status, 2) << "a switch after the title is part of the title\n" << r.Output;
    r = Setup("--cd 'C:\\' -- '/LOG=C:\\uninstall.log'" + ArgumentsOf(quiet));
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_FALSE(Contains(r.Output, "== ")) << r.Output;
    EXPECT_FALSE(stdfs::exists(root / "c" / "Program Files" / "Tarnwick Sample"));
    EXPECT_EQ(RegistryString(root, kUninstallKeyLine + title, "DisplayName"), "");
    EXPECT_FALSE(stdfs::exists(root / "c" / "WINDOWS" / "Start Menu" / "Programs" / "Tarnwick Sample"));
    // Files below the Windows folder may be shared: a silent uninstall keeps them.
    EXPECT_TRUE(stdfs::exists(root / "c" / "WINDOWS" / "System" / "SAMPLEHK.DLL"));
    const auto uninstallLines = LogLines(root / "c" / "uninstall.log");
    EXPECT_TRUE(HasLine(uninstallLines, "answered File Possible used by Windows. C:\\WINDOWS\\System\\SAMPLEHK.DLL "
                                        "Delete Anyway? (No)"))
        << ReadAll(root / "c" / "uninstall.log");
    EXPECT_TRUE(HasLine(uninstallLines, "result 0 (success)")) << ReadAll(root / "c" / "uninstall.log");
    for (const std::string& line : std::vector<std::string>{
             "kept C:\\WINDOWS\\System\\SAMPLEHK.DLL (may be used by Windows)", "removed " + installed + "*.*",
             "removed C:\\WINDOWS\\Start Menu\\Programs\\Tarnwick Sample\\Sample Application.lnk",
             "removed HKEY_CURRENT_USER\\Software\\Sample Software\\Sample\\Window",
             "removed HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\currentversion\\uninstall\\" + title})
        EXPECT_TRUE(HasLine(uninstallLines, line)) << line << "\n" << ReadAll(root / "c" / "uninstall.log");
    EXPECT_TRUE(Contains(ReadAll(root / "shell.log"), "twk2000.bat")) << "the self-removal script was not started";

    // Nothing left to uninstall: failed.
    r = Setup("--cd 'C:\\' --" + ArgumentsOf(quiet));
    EXPECT_EQ(r.Status, 2) << r.Output;
}

TEST_F(SetupFrontEndTest, SilentRunsThatCannotFinishFail) {
    const stdfs::path installed = root / "c" / "Apps" / "My Sample";
    struct Case {
        std::string Name;
        std::function<void()> Prepare;
        std::string Switches;
        std::string LogLine;  // a line the log must hold ("" when no log can be written)
    };
    const Case cases[] = {
        {"a segment is missing: the disk question has nobody to answer it",
         [&] { stdfs::remove(media / "disk.002"); }, "/S '/LOG=C:\\setup.log'",
         "error a question needs an answer (Unable to locate \"disk.002\" on this segment! Correct and then press OK, "
         "or Cancel to abort)"},
        {"damaged media",
         [&] {
             std::fstream segment(media / "disk.001", std::ios::in | std::ios::out | std::ios::binary);
             segment.seekp(600);
             segment.write(std::string(4000, '\x5a').data(), 4000);
         },
         "/S '/LOG=C:\\setup.log'", "result 2 (failed)"},
        {"the log cannot be written", [] {}, "/S '/LOG=C:\\no such folder\\setup.log'", ""},
        {"a refused installation directory", [] {}, "/S '/LOG=C:\\setup.log' /D=C:\\", "result 2 (failed)"},
    };
    const auto pristine = dir / "pristine-media";
    stdfs::copy(media, pristine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        stdfs::remove_all(media);
        stdfs::copy(pristine, media);
        stdfs::remove_all(root);
        c.Prepare();
        const auto r = Setup("--media " + Quote(media) + " -- " + c.Switches + " '/D=C:\\Apps\\My Sample'");
        EXPECT_EQ(r.Status, 2) << r.Output;
        EXPECT_TRUE(Contains(r.Output, "Exit status: 2\n")) << r.Output;
        EXPECT_FALSE(stdfs::exists(installed / "sample.exe"));
        EXPECT_TRUE(!stdfs::exists(root / "c" / "WINDOWS" / "Temp") || Workspaces().empty());
        if (!c.LogLine.empty()) {
            EXPECT_TRUE(HasLine(LogLines(root / "c" / "setup.log"), c.LogLine)) << ReadAll(root / "c" / "setup.log");
        }
    }
}

TEST_F(SetupFrontEndTest, RestartKeptByNoRestartGives3010) {
    auto r = Setup("--media " + Quote(media) + " --accept --install --finish restart -- /NORESTART");
    // 3010 does not fit a Linux exit status: the front end prints it, the status keeps its
    // low byte.
    EXPECT_EQ(r.Status, 3010 % 256) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "Exit status: 3010\n")) << r.Output;
    EXPECT_FALSE(stdfs::exists(root / "restart.log")) << ReadAll(root / "restart.log");

    stdfs::remove_all(root);
    r = Setup("--media " + Quote(media) + " --accept --install --finish restart");
    EXPECT_EQ(r.Status, 0) << r.Output;
    EXPECT_TRUE(stdfs::exists(root / "restart.log"));
}

// A title that begins with a switch word: the registered commands still find it.
TEST_F(SetupFrontEndTest, TitleBeginningWithASwitchStillUninstalls) {
    const auto app2 = dir / "app2";
    stdfs::copy(app, app2, stdfs::copy_options::recursive);
    {
        std::string script = ReadAll(app2 / "install.cfg");
        const std::string from = "Text Line 1=Tarnwick Sample Application 1.0";
        script.replace(script.find(from), from.size(), "Text Line 1=/S Tools 2.0");
        std::ofstream(app2 / "install.cfg", std::ios::binary | std::ios::trunc) << script;
    }
    const auto media2 = dir / "media2";
    const auto built = RunProgram(TARNWICK_MEDIA_TOOL, "build --setup " + Quote(dir / "setup.exe") +
                                                           " --author-dir 'C:\\sample-app\\' " + Quote(app2) + " " + Quote(media2));
    ASSERT_EQ(built.Status, 0) << built.Output;
    auto r = Setup("--media " + Quote(media2) + " -- /S");
    ASSERT_EQ(r.Status, 0) << r.Output;
    const std::string key = kUninstallKeyLine + std::string("/S Tools 2.0");
    const auto command = RegistryString(root, key, "UninstallString");
    const auto quiet = RegistryString(root, key, "QuietUninstallString");
    ASSERT_FALSE(command.empty());

    // The plain command opens the uninstaller page of that installation (no switch taken).
    r = Setup("--cd 'C:\\' --" + ArgumentsOf(command));
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "TextInfo1: /S Tools 2.0\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "== Page 7 (Uninstaller)")) << r.Output;

    // The quiet command removes it without a page.
    r = Setup("--cd 'C:\\' --" + ArgumentsOf(quiet));
    EXPECT_EQ(r.Status, 0) << r.Output;
    EXPECT_FALSE(Contains(r.Output, "== Page")) << r.Output;
    EXPECT_EQ(RegistryString(root, key, "DisplayName"), "");
    EXPECT_FALSE(stdfs::exists(root / "c" / "Program Files" / "Tarnwick Sample" / "uninstaller.cfg"));
}

}  // namespace
