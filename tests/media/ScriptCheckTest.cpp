// tarnwick-media check end to end: the example application's scripts, each broken in one
// place, and the finding each gets (file, line, error or warning, message); the example
// itself; --strict; the README's authoring tables against --keys-markdown; and build
// refusing scripts with errors before it writes anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/HostCommand.h"

namespace {

namespace stdfs = std::filesystem;

using tarnwick::test::Quote;
using tarnwick::test::ReadAll;

// The same runner as in MediaToolTest: the tool path is quoted, and the arguments must already be
// quoted by the caller.
tarnwick::test::CommandResult Tool(const std::string& arguments) {
    return tarnwick::test::RunCommand(std::string("'") + TARNWICK_MEDIA_TOOL + "' " + arguments);
}

// The 1-based number of the first line of text that equals line; 0 when none does.
int LineNumberOf(const std::string& text, const std::string& line) {
    // Lines are split at '\n', and a trailing '\r' is dropped, so CRLF and LF lines compare alike.
    // Because the loop runs while at <= size, text ending in '\n' gets one last empty line. For
    // "x\r\ny\r\n" and line "y", the first pass reads "x" and the second returns 2.
    int number = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        ++number;
        auto end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string current = text.substr(at, end - at);
        if (!current.empty() && current.back() == '\r') current.pop_back();
        if (current == line) return number;
        // With no further newline, end is text.size() and at becomes size + 1, which ends the
        // loop. Only the first equal line is ever reported.
        at = end + 1;
    }
    return 0;
}

class ScriptCheckTest : public ::testing::Test {
protected:
    // Unlike MediaToolTest, no setup file is made: check only reads scripts and the application
    // folder.
    void SetUp() override {
        std::random_device seed;
        dir = stdfs::temp_directory_path() / ("tarnwick-check-test-" + std::to_string(seed()));
        stdfs::create_directories(dir);
    }
    void TearDown() override { stdfs::remove_all(dir); }

    // Checks the example application with the two scripts given as text.
    tarnwick::test::CommandResult Check(const std::string& install, const std::string& plan, const std::string& flags = "") {
        // Binary mode with trunc writes the given text exactly, CRLF or BOM included, replacing
        // whatever an earlier call left. The tool reads these copies through --install-cfg and
        // --finstall-cfg while still checking file references against the unchanged example
        // folder.
        std::ofstream(dir / "install.cfg", std::ios::binary | std::ios::trunc) << install;
        std::ofstream(dir / "finstall.cfg", std::ios::binary | std::ios::trunc) << plan;
        return Tool("check " + flags + " --install-cfg " + Quote(dir / "install.cfg") + " --finstall-cfg " +
                    Quote(dir / "finstall.cfg") + " " + Quote(app));
    }

    // Declaration order matters here: `app` must be initialised before installCfg and finstallCfg,
    // which read the example's scripts through it once per test.
    const stdfs::path app = TARNWICK_EXAMPLE_APP;
    const std::string installCfg = ReadAll(app / "install.cfg");
    const std::string finstallCfg = ReadAll(app / "finstall.cfg");
    stdfs::path dir;
};

TEST_F(ScriptCheckTest, EachBrokenScriptGetsItsFindingOnItsLine) {
    struct Case {
        const char* label;
        bool plan;            // the edit is in finstall.cfg
        std::string line;     // a whole line of the example's script ...
        std::string becomes;  // ... and what it becomes (lines separated by "\n"; empty: removed)
        std::string at;       // the line that carries the finding (default: the first of becomes)
        const char* finding;  // "error: ..." or "warning: ..." as printed after FILE:LINE:
        const char* also = "";  // a later part of the same message
    };
    // Each finding is matched as a prefix of the text printed after "FILE:LINE: ", so it may stop
    // before the message ends. `also` adds a fragment from later in the same message.
    const std::vector<Case> cases = {
        {"misspelt key", false, "Under Program Files=1", "Under Program File=1", "",
         "error: unknown key \"Under Program File\" in [Setup Screen]: setup passes over it. Did you mean \"Under "
         "Program Files\"? Without it setup uses 1."},
        {"misspelt key, far from its value", false, "Logo Pos=Upper Right", "Logo Postion=Upper Left", "",
         "error: unknown key \"Logo Postion\" in [Setup Screen]: setup passes over it. Did you mean \"Logo Pos\"?"},
        {"display style", false, "Display Style=Vertical In", "Display Style=Vertical", "",
         "error: \"Display Style\" = \"Vertical\" names no background effect: the banner keeps its design's "
         "Horizontal In.", "Did you mean \"Vertical In\"?"},
        {"logo position", false, "Logo Pos=Upper Right", "Logo Pos=Upper Left", "",
         "error: \"Logo Pos\" = \"Upper Left\" names no logo position"},
        {"colour by name", false, "Text Line 1 Font Color=0x00FFFFFF", "Text Line 1 Font Color=white", "",
         "error: \"Text Line 1 Font Color\" = \"white\" is no colour number: setup uses the design's colour instead."},
        {"yes/no as a word", false, "Center Top=1", "Center Top=yes", "",
         "error: \"Center Top\" = \"yes\" is neither 0 nor 1: setup uses 0 instead. Write 0 (no) or 1 (yes)."},
        {"number as a word", false, "Center Top Start=12", "Center Top Start=twelve", "",
         "error: \"Center Top Start\" = \"twelve\" is no number: setup uses 8 instead."},
        {"font style without its comma", false, "Text Line 1 Font Style=fsBold,fsItalic,",
         "Text Line 1 Font Style=fsBold,fsItalic", "",
         "error: font style \"fsItalic\" is not followed by a comma: setup does not count it. Write \"fsItalic,\"."},
        {"font style misspelt", false, "Text Line 2 Font Style=fsBold,", "Text Line 2 Font Style=fsbold,", "",
         "error: font style \"fsbold\" is not one of fsBold, fsItalic, fsUnderline, fsStrikeOut"},
        {"unknown section", false, "[Launch Applications]", "[Launch Application]", "",
         "error: unknown section [Launch Application]: setup reads nothing in it. Did you mean \"Launch "
         "Applications\"?"},
        {"key twice", false, "ReBoot Option=1", "ReBoot Option=1\nReBoot Option=0", "ReBoot Option=0",
         "warning: \"ReBoot Option\" stands twice; setup reads the one on line"},
        {"launch program not installed", false, "Launch Application=<InstallDir>\\README.TXT",
         "Launch Application=<InstallDir>\\READ.ME", "",
         "error: Launch Application \"<InstallDir>\\READ.ME\" names a file that no line of the plan installs."},
        {"logo not packed", false, "Logo File=C:\\sample-app\\logo.bmp", "Logo File=C:\\sample-app\\logo2.bmp", "",
         "error: Logo File names C:\\sample-app\\logo2.bmp, which is not packed"},
        {"[Desktop] with seven fields", false,
         "Sample Manual,<InstallDir>\\docs\\manual.txt,X,,,C:\\sample-app\\docs\\manual.txt,Tarnwick Sample\\Documentation,manual.txt",
         "Sample Manual,<InstallDir>\\docs\\manual.txt,X,,,C:\\sample-app\\docs\\manual.txt,Tarnwick Sample\\Documentation",
         "", "error: the [Desktop] entry has 7 comma-separated fields; setup reads eight"},
        {"[Desktop] without a path prefix", false,
         "Sample Application,<InstallDir>\\sample.exe,X,X,X,C:\\sample-app\\sample.exe,Tarnwick Sample,sample.exe",
         "Sample Application,<installdir>\\sample.exe,X,X,X,C:\\sample-app\\sample.exe,Tarnwick Sample,sample.exe", "",
         "error: the program of \"Sample Application\" \"<installdir>\\sample.exe\" names a file that no line of the "
         "plan installs."},
        {"launch program as a bare name", false, "Launch Application=<InstallDir>\\README.TXT",
         "Launch Application=README.TXT", "",
         "warning: Launch Application \"README.TXT\" begins with no path prefix (letter case counts): setup takes it "
         "as a name in the installation folder."},
        {"launch list program not packed", false, "C:\\sample-app\\tools\\welcome.bat",
         "C:\\sample-app\\tools\\welcom.bat", "",
         "error: [Launch Applications] names C:\\sample-app\\tools\\welcom.bat, which is not packed"},
        {"list entry with \"=\"", false, "C:\\sample-app\\tools\\welcome.bat",
         "C:\\sample-app\\tools\\welcome.bat=now", "",
         "error: an entry of [Launch Applications] holds \"=\": setup reads only \"C:\\sample-app\\tools\\welcome.bat\"."},
        {"[Desktop] icon not installed", false,
         "Sample Application,<InstallDir>\\sample.exe,X,X,X,C:\\sample-app\\sample.exe,Tarnwick Sample,sample.exe",
         "Sample Application,<InstallDir>\\sample.exe,X,X,X,C:\\sample-app\\sample.exe,Tarnwick Sample,sample.ico", "",
         "error: the icon of \"Sample Application\", \"sample.ico\", names a file that no line of the plan installs"},
        {"[Desktop] program not installed", false,
         "Level Helper,<InstallDir>\\tools\\helper.exe,X,x,,C:\\sample-app\\tools\\helper.exe,Tarnwick Sample\\Tools\\Editors,helper.exe",
         "Level Helper,<InstallDir>\\helper.exe,X,,,C:\\sample-app\\tools\\helper.exe,Tarnwick Sample\\Tools\\Editors,helper.exe",
         "", "error: the program of \"Level Helper\" \"<InstallDir>\\helper.exe\" names a file that no line of the plan installs."},
        {"[Desktop] lower-case flag", false,
         "Sample Manual,<InstallDir>\\docs\\manual.txt,X,,,C:\\sample-app\\docs\\manual.txt,Tarnwick Sample\\Documentation,manual.txt",
         "Sample Manual,<InstallDir>\\docs\\manual.txt,x,,,C:\\sample-app\\docs\\manual.txt,Tarnwick Sample\\Documentation,manual.txt",
         "", "warning: the Start menu field of \"Sample Manual\" is \"x\": only a capital X presets that shortcut."},
        {"INIREG unknown root", false, "INIREG 2=HKEY_LOCAL_MACHINE\\Software,Sample Software\\Sample,Version,1.0",
         "INIREG 2=HKEY_LOCAL_MACHNE\\Software,Sample Software\\Sample,Version,1.0", "",
         "error: unknown registry root \"HKEY_LOCAL_MACHNE\" (and no \".INI\" in the first field): setup skips the "
         "entry. Did you mean \"HKEY_LOCAL_MACHINE\"?"},
        {"INIREG empty", false, "INIREG 3=HKEY_CURRENT_USER\\Software,Sample Software\\Sample\\Window,Width,640",
         "INIREG 3=", "", "error: the entry is empty: setup skips it."},
        {"INIREG fields missing", false, "INIREG 0=SAMPLE.INI,Settings,Theme,Blue", "INIREG 0=SAMPLE.INI,Settings,Theme",
         "", "error: the entry has 3 of its four comma-separated fields (FILE,SECTION,KEY,VALUE)."},
        {"INIREG value with a comma", false, "INIREG 0=SAMPLE.INI,Settings,Theme,Blue",
         "INIREG 0=SAMPLE.INI,Settings,Theme,Blue,Green", "",
         "warning: the value ends at the next comma: setup writes \"Blue\"."},
        {"INIREG beyond Count", false, "Count=4", "Count=3", "INIREG 3=HKEY_CURRENT_USER\\Software,Sample Software\\Sample\\Window,Width,640",
         "error: INIREG 3 lies beyond Count=3: setup does not read it."},
        {"Count beyond the entries", false, "Count=4", "Count=5", "",
         "error: Count=5 but there is no INIREG 4: setup takes an empty entry there and skips it."},
        {"no Count", false, "Count=4", "", "INIREG 0=SAMPLE.INI,Settings,Theme,Blue",
         "error: [INI\\Registry] has no Count: setup reads none of its 4 entries. Add Count=4."},
        {"INIREG with a leading zero", false, "INIREG 0=SAMPLE.INI,Settings,Theme,Blue", "INIREG 00=SAMPLE.INI,Settings,Theme,Blue",
         "", "error: unknown key \"INIREG 00\" in [INI\\Registry]"},
        {"value in the Run key", false, "Count=4",
         "Count=5\nINIREG 4=HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion,Run,Sample,C:\\s.exe",
         "INIREG 4=HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion,Run,Sample,C:\\s.exe",
         "warning: writes the value \"Sample\" into HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run, "
         "a key every Windows shares"},
        {"unknown plan token", true, "Installation Directory,C:\\sample-app\\README.TXT",
         "Instalation Directory,C:\\sample-app\\README.TXT", "",
         "error: unknown plan token \"Instalation Directory\" (letter case counts): the file's folder would have no "
         "drive and the install stops. Did you mean \"Installation Directory\"?"},
        {"plan token in lower case", true, "System,C:\\sample-app\\sys\\SAMPLEHK.DLL", "system,C:\\sample-app\\sys\\SAMPLEHK.DLL",
         "", "error: unknown plan token \"system\" (letter case counts)"},
        {"missing source", true, "Installation Directory,C:\\sample-app\\empty.log",
         "Installation Directory,C:\\sample-app\\empty.txt", "",
         "error: the source C:\\sample-app\\empty.txt is not packed"},
        {"blank plan line", true, "Installation Directory,C:\\sample-app\\empty.log",
         "Installation Directory,C:\\sample-app\\empty.log\n  \t ", "  \t ",
         "error: the line holds only blanks and names no file. Remove it."},
        {"plan line without a token", true, "Installation Directory,C:\\sample-app\\sample.exe", "C:\\sample-app\\sample.exe",
         "", "error: no plan token before the file"},
        {"source without its drive", true, "Installation Directory,C:\\sample-app\\empty.log",
         "Installation Directory,\\sample-app\\empty.log", "", "error: the source \"\\sample-app\\empty.log\" is no full path"},
        {"file straight into the drive's root", true, "Installation Directory,C:\\sample-app\\empty.log",
         "Root,C:\\sample-app\\empty.log", "", "warning: installs straight into the drive's root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string install = installCfg, plan = finstallCfg;
        std::string& text = c.plan ? plan : install;
        // The search tries the line followed by CRLF first, then by LF alone, so the example's
        // lines are found whichever ending they use. A missing line stops the case with ASSERT
        // before anything runs.
        const auto at = text.find(c.line + "\r\n") != std::string::npos ? text.find(c.line + "\r\n") : text.find(c.line + "\n");
        ASSERT_NE(at, std::string::npos) << "the example has no line " << c.line;
        // `end` lies just past the line's '\n', so replace swaps the whole line with its ending.
        // The replacement gets a bare "\n", and an empty `becomes` deletes the line entirely.
        const auto end = text.find('\n', at) + 1;
        std::string replacement = c.becomes;
        if (!replacement.empty()) replacement += "\n";
        text.replace(at, end - at, replacement);
        // For "key twice", `becomes` is two lines and `at` picks the second, "ReBoot Option=0".
        // For "no Count", `becomes` is empty, so `at` names the INIREG 0 line instead.
        const std::string carrier = !c.at.empty() ? c.at : c.becomes.substr(0, c.becomes.find('\n'));
        // The number is taken from the edited text, so a line shifted by an inserted or deleted
        // line is counted where check will see it.
        const int line = LineNumberOf(text, carrier);
        ASSERT_GT(line, 0) << carrier;

        const auto r = Check(install, plan);
        const std::string expected = (dir / (c.plan ? "finstall.cfg" : "install.cfg")).string() + ":" +
                                     std::to_string(line) + ": ";
        // Errors make check exit with 1, while warnings alone leave 0, as with the example itself,
        // which has only warnings.
        const bool error = std::string(c.finding).rfind("error", 0) == 0;
        EXPECT_EQ(r.Status, error ? 1 : 0) << r.Output;
        // The finding begins a message on its line (a line may carry several).
        bool found = false;
        // Every occurrence of the "FILE:LINE: " prefix is tried, since one line may carry several
        // messages. An empty `also` always matches because find("") returns 0. When the last
        // message has no newline, lineEnd is npos and substr takes the rest.
        for (std::size_t from = 0; (from = r.Output.find(expected, from)) != std::string::npos; ++from) {
            const auto lineEnd = r.Output.find('\n', from);
            const auto printed = r.Output.substr(from + expected.size(), lineEnd - from - expected.size());
            if (printed.rfind(c.finding, 0) == 0 && printed.find(c.also) != std::string::npos) found = true;
        }
        EXPECT_TRUE(found) << "expected on " << expected << ": " << c.finding << "\n" << r.Output;
    }
}

TEST_F(ScriptCheckTest, ByteOrderMarksAreErrorsOnLineOne) {
    // "1 error, 5 warnings" is the example's own 5 warnings plus the mark. This shows the text
    // after the mark is still checked.
    auto r = Check("\xEF\xBB\xBF" + installCfg, finstallCfg);
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_NE(r.Output.find((dir / "install.cfg").string() + ":1: error: the file begins with a UTF-8 byte order mark"),
              std::string::npos)
        << r.Output;
    // The rest is checked as the ANSI text it should be: the mark is the one error.
    EXPECT_NE(r.Output.find("\n1 error, 5 warnings\n"), std::string::npos) << r.Output;

    // The plan's bytes after FF FE are plain ASCII, so only the two-byte mark identifies UTF-16
    // here.
    r = Check(installCfg, "\xFF\xFE" + finstallCfg);
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_NE(r.Output.find((dir / "finstall.cfg").string() + ":1: error: the file begins with a UTF-16 byte order mark"),
              std::string::npos)
        << r.Output;
    // A plan in UTF-16 is not read, and so names no missing target either.
    EXPECT_EQ(r.Output.find("no line of the plan installs"), std::string::npos) << r.Output;
}

// The example has no errors; its warnings are the shared places it writes to on purpose,
// and --strict makes them count.
TEST_F(ScriptCheckTest, TheExampleChecksWithoutErrorsAndStrictCountsItsWarnings) {
    // With only the application folder, check reads the example's own scripts. --strict keeps the
    // same findings but turns the 5 warnings into exit status 1.
    auto r = Tool("check " + Quote(app));
    EXPECT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(r.Output.find("0 errors, 5 warnings\n"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("finstall.cfg:14: warning: installs into the Windows folders"), std::string::npos) << r.Output;
    r = Tool("check --strict " + Quote(app));
    EXPECT_EQ(r.Status, 1) << r.Output;

    // A minimal pair where the launched program is the one file the plan installs. Nothing is left
    // to warn about, and the tool prints its clean message.
    r = Check("[Setup Screen]\r\nText Line 1=Sample\r\nLaunch Application=<InstallDir>\\sample.exe\r\n",
              "Installation Directory,C:\\sample-app\\sample.exe\r\n");
    EXPECT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(r.Output.find("the scripts are clean"), std::string::npos) << r.Output;

    // Without an application folder, check is a usage mistake (2). Adding a folder to
    // --keys-markdown is also refused with 2, since that option runs without one.
    r = Tool("check");
    EXPECT_EQ(r.Status, 2) << r.Output;
    r = Tool("check --keys-markdown " + Quote(app));
    EXPECT_EQ(r.Status, 2) << r.Output;
}

TEST_F(ScriptCheckTest, ReadmeAuthoringTablesAreTheGeneratedOnes) {
    const auto r = Tool("check --keys-markdown");
    ASSERT_EQ(r.Status, 0) << r.Output;
    // Both markers include their trailing newline, so the compared region starts on the line after
    // the first marker and ends just before the line of the second. It must equal the generated
    // output byte for byte.
    const std::string readme = ReadAll(TARNWICK_README);
    const std::string start = "<!-- generated by tarnwick-media check --keys-markdown -->\n";
    const std::string end = "<!-- end of generated tables -->\n";
    const auto from = readme.find(start), to = readme.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(readme.substr(from + start.size(), to - from - start.size()), r.Output)
        << "README.md's authoring tables differ from `tarnwick-media check --keys-markdown`; paste its output "
           "between the two markers";
    // Every key of the table is in it, the last one too.
    EXPECT_NE(r.Output.find("| `Display Version` |"), std::string::npos);
    // The last entries of different tables are checked by name, so a table cut short, even by only
    // its final row, fails here as well as in the comparison above.
    EXPECT_NE(r.Output.find("| `Text Line # Shadow Color` |"), std::string::npos);
    EXPECT_NE(r.Output.find("| `<Root>\\` |"), std::string::npos);
}

TEST_F(ScriptCheckTest, BuildRefusesScriptsWithErrorsBeforeWritingAnything) {
    std::string install = installCfg;
    // 12 is the length of "Center Top=1", so only that text becomes "Center Top=on". The plan is
    // not given and comes from the example folder.
    install.replace(install.find("Center Top=1"), 12, "Center Top=on");
    std::ofstream(dir / "install.cfg", std::ios::binary) << install;
    std::ofstream(dir / "setup.exe", std::ios::binary) << "MZ";
    const auto out = dir / "out";
    // --setup points at a two-byte file in `dir`. The build must stop on the script error before
    // it reads any further.
    const auto r = Tool("build --setup " + Quote(dir / "setup.exe") + " --install-cfg " + Quote(dir / "install.cfg") +
                        " " + Quote(app) + " " + Quote(out));
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_NE(r.Output.find("\"Center Top\" = \"on\" is neither 0 nor 1"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("error: the scripts have 1 error (above): nothing was written"), std::string::npos) << r.Output;
    // Not even the output folder itself may be created when the scripts are refused.
    EXPECT_FALSE(stdfs::exists(out));
}

}  // namespace
