// tarnwick-media end to end: build the sample application's media, list, test and
// extract them, and see that damage and missing segments are reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/HostCommand.h"

namespace {

namespace stdfs = std::filesystem;

using Result = tarnwick::test::CommandResult;
using tarnwick::test::Quote;
using tarnwick::test::ReadAll;

// Runs the tool with arguments (already quoted).
Result Tool(const std::string& arguments) {
    // The tool's path is wrapped in single quotes so that a path with spaces reaches the shell as
    // one word. The arguments are appended exactly as given, so callers must pass every path
    // through Quote themselves. The CommandResult from RunCommand carries the exit Status and the
    // Output that each test inspects.
    return tarnwick::test::RunCommand(std::string("'") + TARNWICK_MEDIA_TOOL + "' " + arguments);
}

// Each test gets its own temporary folder `dir`, holding a small setup file. The sample
// application comes from TARNWICK_EXAMPLE_APP and is only read. Tests that need it changed copy it
// into `dir` first.
class MediaToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        // A number from std::random_device names the folder, so test processes running side by
        // side are unlikely to share it. Everything a test writes goes under this folder.
        dir = stdfs::temp_directory_path() / ("tarnwick-media-test-" + std::to_string(seed()));
        stdfs::create_directories(dir);
        setup = dir / "setup.exe";
        // The temporary ofstream is flushed and closed at the end of the statement, so the file is
        // complete before any test runs. Its exact bytes matter later: extract and unsigned builds
        // must give them back unchanged.
        std::ofstream(setup, std::ios::binary) << "MZ stand-in for the setup program";
    }
    // Removes media, extracted output and any copied application in one step, including after a
    // failed assertion.
    void TearDown() override { stdfs::remove_all(dir); }

    // Always passes --setup with the fixture's file. The caller's flags go between it and the
    // application folder, and `out` is the media folder the tool is to create.
    Result Build(const std::string& flags, const stdfs::path& out) {
        return Tool("build --setup " + Quote(setup) + " " + flags + " " + Quote(app) + " " + Quote(out));
    }

    // Members are initialised in declaration order. `app` is a const path taken from the build,
    // and `dir` and `setup` are filled in SetUp.
    const stdfs::path app = TARNWICK_EXAMPLE_APP;
    stdfs::path dir, setup;
};

TEST_F(MediaToolTest, BuildListTestExtractGiveBackTheApplication) {
    const auto media = dir / "media", work = dir / "work";
    // 16384 is the smallest segment size the tool accepts (UsageAndBadArguments refuses 16383).
    // With it, the sample no longer fits in one segment, which the disk.002 check relies on.
    auto r = Build("--seg-size 16384", media);
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_TRUE(stdfs::exists(media / "disk.002")) << "the sample should span two segments";
    for (const char* name : {"setup.exe", "install.cfg", "finstall.cfg"}) EXPECT_TRUE(stdfs::exists(media / name));

    r = Tool("list " + Quote(media));
    ASSERT_EQ(r.Status, 0) << r.Output;
    // The listing shows the author's folder pattern with Windows backslashes, a nested entry, and
    // LH5 as the method the default build used.
    EXPECT_NE(r.Output.find("C:\\sample-app\\*.*"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("data\\levels\\level1.dat"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("LH5"), std::string::npos) << r.Output;

    r = Tool("test " + Quote(media));
    EXPECT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(r.Output.find("all entries good"), std::string::npos) << r.Output;

    // Extract must succeed before any file is compared; ASSERT stops the test otherwise.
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
    // Requiring at least 10 compared files keeps the loop from passing when the sample or the
    // iteration turns up almost nothing.
    EXPECT_GE(compared, 10);
    EXPECT_EQ(ReadAll(work / "setup.exe"), ReadAll(setup));
    // Nothing of the tool's scratch Windows is left in the output.
    for (const auto& entry : stdfs::recursive_directory_iterator(work)) {
        const auto name = entry.path().filename().string();
        // rfind(prefix, 0) returns 0 only when the name starts with the prefix, so these two
        // checks catch a ':' anywhere in a name and any leftover .tarnwick-media entry at any
        // depth.
        EXPECT_EQ(name.find(':'), std::string::npos) << entry.path();
        EXPECT_NE(name.rfind(".tarnwick-media", 0), 0u) << entry.path();
    }
}

TEST_F(MediaToolTest, EveryMethodBuildsMediaThatTestGood) {
    // Each method builds into its own folder under `dir`, and SCOPED_TRACE adds the method name to
    // any failure. An ASSERT failure ends the whole test, skipping the remaining methods.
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
    // Stored media keep the file bytes uncompressed, so a flipped byte changes checked file
    // content directly instead of breaking the decoder first.
    ASSERT_EQ(Build("--method stored", media).Status, 0);
    // Flip a byte well inside the archive data (the last quarter of the only segment:
    // the data of the largest files lies there).
    const auto segment = media / "disk.001";
    std::string bytes = ReadAll(segment);
    ASSERT_GT(bytes.size(), 4000u);
    // For a segment of 8000 bytes the index is 8000 - 2000 = 6000. XOR with the nonzero 0x5A
    // always changes the byte. The size guard keeps this index well clear of the segment's start.
    bytes[bytes.size() - bytes.size() / 4] ^= 0x5A;
    std::ofstream(segment, std::ios::binary | std::ios::trunc) << bytes;

    const auto r = Tool("test " + Quote(media));
    // Exit status 1 marks bad media, distinct from the status 2 of usage mistakes. The output
    // names the entry with the "BAD  " marker and gives the reason.
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_NE(r.Output.find("BAD  "), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("Bad checksum"), std::string::npos) << r.Output;
}

TEST_F(MediaToolTest, MissingSegmentIsReportedWithoutAsking) {
    const auto media = dir / "media";
    // After removing the second segment, extract must end with status 1 and name the file. The
    // bootstrap files copied earlier stay in place.
    ASSERT_EQ(Build("--seg-size 16384", media).Status, 0);
    stdfs::remove(media / "disk.002");
    const auto work = dir / "work";
    const auto r = Tool("extract " + Quote(media) + " " + Quote(work));
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_NE(r.Output.find("error: Unable to locate \"disk.002\" on this segment!"), std::string::npos) << r.Output;
    // The bootstrap's copies were made before the failure; no scratch folder is left.
    EXPECT_TRUE(stdfs::exists(work / "install.cfg"));
    // Only the top level of `work` is scanned (directory_iterator does not recurse), which is
    // where a scratch folder would be left.
    for (const auto& entry : stdfs::directory_iterator(work))
        EXPECT_NE(entry.path().filename().string().rfind(".tarnwick-media", 0), 0u);
}

// Runs the tool with OUT_DIR on a file system of its own that holds only `size` bytes: a
// tmpfs mounted in a private user and mount namespace (no root needed). Empty when the
// kernel allows no such namespace here.
std::optional<Result> ToolOnSmallFileSystem(const stdfs::path& mountPoint, const std::string& size,
                                            const std::string& arguments) {
    // `unshare -rm` creates a user namespace that maps the caller to root, plus a private mount
    // namespace. Running `true` in one first probes whether the kernel permits it, with all output
    // discarded. A nonzero result means there is no small file system and the caller skips.
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) return std::nullopt;
    // The mount point has to exist on the host before mount can use it inside the namespace.
    stdfs::create_directories(mountPoint);
    // `&&` runs the tool only if the mount succeeded. `exec` replaces the shell, so the tool runs
    // inside the same namespaces, where the tmpfs is visible and the tool's exit status becomes
    // the command's.
    const std::string script = "mount -t tmpfs -o size=" + size + " tmpfs " + Quote(mountPoint) + " && exec '" +
                               std::string(TARNWICK_MEDIA_TOOL) + "' " + arguments;
    std::string quoted;
    // The script goes inside single quotes for sh -c, so each ' in it (from Quote and the tool
    // path) becomes '\'' : close the quote, add an escaped quote, reopen. For example, 'a b'
    // becomes '\''a b'\''.
    for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    // The tmpfs lives only in the private mount namespace and goes away with it. On the host,
    // mountPoint stays an ordinary empty folder that TearDown removes.
    return tarnwick::test::RunCommand("unshare -rm sh -c '" + quoted + "'");
}

// An application folder of one file of the given bytes.
stdfs::path OneFileApp(const stdfs::path& dir, const std::string& bytes) {
    const auto app = dir / "oneapp";
    stdfs::create_directories(app);
    // The application has an install.cfg with a [Setup Screen] and one text line, a zero-length
    // finstall.cfg (the ofstream with nothing written creates it empty), and big.dat holding the
    // given bytes. Each temporary stream closes at the end of its statement.
    std::ofstream(app / "install.cfg", std::ios::binary) << "[Setup Screen]\r\nText Line 1=One file\r\n";
    std::ofstream(app / "finstall.cfg", std::ios::binary);
    std::ofstream(app / "big.dat", std::ios::binary) << bytes;
    return app;
}

// Media on another file system are read where they lie: extracting 300 KB of stored media
// into a file system of 800 KB works (a copy of the media beside the temporary archive and
// the output would not fit).
TEST_F(MediaToolTest, ExtractReadsMediaInPlaceAcrossFileSystems) {
    // 300000 bytes from mt19937 seeded with 7 are the same on every run and barely compressible.
    // With the stored method, media and output are each about 300 KB.
    std::string bytes(300000, '\0');
    std::mt19937 random(7);
    for (auto& b : bytes) b = static_cast<char>(random());
    const auto oneApp = OneFileApp(dir, bytes);
    const auto media = dir / "media";
    ASSERT_EQ(Tool("build --setup " + Quote(setup) + " --method stored " + Quote(oneApp) + " " + Quote(media)).Status, 0);
    const auto small = dir / "small";
    // The output path lies inside the 800k tmpfs while the media stay in the host's temporary
    // folder, so reading and writing happen on different file systems.
    const auto r = ToolOnSmallFileSystem(small, "800k", "extract " + Quote(media) + " " + Quote(small / "out"));
    // The optional is empty only when the namespace probe failed. In that case the test is
    // reported as skipped rather than failed.
    if (!r) GTEST_SKIP() << "no user namespaces here: no small file system to extract into";
    EXPECT_EQ(r->Status, 0) << r->Output;
    EXPECT_NE(r->Output.find("extracted 1 file from 1 segment"), std::string::npos) << r->Output;
}

// A full disk: the tool's one line names the file that could not be written and the
// system's reason, after the system's own message.
TEST_F(MediaToolTest, FullDiskNamesTheFileAndTheReason) {
    // Two million identical bytes pack into small media with the default method, but expanding
    // them needs about 2 MB, far beyond the 256k tmpfs. The write fails partway through big.dat.
    const auto oneApp = OneFileApp(dir, std::string(2000000, 'z'));  // packs small, expands large
    const auto media = dir / "media";
    ASSERT_EQ(Tool("build --setup " + Quote(setup) + " " + Quote(oneApp) + " " + Quote(media)).Status, 0);
    const auto small = dir / "small";
    const auto r = ToolOnSmallFileSystem(small, "256k", "extract " + Quote(media) + " " + Quote(small / "out"));
    if (!r) GTEST_SKIP() << "no user namespaces here: no small file system to fill";
    EXPECT_EQ(r->Status, 1) << r->Output;
    // The expected line uses the host path of the output file as path::string formats it. "No
    // space left on device" is the C library's text for ENOSPC.
    const std::string expected = "error: Stream write error: cannot write " + (small / "out" / "oneapp" / "big.dat").string() +
                                 ": No space left on device\n";
    EXPECT_NE(r->Output.find(expected), std::string::npos) << r->Output;
}

TEST_F(MediaToolTest, UsageAndBadArguments) {
    struct Case {
        std::string arguments;
        int status;
        std::string says;
    };
    // Exit status 2 means a usage mistake, 0 means help, and 1 means a problem with the files
    // named (no segments, no application folder). The two --seg-size cases pin the limit: 100 and
    // 16383 are both refused with the same message.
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
    // Each case runs on its own and is only checked by a substring of the output, so wording
    // around the message may change freely.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto r = Tool(c.arguments);
        EXPECT_EQ(r.Status, c.status) << r.Output;
        EXPECT_NE(r.Output.find(c.says), std::string::npos) << r.Output;
    }
}

TEST_F(MediaToolTest, BuildRefusesScriptsThatNamePathsNotPacked) {
    const auto appCopy = dir / "app";
    // The copy keeps the example's scripts, which name C:\sample-app\logo.bmp as the Logo File.
    // --author-dir maps that folder to the copy, and with logo.bmp removed, the named path has no
    // packed file.
    stdfs::copy(app, appCopy, stdfs::copy_options::recursive);
    stdfs::remove(appCopy / "logo.bmp");
    const auto r = Tool("build --author-dir 'C:\\sample-app\\' " + Quote(appCopy) + " " + Quote(dir / "out"));
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_NE(r.Output.find("C:\\sample-app\\logo.bmp"), std::string::npos) << r.Output;
}

// A script with a byte order mark, or a plan with a line of blanks, is refused naming the
// file and the line, and no media are written.
TEST_F(MediaToolTest, BuildRefusesMarkedScriptsAndBlankPlanLines) {
    const auto appCopy = dir / "app";
    stdfs::copy(app, appCopy, stdfs::copy_options::recursive);
    const std::string script = ReadAll(app / "install.cfg"), plan = ReadAll(app / "finstall.cfg");
    // A zero byte after each byte of the script gives UTF-16 little-endian text for ASCII
    // characters, behind the FF FE mark.
    std::string wide = "\xFF\xFE";
    for (char c : script) wide += std::string{c, '\0'};
    struct Case {
        const char* Label;
        std::string InstallCfg, FinstallCfg;
        std::string Expected;
    };
    const Case cases[] = {
        {"UTF-8 script", "\xEF\xBB\xBF" + script, plan, "install.cfg:1: error: the file begins with a UTF-8 byte order mark"},
        {"UTF-16 script", wide, plan, "install.cfg:1: error: the file begins with a UTF-16 byte order mark"},
        {"UTF-8 plan", script, "\xEF\xBB\xBF" + plan, "finstall.cfg:1: error: the file begins with a UTF-8 byte order mark"},
        {"blank plan line", script, plan + "   \r\n", "finstall.cfg:" + std::to_string(std::count(plan.begin(), plan.end(), '\n') + 1) +
                                                      ": error: the line holds only blanks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // Both scripts are rewritten in binary mode for every case. CRLF endings and marks reach
        // the tool unchanged, and no case's damage carries into the next.
        std::ofstream(appCopy / "install.cfg", std::ios::binary) << c.InstallCfg;
        std::ofstream(appCopy / "finstall.cfg", std::ios::binary) << c.FinstallCfg;
        const auto out = dir / "out";
        const auto r = Tool("build --author-dir 'C:\\sample-app\\' " + Quote(appCopy) + " " + Quote(out));
        EXPECT_EQ(r.Status, 1) << r.Output;
        EXPECT_NE(r.Output.find(c.Expected), std::string::npos) << r.Output;
        // The refusal must happen before any segment is written, so disk.001 must not exist after
        // a refused build.
        EXPECT_FALSE(stdfs::exists(out / "disk.001"));
    }
}

// Names outside ASCII travel in the archives as Windows-1252 and come back as the same
// host names; a name the code page cannot hold is refused, naming the file.
TEST_F(MediaToolTest, AccentedNamesSurviveBuildAndExtract) {
    const auto appCopy = dir / "app";
    stdfs::copy(app, appCopy, stdfs::copy_options::recursive);
    // The folder and file names contain Æ, ø, ë, é, € and ß, all of which exist in code page 1252,
    // so the build must accept them.
    stdfs::create_directories(appCopy / "sub" / "Ærø");
    std::ofstream(appCopy / "sub" / "Zoë café.txt", std::ios::binary) << "accented";
    std::ofstream(appCopy / "sub" / "Ærø" / "€uro ß.txt", std::ios::binary) << "euro";
    const auto media = dir / "media", work = dir / "work";
    auto r = Tool("build --setup " + Quote(setup) + " --author-dir 'C:\\sample-app\\' " + Quote(appCopy) + " " +
                  Quote(media));
    ASSERT_EQ(r.Status, 0) << r.Output;
    // Stored as single bytes of code page 1252 (e with diaeresis is 0xEB, the euro sign 0x80).
    const std::string segment = ReadAll(media / "disk.001");
    // The names are found by a byte search in the segment. In the archive, each accented letter is
    // one code page byte and folders are separated by backslashes.
    EXPECT_NE(segment.find("sub\\Zo\xEB caf\xE9.txt"), std::string::npos);
    EXPECT_NE(segment.find("sub\\\xC6r\xF8\\\x80uro \xDF.txt"), std::string::npos);
    r = Tool("list " + Quote(media));
    ASSERT_EQ(r.Status, 0) << r.Output;
    // list converts the names back, so the listing shows the same UTF-8 text the host file system
    // holds.
    EXPECT_NE(r.Output.find("sub\\Zoë café.txt"), std::string::npos) << r.Output;
    r = Tool("extract " + Quote(media) + " " + Quote(work));
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(ReadAll(work / "sample-app" / "sub" / "Zoë café.txt"), "accented");
    EXPECT_EQ(ReadAll(work / "sample-app" / "sub" / "Ærø" / "€uro ß.txt"), "euro");

    // Adding a name with characters outside code page 1252 makes the same application unbuildable.
    // The error gives the host-relative path with '/', and the refused build writes no segment.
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
    // In verbose mode each line is a status word padded to a fixed width followed by the entry's
    // archive name. Without --verbose, no line carries "good" and that padding.
    EXPECT_NE(r.Output.find("good          data\\levels\\level1.dat\n"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("good          README.TXT\n"), std::string::npos) << r.Output;
    r = Tool("test " + Quote(media));
    EXPECT_EQ(r.Output.find("good    "), std::string::npos) << r.Output;

    const auto segment = media / "disk.001";
    std::string bytes = ReadAll(segment);
    // The same corruption as in CorruptedByteFailsTheTest. Verbose output then shows both "bad
    // checksum" and "good" lines, so the other entries are still tested after a bad one.
    bytes[bytes.size() - bytes.size() / 4] ^= 0x5A;
    std::ofstream(segment, std::ios::binary | std::ios::trunc) << bytes;
    r = Tool("test --verbose " + Quote(media));
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_NE(r.Output.find("bad checksum  "), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("good          "), std::string::npos) << r.Output;
}

}  // namespace

// Signing: a certificate and password-protected key made for the test, a small real Windows
// program to sign, and osslsigncode's own verification against the certificate.
class MediaSigningTest : public MediaToolTest {
protected:
    void SetUp() override {
        // The base SetUp must run first so that `dir` and `setup` exist. GTEST_SKIP returns from
        // SetUp and marks the test skipped, and TearDown still removes the folder.
        MediaToolTest::SetUp();
        for (const char* tool : {"osslsigncode", "openssl", "x86_64-w64-mingw32-gcc"})
            if (Shell(std::string("command -v ") + tool).Status != 0)
                GTEST_SKIP() << tool << " is missing: signing is not tested";
        std::ofstream(dir / "p.c") << "int main(void) { return 0; }\n";
        // Compiles a one-line C program into the fixture's setup path, replacing the text file
        // written by the base SetUp. The signer and the verifier then work on a real Windows
        // program.
        auto r = Shell("x86_64-w64-mingw32-gcc -o " + Quote(setup) + " " + Quote(dir / "p.c"));
        ASSERT_EQ(r.Status, 0) << r.Output;
        std::ofstream(dir / "pass.txt") << "test password\n";
        // Makes a self-signed RSA certificate valid for two days, with the code-signing key
        // usages. The key is encrypted with the password read from pass.txt via -passout file:.
        r = Shell("openssl req -x509 -newkey rsa:2048 -days 2 -subj '/CN=Tarnwick Test Signer'"
                  " -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature"
                  " -keyout " + Quote(dir / "key.pem") + " -passout file:" + Quote(dir / "pass.txt") +
                  " -out " + Quote(dir / "cert.pem"));
        ASSERT_EQ(r.Status, 0) << r.Output;
    }

    // Runs a command line as given, without the media tool's path in front.
    static Result Shell(const std::string& command) { return tarnwick::test::RunCommand(command); }

    Result Verify(const stdfs::path& program) {
        // Verification uses cert.pem itself as the trusted CA, so the self-signed signature can
        // verify. Status 0 means osslsigncode accepted it.
        return Shell("osslsigncode verify -CAfile " + Quote(dir / "cert.pem") + " -in " + Quote(program));
    }

    std::string SignFlags(const stdfs::path& passFile) {
        // The password reaches the tool only through a file. The signed test checks that it never
        // appears in the tool's output.
        return "--sign-cert " + Quote(dir / "cert.pem") + " --sign-key " + Quote(dir / "key.pem") +
               " --sign-pass-file " + Quote(passFile);
    }
};

TEST_F(MediaSigningTest, SignedSetupVerifiesAndUnsignedIsTheDefault) {
    const auto signedMedia = dir / "signed", plainMedia = dir / "plain";
    // Signing is requested with the right password file. The media must still pass the tool's own
    // test after setup.exe has been changed by signing.
    auto r = Build(SignFlags(dir / "pass.txt"), signedMedia);
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(r.Output.find("setup.exe signed with"), std::string::npos) << r.Output;
    EXPECT_EQ(r.Output.find("test password"), std::string::npos) << r.Output;
    r = Verify(signedMedia / "setup.exe");
    EXPECT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(r.Output.find("Signature verification: ok"), std::string::npos) << r.Output;
    EXPECT_EQ(Tool("test " + Quote(signedMedia)).Status, 0);

    // With no signing flags, setup.exe is copied byte for byte and fails verification, which makes
    // unsigned the default.
    r = Build("", plainMedia);
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(r.Output.find("setup.exe not signed"), std::string::npos) << r.Output;
    EXPECT_EQ(ReadAll(plainMedia / "setup.exe"), ReadAll(setup));
    EXPECT_NE(Verify(plainMedia / "setup.exe").Status, 0);
}

// A wrong password or half of the signing options fail the build, and no unsigned program is
// left where a signed one was asked for.
TEST_F(MediaSigningTest, FailuresLeaveNoUnsignedProgram) {
    std::ofstream(dir / "wrong.txt") << "not the password\n";
    const auto media = dir / "media";
    // A wrong password makes osslsigncode fail. The build then exits with 1 and leaves no
    // setup.exe at all, not even an unsigned copy.
    auto r = Build(SignFlags(dir / "wrong.txt"), media);
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_NE(r.Output.find("error: osslsigncode could not sign setup.exe"), std::string::npos) << r.Output;
    EXPECT_FALSE(stdfs::exists(media / "setup.exe"));

    struct Case {
        std::string flags;
        int status;
        std::string says;
    };
    // A certificate without a key, or a timestamp URL without signing options, is a usage mistake
    // (status 2). A certificate file that does not exist is a file problem (status 1).
    const std::vector<Case> cases = {
        {"--sign-cert " + Quote(dir / "cert.pem"), 2, "error: --sign-cert and --sign-key go together"},
        {"--timestamp http://localhost:1/", 2, "need --sign-cert and --sign-key"},
        {"--sign-cert " + Quote(dir / "none.pem") + " --sign-key " + Quote(dir / "key.pem"), 1, "error: no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // Every case builds into the same folder, `dir`/other.
        r = Build(c.flags, dir / "other");
        EXPECT_EQ(r.Status, c.status) << r.Output;
        EXPECT_NE(r.Output.find(c.says), std::string::npos) << r.Output;
    }
}
