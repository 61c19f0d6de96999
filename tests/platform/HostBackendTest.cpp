// The host backend's own promises: the virtual Windows on disk (where files land, what
// the registry file and the logs hold), and that no Windows path leads out of the root.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>

#include <set>

#include "platform/Exceptions.h"
#include "platform/Platform.h"
#include "platform/host/HostFileSystem.h"
#include "platform/host/Layout.h"
#include "support/TestSupport.h"

namespace tarnwick::platform {
namespace {

using test::VirtualWindowsTest;

// Reads the whole host file as raw bytes; binary mode keeps CR LF pairs as written. If the file
// cannot be opened, nothing is inserted and the result is an empty string, so a missing file shows
// up as a failed comparison rather than an exception.
std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Works only on the text of the paths: nothing is resolved on disk and no link is followed.
// Example: root /tmp/r and path /tmp/r/c/../../x normalise to /tmp/r and /tmp/x, the relative path
// is "../x", and the result is false. A path equal to the root gives ".", which counts as inside;
// paths with no relative form give an empty result and count as outside.
bool Inside(const std::filesystem::path& path, const std::filesystem::path& root) {
    const auto relative = path.lexically_normal().lexically_relative(root.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

// Checks that the backend and the fixture share one host root, that the virtual Windows folders
// exist, and how Windows names map to host names.
TEST_F(VirtualWindowsTest, HostLayout) {
    const auto root = windows.Root();
    EXPECT_EQ(HostRoot(), root);
    EXPECT_EQ(Files().GetWindowsDirectory(), "C:\\WINDOWS");
    // The host folder names are spelled exactly as listed, so on a case-sensitive host these
    // checks also pin down the spelling the backend created.
    for (const char* folder : {"Temp", "System", "System32", "Fonts", "Desktop", "Start Menu/Programs/StartUp",
                               "Application Data/Microsoft/Internet Explorer/Quick Launch"})
        EXPECT_TRUE(std::filesystem::is_directory(root / "c/WINDOWS" / folder)) << folder;

    // The path is written all in lower case, but the host file lands under the existing
    // "WINDOWS/Temp" spelling.
    windows.WriteFileBytes("c:\\windows\\temp\\New File.txt", "n");
    EXPECT_EQ(ReadHostFile(root / "c/WINDOWS/Temp/New File.txt"), "n") << "existing names keep their spelling";
    // Each component is matched against what is on disk without regard to letter case, so the
    // differently cased name finds the file written above.
    EXPECT_EQ(HostPathOf("C:\\Windows\\TEMP\\new file.TXT"), root / "c/WINDOWS/Temp/New File.txt");
    // HostPathOf also maps paths that do not exist yet. The missing components "Later" and "File"
    // keep the case they were given.
    EXPECT_EQ(HostPathOf("c:\\windows\\temp\\Later\\File"), root / "c/WINDOWS/Temp/Later/File")
        << "missing names take the spelling given";
    EXPECT_EQ(Files().GetAttributes("D:\\"), kInvalidAttributes) << "only drives with a folder exist";
    std::filesystem::create_directory(root / "d");
    EXPECT_EQ(Files().GetAttributes("d:\\") & faDirectory, faDirectory);
}

TEST_F(VirtualWindowsTest, AFreshRegistryNamesTheFoldersOfTheRoot) {
    // The last argument is false, so the key must already exist from seeding; the ASSERT stops the
    // test on a null key.
    auto version = Reg().OpenKey(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion", false);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->ReadString("ProgramFilesDir"), "C:\\Program Files");
    EXPECT_EQ(version->ReadString("CommonFilesDir"), "C:\\Program Files\\Common Files");
    // Seeding the registry also creates the folders it names, so the values never point at missing
    // folders.
    EXPECT_TRUE(std::filesystem::is_directory(windows.Root() / "c/Program Files/Common Files"));
    auto shell = Reg().OpenKey(RootKey::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                               false);
    ASSERT_NE(shell, nullptr);
    // Each entry of kShellFolders is checked twice: as a registry value below C:\WINDOWS and as an
    // existing directory. A new table entry therefore needs both to hold.
    for (const auto& folder : host::kShellFolders) {
        const std::string path = std::string("C:\\WINDOWS\\") + folder.Below;
        EXPECT_EQ(shell->ReadString(folder.ValueName), path) << folder.ValueName;
        // The attributes must equal faDirectory exactly, with no other bit set.
        EXPECT_EQ(Files().GetAttributes(path), faDirectory) << path;
    }
    EXPECT_EQ(shell->ReadString("Programs"), "C:\\WINDOWS\\Start Menu\\Programs");
    EXPECT_EQ(shell->ReadString("AppData"), "C:\\WINDOWS\\Application Data");
}

// Runs without the fixture's backend. The scratch object only supplies a temporary folder, and the
// backend is built by hand on a subfolder that already holds a registry file.
TEST(HostRegistry, AnExistingRegistryIsNotSeededAgain) {
    test::VirtualWindows scratch;  // only for a temporary folder
    const auto root = scratch.Root() / "other";
    std::filesystem::create_directories(root);
    // A minimal REGEDIT4 file with CR LF line ends and one key holding one value. Its exact bytes
    // are compared again after the backend is gone.
    const std::string own = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Own]\r\n\"Kept\"=\"yes\"\r\n\r\n";
    std::ofstream(root / "registry.reg", std::ios::binary) << own;
    {
        // ScopedBackend installs the backend for this block only, so the check on the file below
        // runs after the backend has ended.
        ScopedBackend backend(MakeHostBackend(root));
        EXPECT_TRUE(Reg().KeyExists(RootKey::CurrentUser, "Software\\Own"));
        // Neither seeded key is present, which shows that seeding is skipped whenever registry.reg
        // already exists.
        EXPECT_FALSE(Reg().KeyExists(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion"));
        EXPECT_FALSE(Reg().KeyExists(RootKey::CurrentUser, "Software\\Microsoft"));
    }
    // The file is byte for byte unchanged, so a backend that only reads the registry does not
    // rewrite it.
    EXPECT_EQ(ReadHostFile(root / "registry.reg"), own);
}

TEST_F(VirtualWindowsTest, DevicesOtherThanNulAreRefusedAndNoneBecomesAFile) {
    const std::string s = windows.Scratch();
    windows.WriteFileBytes(s + "real.txt", "r");
    // Device names count with an extension and with a blank before the dot ("lpt3 .x"). Each one
    // is tried with every open mode, as a rename target, for attributes, with HostPathOf and as a
    // shortcut file.
    for (const std::string name : {"CON", "con.txt", "PRN", "aux", "COM1", "com9.log", "LPT1", "lpt3 .x"}) {
        for (const OpenMode mode : {OpenMode::Read, OpenMode::ReadWrite, OpenMode::Create})
            EXPECT_EQ(Files().Open(s + name, mode), nullptr) << name;
        EXPECT_FALSE(Files().RenameFile(s + "real.txt", s + name)) << name;
        EXPECT_FALSE(Files().SetAttributes(s + name, faHidden)) << name;
        EXPECT_EQ(Files().GetAttributes(s + name), kInvalidAttributes) << name;
        // An empty host path is how the backend refuses a name; other tests here rely on the same
        // signal.
        EXPECT_TRUE(HostPathOf(s + name).empty()) << name;
        ShellLink link;
        link.Target = s + "real.txt";
        EXPECT_FALSE(ShellServices().SaveShellLink(s + name, link)) << name;
    }
    // All of these give invalid attributes, but for different reasons: NUL is a device and never a
    // file, while the others are ordinary names that simply do not exist yet. Lines below write
    // COM0 and nulled.txt as real files.
    for (const std::string name : {"NUL", "nul.txt", "COM0", "LPT10", "console", "nullx", "auxiliary.txt"})
        EXPECT_EQ(Files().GetAttributes(s + name), kInvalidAttributes) << name;
    windows.WriteFileBytes(s + "COM0", "not a device");
    windows.WriteFileBytes(s + "nulled.txt", "nor this");
    // NUL cannot be a rename target, and a device name used as a folder component makes
    // CreateDirectory fail.
    EXPECT_FALSE(Files().RenameFile(s + "real.txt", s + "nul"));
    EXPECT_FALSE(Files().CreateDirectory(s + "nul\\"));
    EXPECT_FALSE(Files().CreateDirectory(s + "aux\\sub"));
    // A profile write to NUL returns without throwing and leaves no file, while the same write to
    // CON throws EOSError.
    Profiles().WriteString(s + "nul.ini", "S", "K", "V");  // NUL takes the write
    EXPECT_THROW(Profiles().WriteString(s + "con.ini", "S", "K", "V"), EOSError);
    ShellLink link;
    link.Target = s + "real.txt";
    // Saving a shortcut to nul.lnk reports success, yet, as the listing below shows, nothing
    // reaches the disk.
    EXPECT_TRUE(ShellServices().SaveShellLink(s + "nul.lnk", link));

    // The host folder listing proves that no device name became a file. Only the two ordinary
    // names written on purpose sit beside real.txt.
    std::set<std::string> onDisk;
    for (const auto& entry : std::filesystem::directory_iterator(windows.Root() / "c/Scratch"))
        onDisk.insert(entry.path().filename().string());
    EXPECT_EQ(onDisk, (std::set<std::string>{"real.txt", "COM0", "nulled.txt"}));
}

TEST_F(VirtualWindowsTest, ShellExecuteKnowsTheTypesOfAFreshWindows) {
    const std::string s = windows.Scratch();
    // The extension case differs on purpose: "page.HTM" is written but looked up below as
    // "page.htm".
    for (const char* name : {"readme.txt", "page.HTM", "noext", "tool.bat", "data.xyz"}) windows.WriteFileBytes(s + name, "x");
    ASSERT_TRUE(Files().CreateDirectory(s + "Folder.x"));
    // 42 is the result for a file or folder that opens, including "tool", which finds tool.bat
    // without its extension. 31 is the result for existing files of no known type, and 2 for names
    // that do not exist.
    const std::pair<std::string, intptr_t> cases[] = {
        {"readme.txt", 42}, {"page.htm", 42}, {"tool.bat", 42}, {"tool", 42},  {"Folder.x", 42},
        {"noext", 31},      {"data.xyz", 31}, {"none.txt", 2},  {"none", 2},
    };
    for (const auto& [name, result] : cases) {
        EXPECT_EQ(ShellServices().ShellExecute("", s + name, "", "", kSwShow), result) << name;
        // The second form passes only the bare name together with the folder as the directory
        // argument, so the lookup must also search that folder.
        EXPECT_EQ(ShellServices().ShellExecute("open", name, "", s, kSwShow), result) << name << " in the folder given";
    }
    const std::string log = ReadHostFile(windows.Root() / "shell.log");
    // The log line holds the tab-separated fields result, verb, file, parameters, directory and
    // show value. This one comes from the second call for "noext", the one with the verb "open".
    EXPECT_NE(log.find("ShellExecute\t31\topen\tnoext\t\t" + s + "\t5\n"), std::string::npos) << log;
}

TEST_F(VirtualWindowsTest, UnquotedProgramPathsAreTriedBlankByBlank) {
    const std::string s = windows.Scratch();
    ASSERT_TRUE(Files().CreateDirectory(s + "My App"));
    ASSERT_TRUE(Files().CreateDirectory(s + "My App\\sub dir"));
    windows.WriteFileBytes(s + "My App\\sub dir\\run.exe", "MZ");
    // The unquoted line is cut at each blank in turn until a prefix names a program. Here "...\My"
    // and "...\My App\sub" are rejected before "...\My App\sub dir\run.exe" is found.
    EXPECT_TRUE(ShellServices().RunProcess(s + "My App\\sub dir\\run.exe --x", kSwShow, false));
    // Leading blanks, doubled blanks and a missing ".exe" are all tolerated on the unquoted path.
    EXPECT_TRUE(ShellServices().RunProcess("  " + s + "My App\\sub dir\\run  --x  y", kSwShow, false));
    // The only prefix that exists is a folder, and no later prefix names a file, so the call
    // fails.
    EXPECT_FALSE(ShellServices().RunProcess(s + "My App\\sub dir --x", kSwShow, false)) << "a folder is no program";
    // Quoted: the quoted part alone, ".exe" implied.
    EXPECT_TRUE(ShellServices().RunProcess("\"" + s + "My App\\sub dir\\run\" --x y", kSwShow, false));
    // With quotes, only the quoted text is tried. "My App\sub" is a folder, so the call fails even
    // though the whole line would name a real file.
    EXPECT_FALSE(ShellServices().RunProcess("\"" + s + "My App\\sub\" dir\\run.exe", kSwShow, false));
}

TEST_F(VirtualWindowsTest, SettingAFileTimeNeedsWriteAccess) {
    // As on Windows (FILE_WRITE_ATTRIBUTES); Wine lets a read handle through.
    windows.WriteFileBytes(windows.Scratch() + "t.txt", "t");
    // The handle is opened for reading only, so SetDosTime below must refuse, and the stored time
    // must stay as it was read.
    auto reader = Files().Open(windows.Scratch() + "t.txt", OpenMode::Read);
    ASSERT_NE(reader, nullptr);
    const int32_t before = reader->GetDosTime();
    EXPECT_FALSE(reader->SetDosTime(static_cast<int32_t>(0x25010000)));
    EXPECT_EQ(reader->GetDosTime(), before);
}

// DOS times are local times: the conversion must give what mktime gives in every zone,
// on ordinary days and on the days the clocks change (POSIX zone rules, no zone files).
TEST(HostFileTimes, DosTimesConvertAsMktimeInEveryZone) {
    // The saved zone is restored after the loops, so later tests see the process's original TZ.
    const char* saved = std::getenv("TZ");
    const std::string savedZone = saved ? saved : "";
    // Packs a local date into DOS fields: years since 1980 from bit 25, month from bit 21, day
    // from bit 16, hour from bit 11 and minute from bit 5. The seconds field stays zero. For
    // example, 1999-01-01 00:30 gives (19<<25)|(1<<21)|(1<<16)|(0<<11)|(30<<5).
    const auto dos = [](int year, int month, int day, int hour, int minute) {
        return static_cast<int32_t>(((year - 1980) << 25) | (month << 21) | (day << 16) | (hour << 11) | (minute << 5));
    };
    // The zones cover plain UTC, daylight saving in each hemisphere, a half-hour offset whose
    // summer time spans the new year, and a negative half-hour offset with no summer time. All are
    // POSIX TZ strings, so no zone database is needed.
    for (const char* zone : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
                             "<-0330>3:30"}) {
        SCOPED_TRACE(zone);
        ::setenv("TZ", zone, 1);
        ::tzset();
        // 1980 is the first year a DOS time can hold. 2037 and 2100 sit near and beyond the 32-bit
        // Unix range, which is why the expected values are compared as 64-bit.
        for (int year : {1980, 1999, 2024, 2037, 2100}) {
            for (int month = 1; month <= 12; ++month) {
                // The last Sunday, the first Sundays and an ordinary day hold the changes above.
                for (int day : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 25, 26, 27, 28, 29, 30, 31}) {
                    // Every hour is tried, including the hour skipped in spring and the hour
                    // repeated in autumn, where the conversion must choose what mktime chooses.
                    for (int hour = 0; hour < 24; ++hour) {
                        struct tm local {};
                        local.tm_year = year - 1900;
                        local.tm_mon = month - 1;
                        local.tm_mday = day;
                        local.tm_hour = hour;
                        local.tm_min = 30;
                        // -1 lets mktime decide whether summer time applies. The backend's
                        // conversion must reach the same decision, above all in repeated hours.
                        local.tm_isdst = -1;
                        // Impossible dates are skipped because mktime would normalise them
                        // (February 30 becomes March 2) while the DOS value keeps day 30. Every
                        // February 29 is skipped too, even in leap years.
                        if (day > 28 && month == 2) continue;
                        if (day == 31 && (month == 4 || month == 6 || month == 9 || month == 11)) continue;
                        const int64_t expected = static_cast<int64_t>(mktime(&local));
                        // With 5 zones, 5 years, 12 months, 20 days and 24 hours this is up to
                        // 144000 checks, so ASSERT stops at the first mismatch instead of flooding
                        // the output.
                        ASSERT_EQ(host::UnixFromDosTime(dos(year, month, day, hour, 30)), expected)
                            << year << "-" << month << "-" << day << " " << hour << ":30";
                    }
                }
            }
        }
    }
    if (saved) ::setenv("TZ", savedZone.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

TEST_F(VirtualWindowsTest, NoWindowsPathLeavesTheRoot) {
    const auto root = windows.Root();
    // /tmp/x may be someone else's; only a folder this test makes counts.
    const bool outsideBefore = std::filesystem::exists(root.parent_path() / "x");
    // The paths climb out with "..", as a drive-relative "C:..", with forward slashes, through
    // "..." and a blank component, and on a drive that has no folder.
    const std::string paths[] = {"C:\\..\\..\\etc\\passwd", "..\\..\\..\\..", "C:\\a\\..\\..\\..\\x", "\\..\\x",
                                 "C:..\\..\\x",           "C:\\...\\x",     "C:/../../x",          "C:\\ \\..\\..\\x",
                                 "C:\\.\\.\\..",          "z:\\..\\.."};
    for (const auto& path : paths) {
        const auto host = HostPathOf(path);
        // An empty host path means the name was refused. Any path that is mapped must lie
        // lexically below the root.
        if (!host.empty()) {
            EXPECT_TRUE(Inside(host, root)) << path << " -> " << host;
        }
        // Even when creating a file succeeds, it must have landed below the root. The handle is
        // closed at the end of the if.
        if (auto file = Files().Open(path, OpenMode::Create)) {
            EXPECT_TRUE(Inside(HostPathOf(path), root)) << path;
        }
    }
    // Checked only when no "x" existed beside the root before the test, so that an unrelated
    // folder cannot cause a failure.
    if (!outsideBefore) {
        EXPECT_FALSE(std::filesystem::exists(root.parent_path() / "x"));
    }
}

TEST_F(VirtualWindowsTest, AttributesLiveBesideTheFilesUnseen) {
    const std::string s = windows.Scratch();
    windows.WriteFileBytes(s + "secret.txt", "s");
    // This writes the record into the folder's ":attributes" side file, which the checks below
    // must never expose.
    ASSERT_TRUE(Files().SetAttributes(s + "secret.txt", faHidden | faReadOnly));
    // The side file can neither be found nor named.
    const auto all = Files().Find(s + "*", faAnyFile);
    // The side file name contains a colon, so no listed name may contain one.
    for (const auto& rec : all) EXPECT_EQ(rec.Name.find(':'), std::string::npos) << rec.Name;
    EXPECT_EQ(all.size(), 3u);
    // The side file cannot be reached by naming it through a Windows path either.
    EXPECT_EQ(Files().GetAttributes(s + ":attributes"), kInvalidAttributes);
    // Renaming the folder takes the attributes along.
    ASSERT_TRUE(Files().RenameFile(s.substr(0, s.size() - 1), "C:\\Moved"));
    EXPECT_EQ(Files().GetAttributes("C:\\Moved\\SECRET.TXT") & 0x3F, faHidden | faReadOnly);
}

TEST_F(VirtualWindowsTest, ShortNamesFollowTheWindowsPattern) {
    const std::string s = windows.Scratch();
    for (const char* name : {"Program Files", "ProgramData", "Programming.notes", "a.b.c.txt", "+plus;semi.html"})
        windows.WriteFileBytes(s + name, "x");
    // Short names are numbered per base and extension in the order they are first needed. "Program
    // Files" and "ProgramData" share PROGRA and take ~1 and ~2, while "Programming.notes" takes ~1
    // again because PROGRA~1.NOT is a different name. Inner dots are dropped, the extension is cut
    // to three letters, and '+' and ';' become '_'.
    const std::string expected[][2] = {{"Program Files", "PROGRA~1"},
                                       {"ProgramData", "PROGRA~2"},
                                       {"Programming.notes", "PROGRA~1.NOT"},
                                       {"a.b.c.txt", "ABC~1.TXT"},
                                       {"+plus;semi.html", "_PLUS_~1.HTM"}};
    for (const auto& [name, shortName] : expected)
        EXPECT_EQ(Files().GetShortPathName(s + name), Files().GetShortPathName(s) + shortName) << name;
    // Handed-out short names stay put when more names arrive.
    windows.WriteFileBytes(s + "Program Apps", "x");
    EXPECT_EQ(Files().GetShortPathName(s + "Program Files"), Files().GetShortPathName(s) + "PROGRA~1");
    EXPECT_EQ(Files().GetShortPathName(s + "Program Apps"), Files().GetShortPathName(s) + "PROGRA~3");
    // A short name opens the file like its long name, and in lower case too.
    EXPECT_EQ(windows.ReadFileText(s + "progra~3"), "x");
    // A record of a short name alone keeps the default attributes ("-").
    EXPECT_NE(ReadHostFile(HostPathOf(s) / ":attributes").find("-\tPROGRA~1\tProgram Files\n"), std::string::npos);
}

// The backend keeps what it has read of a folder between calls; a change made to the
// folder from outside in between must be seen by the very next call.
TEST_F(VirtualWindowsTest, FolderChangesMadeFromOutsideAreSeenByTheNextCall) {
    namespace fs = std::filesystem;
    using Step = std::function<void(const std::string&)>;
    // Each case names what it checks, fills the backend's view through the backend, changes the
    // host folder directly, and then checks through the backend again.
    struct Case {
        const char* What;
        Step Before;                                 // through the backend
        std::function<void(const fs::path&)> Outside;  // on the host folder
        Step Check;                                  // through the backend again
    };
    auto& files = Files();
    const Case cases[] = {
        {"a name made in another letter case is found",
         [&](const std::string& s) { EXPECT_EQ(files.GetAttributes(s + "data.txt"), kInvalidAttributes); },
         [](const fs::path& h) { std::ofstream(h / "DATA.TXT") << "x"; },
         [&](const std::string& s) {
             // A file made outside gets the default faArchive and is found under a name differing
             // only in letter case.
             EXPECT_EQ(files.GetAttributes(s + "data.txt"), faArchive);
             EXPECT_EQ(windows.ReadFileText(s + "Data.Txt"), "x");
             // A folder cannot be made over an existing file of the same name in any letter case.
             EXPECT_FALSE(files.CreateDirectory(s + "data.txt"));
         }},
        {"a folder removed is gone and can be made again",
         [&](const std::string& s) { ASSERT_TRUE(files.CreateDirectory(s + "Long folder name")); },
         [](const fs::path& h) { fs::remove(h / "Long folder name"); },
         [&](const std::string& s) {
             EXPECT_EQ(files.GetAttributes(s + "long folder name"), kInvalidAttributes);
             EXPECT_TRUE(files.CreateDirectory(s + "LONG FOLDER NAME"));
             // The folder made again takes the new spelling, and its short name starts again at ~1
             // because the removed folder's record is gone.
             EXPECT_EQ(HostPathOf(s + "long folder name").filename(), "LONG FOLDER NAME");
             EXPECT_EQ(files.GetShortPathName(s + "long folder name"), files.GetShortPathName(s) + "LONGFO~1");
         }},
        {"a folder renamed takes no short name along",
         [&](const std::string& s) { ASSERT_TRUE(files.CreateDirectory(s + "Long folder name")); },
         [](const fs::path& h) { fs::rename(h / "Long folder name", h / "Other"); },
         [&](const std::string& s) {
             // The short name stayed with the old long name, so it reaches nothing after the
             // rename.
             EXPECT_EQ(files.GetAttributes(s + "LONGFO~1"), kInvalidAttributes);
             EXPECT_EQ(files.GetAttributes(s + "OTHER"), faDirectory);
         }},
        {"a short name taken from outside is not handed out again",
         [&](const std::string& s) { ASSERT_TRUE(files.CreateDirectory(s + "Long folder one")); },
         [](const fs::path& h) { fs::create_directory(h / "longfo~2"); },
         [&](const std::string& s) {
             // "Long folder one" took ~1 and "longfo~2" exists on disk, so the next free number is
             // ~3.
             ASSERT_TRUE(files.CreateDirectory(s + "Long folder two"));
             EXPECT_EQ(files.GetShortPathName(s + "Long folder two"), files.GetShortPathName(s) + "LONGFO~3");
         }},
        {"attributes written into the side file count",
         [&](const std::string& s) {
             windows.WriteFileBytes(s + "a.txt", "x");
             EXPECT_EQ(files.GetAttributes(s + "a.txt"), faArchive);
         },
         [](const fs::path& h) { std::ofstream(h / ":attributes", std::ios::binary) << "1\t\ta.txt\n"; },
         [&](const std::string& s) {
             EXPECT_EQ(files.GetAttributes(s + "A.TXT"), faReadOnly);
             // Read-only attributes from the side file are enforced: opening the file read-write
             // is refused.
             EXPECT_EQ(files.Open(s + "a.txt", OpenMode::ReadWrite), nullptr);
         }},
        {"a side file removed takes its records along",
         [&](const std::string& s) {
             windows.WriteFileBytes(s + "a.txt", "x");
             ASSERT_TRUE(files.SetAttributes(s + "a.txt", faHidden));
         },
         [](const fs::path& h) { fs::remove(h / ":attributes"); },
         [&](const std::string& s) { EXPECT_EQ(files.GetAttributes(s + "a.txt"), faArchive); }},
        {"a folder whose parent was replaced is read afresh",
         [&](const std::string& s) {
             ASSERT_TRUE(files.CreateDirectory(s + "Top"));
             ASSERT_TRUE(files.CreateDirectory(s + "Top\\Sub"));
             windows.WriteFileBytes(s + "Top\\Sub\\Inner.txt", "1");
             EXPECT_EQ(files.GetAttributes(s + "top\\sub\\inner.txt"), faArchive);
         },
         [](const fs::path& h) {
             // Both the parent and the child are replaced, so everything known about "Top\Sub"
             // must be dropped, not only the entry for "Top".
             fs::rename(h / "Top", h / "Old");
             fs::create_directories(h / "Top" / "Sub");
             std::ofstream(h / "Top" / "Sub" / "OTHER.TXT") << "2";
         },
         [&](const std::string& s) {
             EXPECT_EQ(files.GetAttributes(s + "top\\sub\\inner.txt"), kInvalidAttributes);
             EXPECT_EQ(windows.ReadFileText(s + "top\\sub\\other.txt"), "2");
             EXPECT_EQ(windows.ReadFileText(s + "old\\sub\\INNER.TXT"), "1");
         }},
        {"a folder replaced by a file of its name is a file",
         [&](const std::string& s) {
             ASSERT_TRUE(files.CreateDirectory(s + "Box"));
             windows.WriteFileBytes(s + "Box\\In.txt", "1");
             EXPECT_EQ(files.GetAttributes(s + "box\\in.txt"), faArchive);
         },
         [](const fs::path& h) {
             // A folder replaced by a plain file: paths below it are refused for reading, creating
             // and making folders.
             fs::remove_all(h / "Box");
             std::ofstream(h / "Box") << "file";
         },
         [&](const std::string& s) {
             EXPECT_EQ(files.GetAttributes(s + "box\\in.txt"), kInvalidAttributes);
             EXPECT_EQ(files.Open(s + "box\\in.txt", OpenMode::Create), nullptr);
             EXPECT_FALSE(files.CreateDirectory(s + "box\\Deeper"));
             EXPECT_EQ(files.GetAttributes(s + "BOX"), faArchive);
             EXPECT_EQ(windows.ReadFileText(s + "box"), "file");
         }},
        {"a file replaced by a folder of its name is a folder",
         [&](const std::string& s) {
             windows.WriteFileBytes(s + "Box", "file");
             EXPECT_EQ(files.GetAttributes(s + "box"), faArchive);
             EXPECT_EQ(files.Open(s + "box\\in.txt", OpenMode::Create), nullptr);
         },
         [](const fs::path& h) {
             // The reverse case: the name that was a file is now a folder, so paths below it open
             // and new folders can be made in it.
             fs::remove(h / "Box");
             fs::create_directory(h / "Box");
             std::ofstream(h / "Box" / "In.txt") << "2";
         },
         [&](const std::string& s) {
             EXPECT_EQ(files.GetAttributes(s + "BOX"), faDirectory);
             EXPECT_EQ(windows.ReadFileText(s + "box\\in.txt"), "2");
             EXPECT_TRUE(files.CreateDirectory(s + "box\\Deeper"));
             EXPECT_EQ(files.GetAttributes(s + "box\\deeper"), faDirectory);
         }},
        {"a link put in place of a folder is not followed",
         [&](const std::string& s) {
             ASSERT_TRUE(files.CreateDirectory(s + "Box"));
             windows.WriteFileBytes(s + "Box\\In.txt", "1");
             EXPECT_EQ(files.GetAttributes(s + "box\\in.txt"), faArchive);
         },
         [](const fs::path& h) {
             fs::rename(h / "Box", h / "Real");
             // The link points at the folder's new name, so the path through "Box" would reach
             // In.txt if the link were followed.
             fs::create_directory_symlink("Real", h / "Box");
         },
         [&](const std::string& s) {
             EXPECT_EQ(files.GetAttributes(s + "box\\in.txt"), kInvalidAttributes);
             // It is seen as the link it is: a link to a folder, never entered.
             EXPECT_EQ(files.GetAttributes(s + "box"), faReparsePoint | faDirectory);
             EXPECT_EQ(windows.ReadFileText(s + "real\\in.txt"), "1");
         }},
    };
    // Each case runs in its own folder, caseN, so names and remembered folder state never mix
    // between cases.
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string folder = windows.Scratch() + "case" + std::to_string(++number);
        ASSERT_TRUE(files.CreateDirectory(folder));
        const std::string s = folder + "\\";
        // An ASSERT inside a step returns only from that lambda, so the later steps still run.
        // Exceptions, such as those from filesystem calls, are turned into failures so that the
        // remaining cases still run.
        try {
            c.Before(s);
            c.Outside(HostPathOf(s));
            c.Check(s);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// A drive's folder below the root is kept between calls as well: replaced or removed from
// outside, the next call sees the new one, or no drive.
TEST_F(VirtualWindowsTest, ADriveFolderChangedFromOutsideIsSeenByTheNextCall) {
    namespace fs = std::filesystem;
    // The drive folder is made directly on the host, and the first file is written through the
    // backend so that the backend has read the folder.
    const fs::path drive = windows.Root() / "d";
    fs::create_directories(drive);
    windows.WriteFileBytes("D:\\Old.txt", "1");
    EXPECT_EQ(Files().GetAttributes("D:\\old.txt"), faArchive);

    // The drive folder is swapped out under the backend. The old file must vanish and the new one
    // must be found case-insensitively.
    fs::rename(drive, windows.Root() / "d-old");
    fs::create_directories(drive);
    std::ofstream(drive / "NEW.TXT") << "2";
    EXPECT_EQ(Files().GetAttributes("D:\\old.txt"), kInvalidAttributes);
    EXPECT_EQ(windows.ReadFileText("D:\\new.txt"), "2");

    // With no "d" folder left, D: is no drive at all: nothing is found and nothing can be created.
    fs::remove_all(drive);
    EXPECT_EQ(Files().GetAttributes("D:\\new.txt"), kInvalidAttributes);
    EXPECT_EQ(Files().Open("D:\\new.txt", OpenMode::Create), nullptr);
}

// Windows names are bytes of code page 1252; the host names of the files are their UTF-8
// form, and a host name the code page cannot hold has no Windows name.
TEST_F(VirtualWindowsTest, NamesAreWindows1252OnTheWindowsSideAndUtf8OnTheHost) {
    struct Case {
        std::string windowsName, hostName;
    };
    // Each pair holds the Windows bytes and the expected host spelling. The third pair maps bytes
    // the code page leaves unassigned to code points of the same value.
    const Case cases[] = {{"Zo\xEB caf\xE9.txt", "Zoë café.txt"},
                          {"\x80uro \xDF \x9C.txt", "€uro ß œ.txt"},
                          {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
                          {"plain.txt", "plain.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hostName);
        EXPECT_EQ(HostNameOfWindows(c.windowsName), c.hostName);
        EXPECT_EQ(WindowsNameOfHost(c.hostName), c.windowsName);
    }
    // A host name with characters outside the code page, or bytes that are not well-formed UTF-8,
    // has no Windows name.
    for (const char* foreign : {"日本.txt", "\xFF\xFE", "caf\xC3"})
        EXPECT_EQ(WindowsNameOfHost(foreign), std::nullopt) << foreign;

    const std::string s = windows.Scratch();
    windows.WriteFileBytes(s + "Zo\xEB.txt", "z");
    // The file written under a code page name is stored on the host under its UTF-8 name.
    EXPECT_EQ(ReadHostFile(HostPathOf(s) / "Zoë.txt"), "z");
    // The pattern is matched without regard to letter case, and the found name is returned in its
    // code page form.
    const auto found = Files().Find(s + "zo*.txt", faAnyFile);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Name, "Zo\xEB.txt");
}

TEST_F(VirtualWindowsTest, RegistryFileIsReadableRegedit4) {
    auto key = Reg().OpenKey(RootKey::LocalMachine, "Software\\Vendor\\App", true);
    ASSERT_NE(key, nullptr);
    // On disk, backslashes and double quotes inside values are escaped with a backslash, as the
    // find below expects.
    key->WriteString("Path", "C:\\Program Files\\\"App\"");
    // The empty value name is the key's default value, written as "@=".
    key->WriteString("", "default");
    // A string containing CR LF is stored as hex(1) bytes with a trailing zero, so the line break
    // cannot split the line in the file. It still reads back as the original text.
    key->WriteString("Lines", "one\r\ntwo");
    // Integers are written as dword with eight hex digits, so 16 appears as 00000010.
    key->WriteInteger("Count", 16);
    const std::string text = ReadHostFile(windows.Root() / "registry.reg");
    // rfind with position 0 is true only when the file starts with the header.
    EXPECT_EQ(text.rfind("REGEDIT4\r\n\r\n", 0), 0u);
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Vendor\\App]\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Path\"=\"C:\\\\Program Files\\\\\\\"App\\\"\"\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("@=\"default\"\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Count\"=dword:00000010\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Lines\"=hex(1):6f,6e,65,0d,0a,74,77,6f,00\r\n"), std::string::npos) << text;
    EXPECT_EQ(key->ReadString("Lines"), "one\r\ntwo");

    // A registry written by hand (continued hex lines, values of other types) reads too.
    std::ofstream(windows.Root() / "registry.reg", std::ios::binary)
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Hand]\n\"Text\"=\"hand \\\"made\\\"\"\n"
           "\"Wrapped\"=hex(2):41,42,\\\n  43,00\n\"Broken\"=dword:zz\n";
    // A file written by hand with LF line ends replaces the registry. The key is opened in another
    // letter case, so key lookup ignores case.
    auto hand = Reg().OpenKey(RootKey::CurrentUser, "software\\hand", false);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->ReadString("text"), "hand \"made\"");
    // A hex line ending in a backslash continues on the next line after leading blanks, and hex(2)
    // data reads as a string without its trailing zero.
    EXPECT_EQ(hand->ReadString("Wrapped"), "ABC");
    // A dword value that cannot be parsed is left out, while the rest of the key still loads.
    EXPECT_FALSE(hand->ValueExists("Broken"));
}

TEST_F(VirtualWindowsTest, ProgramsAndRestartsAreRecordedNotRun) {
    const std::string s = windows.Scratch();
    windows.WriteFileBytes(s + "tool.exe", "MZ");
    // Programs are only logged, never started. The true argument appears in the log as "wait".
    EXPECT_TRUE(ShellServices().RunProcess("\"" + s + "tool.exe\" /quiet", kSwShow, true));
    EXPECT_TRUE(ShellServices().RunProcess(s + "tool /x", kSwShow, false)) << "\".exe\" is implied";
    EXPECT_FALSE(ShellServices().RunProcess("nosuch.exe", kSwShow, true));
    // Any result above 32 means success. Here the bare name is found through the directory
    // argument.
    EXPECT_GT(ShellServices().ShellExecute("", "tool.exe", "-a", s, kSwShowNormal), 32);
    const std::string log = ReadHostFile(windows.Root() / "shell.log");
    // CreateProcess lines hold the outcome, the show value, the wait flag and the command line
    // exactly as it was passed.
    EXPECT_NE(log.find("CreateProcess\tstarted\t5\twait\t\"" + s + "tool.exe\" /quiet\n"), std::string::npos) << log;
    EXPECT_NE(log.find("CreateProcess\tfailed\t5\twait\tnosuch.exe\n"), std::string::npos) << log;
    // An empty verb stays empty in the log.
    EXPECT_NE(log.find("ShellExecute\t42\t\ttool.exe\t-a\t" + s + "\t1\n"), std::string::npos) << log;

    EXPECT_TRUE(Sys().ExitWindowsEx(kEwxReboot));
    // The refusal flags make the next calls fail. The refused shutdown adds no line, so
    // restart.log holds only the reboot, with its flag in hex.
    CurrentHostRefusals().ExitWindows = true;
    EXPECT_FALSE(Sys().ExitWindowsEx(kEwxShutdown));
    CurrentHostRefusals().Privileges = true;
    EXPECT_FALSE(Sys().SetPrivilege("SeShutdownPrivilege", true));
    EXPECT_EQ(ReadHostFile(windows.Root() / "restart.log"), "ExitWindowsEx 0x00000002\n");
}

TEST_F(VirtualWindowsTest, ShellLinkReadsBackWithLnkinfo) {
    // An external tool is needed to read the link back, so the test is skipped when it is missing.
    if (std::system("command -v lnkinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
    const std::string s = windows.Scratch();
    // The target name carries a code page byte so that the check below covers how names are
    // encoded inside the link.
    windows.WriteFileBytes(s + "Caf\xE9 App.exe", "MZ-program");
    ShellLink link;
    link.Target = s + "Caf\xE9 App.exe";
    link.WorkingDirectory = s;
    // The icon file is never created; only its path is stored in the link.
    link.IconFile = s + "icons.dll";
    link.IconIndex = 0;
    ASSERT_TRUE(ShellServices().SaveShellLink(s + "Shortcut.lnk", link));

    const auto out = windows.Root() / "lnkinfo.txt";
    // The host path is quoted because the root may contain blanks, and all output goes to a file
    // so it can be shown on failure.
    const std::string command = "lnkinfo '" + HostPathOf(s + "Shortcut.lnk").string() + "' >'" + out.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadHostFile(out);
    const std::string report = ReadHostFile(out);
    // lnkinfo prints text as UTF-8.
    EXPECT_NE(report.find("Local path\t\t\t: C:\\Scratch\\Caf\xC3\xA9 App.exe"), std::string::npos) << report;
    EXPECT_NE(report.find("Working directory\t\t: C:\\Scratch\\"), std::string::npos) << report;
    EXPECT_NE(report.find("Icon location\t\t\t: C:\\Scratch\\icons.dll"), std::string::npos) << report;
    // "MZ-program" is 10 bytes long, so the link records the target's size at the time it was
    // saved.
    EXPECT_NE(report.find("File size\t\t\t: 10 bytes"), std::string::npos) << report;
}

// A host folder given a drive letter is used in place: its files are read where they lie,
// a read-only drive takes no change and gets no side file, a writable one behaves as any
// drive of the root.
TEST_F(VirtualWindowsTest, HostFolderAsDrive) {
    // The folder lies beside the root, not inside it, to show that a mapped drive reaches beyond
    // the root. Cleanup removes it when the test ends, even after a failed ASSERT.
    const auto media = windows.Root().parent_path() / (windows.Root().filename().string() + "-media");
    std::filesystem::create_directories(media / "Sub");
    std::ofstream(media / "DISK.001", std::ios::binary) << "segment one";
    std::ofstream(media / "Sub" / "A Long File Name.txt", std::ios::binary) << "x";
    struct Cleanup {
        std::filesystem::path folder;
        ~Cleanup() { std::filesystem::remove_all(folder); }
    } cleanup{media};

    EXPECT_FALSE(MapHostDrive('1', media, true)) << "not a letter";
    EXPECT_FALSE(MapHostDrive('Q', media / "missing", true)) << "not a folder";
    ASSERT_TRUE(MapHostDrive('d', media, true));
    EXPECT_EQ(HostPathOf("D:\\disk.001"), media / "DISK.001") << "names found without letter case";
    auto file = Files().Open("d:\\Disk.001", OpenMode::Read);
    ASSERT_NE(file, nullptr);
    char text[32] = {};
    // The buffer was zeroed and is larger than the 11 bytes read, so it ends in a terminator for
    // the string comparison.
    EXPECT_EQ(file->Read(text, sizeof text), 11);
    EXPECT_EQ(std::string(text), "segment one");
    // Closing the handle here means no open file remains during the write attempts below.
    file.reset();
    // A short name is produced even on a read-only drive without writing a side file, as the
    // listing below confirms.
    EXPECT_EQ(Files().GetShortPathName("D:\\Sub\\A Long File Name.txt"), "D:\\Sub\\ALONGF~1.TXT");
    EXPECT_EQ(Files().Find("D:\\*.*", faAnyFile).size(), 2u) << "DISK.001 and Sub";
    int64_t free = -1;
    EXPECT_TRUE(Files().GetDiskFreeSpace("D:\\", free));
    // A read-only drive reports zero free bytes.
    EXPECT_EQ(free, 0);

    // Every change is refused.
    EXPECT_EQ(Files().Open("D:\\DISK.001", OpenMode::ReadWrite), nullptr);
    EXPECT_EQ(Files().Open("D:\\DISK.001", OpenMode::Create), nullptr);
    EXPECT_EQ(Files().Open("D:\\new.txt", OpenMode::Create), nullptr);
    EXPECT_FALSE(Files().DeleteFile("D:\\DISK.001"));
    EXPECT_FALSE(Files().RenameFile("D:\\DISK.001", "D:\\disk.002"));
    EXPECT_FALSE(Files().RenameFile("D:\\DISK.001", "C:\\disk.001"));
    EXPECT_FALSE(Files().SetAttributes("D:\\DISK.001", faReadOnly));
    EXPECT_FALSE(Files().CreateDirectory("D:\\New"));
    EXPECT_FALSE(Files().RemoveDirectory("D:\\Sub"));
    std::set<std::string> names;
    // A recursive listing shows that none of the refused calls left a side file anywhere in the
    // mapped folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(media)) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"DISK.001", "Sub", "A Long File Name.txt"})) << "no side file written";
    EXPECT_EQ(ReadHostFile(media / "DISK.001"), "segment one");

    // A writable drive: changes land in the folder itself.
    ASSERT_TRUE(MapHostDrive('E', media / "Sub", false));
    // A write to the writable drive lands directly in the mapped host folder, and deleting the
    // file removes it there.
    windows.WriteFileBytes("E:\\made.txt", "made");
    EXPECT_EQ(ReadHostFile(media / "Sub" / "made.txt"), "made");
    EXPECT_TRUE(Files().DeleteFile("E:\\made.txt"));
    EXPECT_FALSE(std::filesystem::exists(media / "Sub" / "made.txt"));
}

// A file open for reading is taken from the system in large blocks; positions, seeks and
// reads across the blocks give the bytes of the file as they lie.
TEST_F(VirtualWindowsTest, ReadsAndSeeksAcrossLargeBlocks) {
    std::string bytes(300000, '\0');
    // The byte pattern changes with position and does not repeat after a short period, so data
    // from a wrong offset cannot compare equal by chance.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    windows.WriteFileBytes("C:\\big.bin", bytes);
    auto file = Files().Open("C:\\big.bin", OpenMode::Read);
    ASSERT_NE(file, nullptr);
    // Seeks from the start and checks the returned position, then keeps only as many bytes as Read
    // returned, treating a negative count as none.
    const auto readAt = [&](int64_t position, int32_t count) {
        std::string got(static_cast<size_t>(count), '\0');
        EXPECT_EQ(file->Seek(position, SeekOrigin::Begin), position);
        const int32_t n = file->Read(got.data(), count);
        got.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return got;
    };
    char first[100];
    ASSERT_EQ(file->Read(first, 100), 100);
    EXPECT_EQ(std::string(first, 100), bytes.substr(0, 100));
    EXPECT_EQ(file->Seek(0, SeekOrigin::Current), 100);
    // A relative seek back by 50 from position 100 must land at 50, and reading must resume from
    // there.
    EXPECT_EQ(file->Seek(-50, SeekOrigin::Current), 50) << "back inside the block";
    ASSERT_EQ(file->Read(first, 100), 100);
    EXPECT_EQ(std::string(first, 100), bytes.substr(50, 100));
    EXPECT_EQ(file->Seek(0, SeekOrigin::Current), 150);
    // Reads that cross a block, a read larger than a block, a seek far back and one past the end.
    EXPECT_EQ(readAt(131000, 2000), bytes.substr(131000, 2000));
    EXPECT_EQ(readAt(1000, 200000), bytes.substr(1000, 200000));
    EXPECT_EQ(readAt(10, 10), bytes.substr(10, 10));
    // Only 10 bytes remain after 299990, so the read is cut short and the result equals the tail
    // of the file.
    EXPECT_EQ(readAt(299990, 100), bytes.substr(299990));
    EXPECT_EQ(file->Seek(-100, SeekOrigin::End), 299900);
    EXPECT_EQ(file->Read(first, 100), 100);
    EXPECT_EQ(std::string(first, 100), bytes.substr(299900));
    // Reading at the end of the file returns 0, not an error.
    EXPECT_EQ(file->Read(first, 100), 0);
    // A seek before the start returns -1.
    EXPECT_EQ(file->Seek(-1, SeekOrigin::Begin), -1);
    EXPECT_EQ(file->Seek(0, SeekOrigin::Current), 300000) << "a failed seek leaves the position";
    EXPECT_EQ(file->Size(), 300000);
}

}  // namespace
}  // namespace tarnwick::platform
