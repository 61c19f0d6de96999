// tarnwick-setup verify end to end: media built by the media tool from the example
// application (and from copies of it with one script changed) go through a silent install
// and a silent uninstall in a temporary virtual Windows, and the verdict names what was made,
// what was kept on purpose and what was left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "support/HostCommand.h"

namespace {

namespace stdfs = std::filesystem;

using tarnwick::test::Quote;
using tarnwick::test::ReadAll;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class VerifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        dir = stdfs::temp_directory_path() / ("tarnwick-verify-test-" + std::to_string(seed()));
        temp = dir / "tmp";
        stdfs::create_directories(temp);
        std::ofstream(dir / "setup.exe", std::ios::binary) << "MZ stand-in for the setup program";
    }
    void TearDown() override { stdfs::remove_all(dir); }

    // A copy of the example application whose script or plan has text appended or replaced.
    stdfs::path AppWith(const std::string& file, const std::string& from, const std::string& to) {
        const auto copy = dir / "app";
        stdfs::copy(app, copy, stdfs::copy_options::recursive);
        std::string text = ReadAll(copy / file);
        if (from.empty())
            text += to;
        else
            text.replace(text.find(from), from.size(), to);
        std::ofstream(copy / file, std::ios::binary | std::ios::trunc) << text;
        return copy;
    }

    stdfs::path Media(const stdfs::path& application, bool withSetup = true) {
        const auto media = dir / "media";
        const auto r = tarnwick::test::RunCommand(std::string("'") + TARNWICK_MEDIA_TOOL + "' build " +
                                                  (withSetup ? "--setup " + Quote(dir / "setup.exe") : std::string()) +
                                                  " --author-dir 'C:\\sample-app\\' " + Quote(application) + " " +
                                                  Quote(media));
        EXPECT_EQ(r.Status, 0) << r.Output;
        return media;
    }

    // verify with its scratch folder below the test's own temporary folder, which must be
    // empty again afterwards.
    tarnwick::test::CommandResult Verify(const stdfs::path& media, const std::string& flags = "") {
        auto r = tarnwick::test::RunCommand("TMPDIR=" + Quote(temp) + " '" + TARNWICK_SETUP + "' verify " + Quote(media) +
                                            " --json " + Quote(dir / "verdict.json") + " " + flags);
        EXPECT_TRUE(stdfs::is_empty(temp)) << "verify left its temporary folder behind";
        return r;
    }

    const stdfs::path app = TARNWICK_EXAMPLE_APP;
    stdfs::path dir, temp;
};

TEST_F(VerifyTest, TheExampleRoundTripIsCleanAndListsWhatWasMadeAndKept) {
    const auto r = Verify(Media(app));
    EXPECT_EQ(r.Status, 0) << r.Output;
    for (const char* line : {
             "  file  C:\\Program Files\\Tarnwick Sample\\sample.exe  3264 bytes\n",
             "  folder  C:\\Program Files\\Tarnwick Sample\\saves\\\n",
             "  shortcut  C:\\WINDOWS\\Start Menu\\Programs\\Tarnwick Sample\\Tools\\Editors\\Level Helper.lnk  -> "
             "C:\\Program Files\\Tarnwick Sample\\tools\\helper.exe\n",
             "  ini  C:\\WINDOWS\\SAMPLEAPP.INI  [Paths] Data=C:\\Program Files\\Tarnwick Sample\\data\n",
             "  value  HKEY_CURRENT_USER\\Software\\Sample Software\\Sample\\Window\\\\Width  = 640\n",
             "  registration  HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnwick Sample "
             "Application 1.0\\\\QuietUninstallString  = \"C:\\Program Files\\Tarnwick Sample\\setup.exe\" /S \"Tarnwick "
             "Sample Application 1.0\"\n",
             // Files below the Windows folder: a silent uninstall answers No, so they stay.
             "kept by the uninstall on purpose (4):\n  file  C:\\WINDOWS\\SAMPLE.INI  may be used by Windows\n",
             "  file  C:\\WINDOWS\\System\\SAMPLEHK.DLL  may be used by Windows\n",
             "verdict: clean: the round trip leaves the virtual Windows as it found it, apart from what the uninstall "
             "keeps on purpose (listed)\n"})
        EXPECT_TRUE(Contains(r.Output, line)) << line << "\n" << r.Output;
    EXPECT_FALSE(Contains(r.Output, "left behind")) << r.Output;

    const auto json = ReadAll(dir / "verdict.json");
    EXPECT_TRUE(Contains(json, "\"clean\": true,")) << json;
    EXPECT_TRUE(Contains(json, "{\"kind\": \"file\", \"item\": \"C:\\\\WINDOWS\\\\System\\\\SAMPLEHK.DLL\", \"detail\": "
                               "\"may be used by Windows\"}"))
        << json;
    EXPECT_TRUE(Contains(json, "\"left\": []")) << json;
}

// A value in the Run key: the uninstall takes the value alone, and the report says so.
TEST_F(VerifyTest, AValueInTheRunKeyIsReportedWithWhatBecameOfIt) {
    const auto media = Media(AppWith("install.cfg", "Count=4\r\n",
                                     "Count=5\r\nINIREG 4=HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion,"
                                     "Run,Sample,C:\\Apps\\Sample\\sample.exe\r\n"));
    const auto r = Verify(media, "--dir 'C:\\Apps\\Sample'");
    EXPECT_EQ(r.Status, 0) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "  file  C:\\Apps\\Sample\\sample.exe  3264 bytes\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "  value  HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\\\Sample  "
                                   "= C:\\Apps\\Sample\\sample.exe\n"))
        << r.Output;
    EXPECT_TRUE(Contains(r.Output, "written into keys every Windows shares (3):\n  value  HKEY_LOCAL_MACHINE\\Software\\"
                                   "Microsoft\\Windows\\CurrentVersion\\Run\\\\Sample  taken away alone by the uninstall\n"))
        << r.Output;
    EXPECT_TRUE(Contains(ReadAll(dir / "verdict.json"),
                         "\"shared\": [\n    {\"kind\": \"value\", \"item\": \"HKEY_LOCAL_MACHINE\\\\Software\\\\Microsoft\\\\"
                         "Windows\\\\CurrentVersion\\\\Run\\\\\\\\Sample\""));
}

// A file put straight into C:\ is no file of the installation's folders: the uninstall
// keeps it as a damaged log entry, and the round trip is not clean.
TEST_F(VerifyTest, AFileTheUninstallLeavesFailsTheVerdictAndIsNamed) {
    const auto r = Verify(Media(AppWith("finstall.cfg", "", "Root,C:\\sample-app\\docs\\manual.txt\r\n")));
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "left behind by the uninstall (1):\n  file  C:\\manual.txt  damaged log entry: "))
        << r.Output;
    EXPECT_TRUE(Contains(r.Output, "verdict: NOT clean: 1 left behind, 0 changed, 0 problem(s)\n")) << r.Output;
    const auto json = ReadAll(dir / "verdict.json");
    EXPECT_TRUE(Contains(json, "\"clean\": false,")) << json;
    EXPECT_TRUE(Contains(json, "\"left\": [\n    {\"kind\": \"file\", \"item\": \"C:\\\\manual.txt\"")) << json;
}

// A script entry that sets a value Windows had before: the uninstall leaves the value (it
// is not the installation's to take), and the verdict names it as changed outside the
// installation.
TEST_F(VerifyTest, AValueThatWasThereBeforeIsLeftAndChangedFailsTheVerdict) {
    const auto media = Media(AppWith("install.cfg", "Count=4\r\n",
                                     "Count=5\r\nINIREG 4=HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows,"
                                     "CurrentVersion,ProgramFilesDir,C:\\Programs\r\n"));
    const auto r = Verify(media);
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "changed outside the installation (1):\n  value  HKEY_LOCAL_MACHINE\\Software\\"
                                   "Microsoft\\Windows\\CurrentVersion\\\\ProgramFilesDir  changed\n"))
        << r.Output;
    EXPECT_TRUE(Contains(r.Output, "verdict: NOT clean: 0 left behind, 1 changed, 0 problem(s)\n")) << r.Output;
}

// Media without setup.exe cannot be expanded (setup copies itself from segment 1): the run
// that fails is named with its status and output, and the verdict fails.
TEST_F(VerifyTest, ARunThatFailsFailsTheVerdict) {
    const auto r = Verify(Media(app, false));
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "problem: the silent install ended with exit status 2\n")) << r.Output;
    EXPECT_TRUE(Contains(r.Output, "Mode: install\n")) << "the install's own output is shown\n" << r.Output;
    EXPECT_TRUE(Contains(ReadAll(dir / "verdict.json"), "\"problems\": [\"the silent install ended with exit status 2\"]"));
}

TEST_F(VerifyTest, UsageErrors) {
    for (const std::string& arguments : {std::string(""), Quote(dir / "nowhere"), Quote(dir) + " --color"}) {
        const auto r = tarnwick::test::RunCommand(std::string("'") + TARNWICK_SETUP + "' verify " + arguments);
        EXPECT_EQ(r.Status, 2) << arguments << "\n" << r.Output;
    }
}

}  // namespace
