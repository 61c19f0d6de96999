// setup.exe from install media, started as a package manager starts it: silently, with an
// install log, then uninstalled with the quiet command that the installation registered.
// Neither run may show a window; both end with status 0; the installation is complete in
// between and gone afterwards (the files below the Windows folder, which may be shared,
// stay: a silent uninstall answers No to removing them).
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const kTitle = "Tarnwick Sample Application 1.0";
const char* const kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnwick Sample Application 1.0";

// A Linux path as this Windows sees it (drive Z:).
std::string WindowsPath(std::string path) {
    if (path.empty() || path[0] != '/') return path;
    for (auto& c : path)
        if (c == '/') c = '\\';
    return "Z:" + path;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A value of a key below root: a string (REG_SZ) or a DWORD as decimal text; empty when
// missing. found tells a missing key or value apart.
std::string RegistryValue(HKEY root, const std::string& key, const std::string& name, bool* found = nullptr) {
    HKEY handle = nullptr;
    if (found) *found = false;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return {};
    char data[2048] = {};
    DWORD size = sizeof data - 1, type = 0;
    const LONG status = RegQueryValueExA(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS) return {};
    if (found) *found = true;
    if (type == REG_DWORD) return std::to_string(*reinterpret_cast<DWORD*>(data));
    return std::string(data);
}

bool KeyExists(HKEY root, const std::string& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

struct WatchedRun {
    bool Ended = false;
    DWORD ExitCode = 0xFFFFFFFF;
    std::vector<std::string> Windows;  // class names of visible windows the program showed
    bool CommonControls = false;       // the program loaded the window toolkit's comctl32
};

// The process has comctl32.dll loaded.
bool HasCommonControls(DWORD processId) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    MODULEENTRY32 module = {};
    module.dwSize = sizeof module;
    bool found = false;
    for (BOOL more = Module32First(snapshot, &module); more && !found; more = Module32Next(snapshot, &module))
        found = lstrcmpiA(module.szModule, "comctl32.dll") == 0;
    CloseHandle(snapshot);
    return found;
}

// Starts the command line in folder and waits up to three minutes for it to end, looking
// at the windows of the process every 20 ms.
WatchedRun RunWatched(const std::string& commandLine, const std::string& folder) {
    WatchedRun run;
    std::string line = commandLine;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &process))
        return run;
    struct Search {
        DWORD Id;
        std::vector<std::string>* Seen;
    } search{process.dwProcessId, &run.Windows};
    for (int round = 0; round < 9000 && !run.Ended; ++round) {
        run.Ended = WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0;
        if (!run.Ended && !run.CommonControls) run.CommonControls = HasCommonControls(process.dwProcessId);
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner != s->Id || !IsWindowVisible(window)) return TRUE;
                char name[64] = {}, text[256] = {};
                GetClassNameA(window, name, sizeof name);
                GetWindowTextA(window, text, sizeof text);
                s->Seen->push_back(std::string(name) + " \"" + text + "\"");
                // A box waits for an answer: closed, so that the test ends.
                PostMessageA(window, WM_CLOSE, 0, 0);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
    }
    if (!run.Ended) TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &run.ExitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

std::string WindowsDirectory() {
    char dir[MAX_PATH] = {};
    GetWindowsDirectoryA(dir, MAX_PATH);
    return dir;
}

TEST(SilentRoundTrip, InstallsAndUninstallsWithoutAWindow) {
    const char* fromEnvironment = std::getenv("TARNWICK_SILENT_MEDIA");
    if (!fromEnvironment || !*fromEnvironment) GTEST_SKIP() << "TARNWICK_SILENT_MEDIA names no media folder";
    const std::string media = WindowsPath(fromEnvironment) + "\\";
    const std::string windowsDir = WindowsDirectory();
    const std::string scratch = windowsDir + "\\Temp\\";
    const std::string installed = "C:\\Program Files\\Tarnwick Silent Sample\\";
    const std::string log = scratch + "tarnwick silent install.log";
    DeleteFileA(log.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);
    ASSERT_FALSE(Exists(installed + "sample.exe")) << "left over from an earlier run";

    // The switches of an Inno-style unattended install, as a package manager sends them.
    const WatchedRun install = RunWatched("\"" + media + "setup.exe\" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /DIR=\"" +
                                       installed.substr(0, installed.size() - 1) + "\" /LOG=\"" + log + "\"",
                                   media);
    ASSERT_TRUE(install.Ended) << "the silent install did not end within three minutes";
    EXPECT_TRUE(install.Windows.empty()) << "windows shown:\n" << Joined(install.Windows);
    // Nor makes the toolkit's bodies of them: the run keeps its forms in the toolkit's model
    // and never loads the common controls (under Wine they start the desktop process).
    EXPECT_FALSE(install.CommonControls) << "the silent install loaded comctl32.dll";
    const std::string installLog = ReadAll(log);
    ASSERT_EQ(install.ExitCode, 0u) << installLog;

    // What the wizard's install leaves: the files, the uninstall log, shortcuts, the
    // script's INI and registry entries and the complete uninstall entry.
    for (const char* file : {"sample.exe", "README.TXT", "LICENSE.TXT", "docs\\manual.txt", "tools\\helper.exe",
                             "data\\levels\\level1.dat", "setup.exe", "install.cfg", "finstall.cfg", "uninstaller.cfg"})
        EXPECT_TRUE(Exists(installed + file)) << file;
    EXPECT_TRUE(Exists(windowsDir + "\\System\\SAMPLEHK.DLL"));
    const std::string programs = RegistryValue(
        HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Programs");
    ASSERT_FALSE(programs.empty());
    EXPECT_TRUE(Exists(programs + "\\Tarnwick Sample\\Sample Application.lnk")) << programs;
    char theme[64] = {};
    GetPrivateProfileStringA("Settings", "Theme", "", theme, sizeof theme, "SAMPLE.INI");
    EXPECT_STREQ(theme, "Blue");
    EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, "Software\\Sample Software\\Sample", "Version"), "1.0");
    EXPECT_EQ(RegistryValue(HKEY_CURRENT_USER, "Software\\Sample Software\\Sample\\Window", "Width"), "640");

    EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName"), kTitle);
    EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString"),
              "\"" + installed + "setup.exe\" \"" + kTitle + "\"");
    const std::string quiet = RegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, "QuietUninstallString");
    EXPECT_EQ(quiet, "\"" + installed + "setup.exe\" /S \"" + kTitle + "\"");
    EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayIcon"), installed + "setup.exe");
    EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, "InstallLocation"), installed);
    EXPECT_NE(RegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, "EstimatedSize"), "");
    EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, "InstallDate").size(), 8u);
    EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, "NoModify"), "1");
    EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, "NoRepair"), "1");

    // The install log: one line per action.
    for (const std::string& part : std::vector<std::string> {std::string(" start setup (very silent, no restart, directory ") + installed.substr(0, installed.size() - 1) + ")\r\n",
                                   " copied " + installed + "sample.exe\r\n",
                                   " ini " + windowsDir + "\\SAMPLE.INI ([Settings] Theme=Blue)\r\n",
                                   std::string(" registry HKEY_LOCAL_MACHINE\\Software\\Sample Software\\Sample (Version=1.0)\r\n"),
                                   " shortcut " + programs + "\\Tarnwick Sample\\Sample Application.lnk (" + installed + "sample.exe)\r\n",
                                   std::string(" result 0 (success)\r\n")})
        EXPECT_TRUE(Contains(installLog, part)) << part << "\n" << installLog;
    // Nothing of the workspace is left.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((scratch + "twk2000_*").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);

    // The quiet command, run from elsewhere as the list of installed software runs it.
    ASSERT_FALSE(quiet.empty());
    const WatchedRun uninstall = RunWatched(quiet, scratch);
    ASSERT_TRUE(uninstall.Ended) << "the silent uninstall did not end within three minutes";
    EXPECT_TRUE(uninstall.Windows.empty()) << "windows shown:\n" << Joined(uninstall.Windows);
    EXPECT_EQ(uninstall.ExitCode, 0u);

    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Sample Software\\Sample"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Sample Software\\Sample\\Window"));
    EXPECT_FALSE(Exists(programs + "\\Tarnwick Sample"));
    EXPECT_FALSE(Exists(installed + "sample.exe"));
    EXPECT_FALSE(Exists(installed + "uninstaller.cfg"));
    // The self-removal script takes setup.exe and the emptied folder once the program has
    // gone; it runs on its own, so it is given a while.
    for (int wait = 0; wait < 300 && Exists(installed); ++wait) Sleep(100);
    EXPECT_FALSE(Exists(installed)) << "setup.exe or the installation directory is still there";
    // Possibly shared: kept by the silent uninstall's answer No.
    EXPECT_TRUE(Exists(windowsDir + "\\System\\SAMPLEHK.DLL"));
    DeleteFileA((windowsDir + "\\System\\SAMPLEHK.DLL").c_str());
    DeleteFileA((windowsDir + "\\SAMPLE.INI").c_str());
    DeleteFileA((windowsDir + "\\SAMPLEAPP.INI").c_str());
    DeleteFileA(log.c_str());
}

// Two products that put the same library into the Windows folder: each install raises its
// count under SharedDLLs, the first uninstall keeps the library without a question, and
// only the last one asks (the silent answer is No, so it stays).
TEST(SilentRoundTrip, TwoInstallationsShareTheirLibraryUntilTheLastGoes) {
    const char* first = std::getenv("TARNWICK_SILENT_MEDIA");
    const char* second = std::getenv("TARNWICK_SILENT_MEDIA_2");
    if (!first || !*first || !second || !*second) GTEST_SKIP() << "TARNWICK_SILENT_MEDIA(_2) name no media folders";
    const std::string windowsDir = WindowsDirectory();
    const std::string scratch = windowsDir + "\\Temp\\";
    const std::string library = windowsDir + "\\System\\SAMPLEHK.DLL";
    const char* const counts = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
    struct Product {
        std::string Media, Title, Dir, Log;
    } products[] = {
        {WindowsPath(first) + "\\", kTitle, "C:\\Program Files\\Tarnwick Shared One\\", scratch + "shared-one.log"},
        {WindowsPath(second) + "\\", "Tarnwick Sample Tools 1.0", "C:\\Program Files\\Tarnwick Shared Two\\",
         scratch + "shared-two.log"},
    };
    DeleteFileA(library.c_str());
    for (const auto& product : products) {
        const auto install = RunWatched("\"" + product.Media + "setup.exe\" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /DIR=\"" +
                                            product.Dir.substr(0, product.Dir.size() - 1) + "\"",
                                        product.Media);
        ASSERT_TRUE(install.Ended);
        ASSERT_EQ(install.ExitCode, 0u) << product.Title;
    }
    EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, counts, library), "2");

    const auto uninstall = [&](const Product& product) {
        DeleteFileA(product.Log.c_str());
        const auto run = RunWatched("\"" + product.Dir + "setup.exe\" /S /LOG=" + product.Log + " " + product.Title, scratch);
        EXPECT_TRUE(run.Ended);
        EXPECT_EQ(run.ExitCode, 0u) << product.Title;
        return ReadAll(product.Log);
    };
    const std::string firstLog = uninstall(products[0]);
    EXPECT_TRUE(Exists(library));
    EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, counts, library), "1");
    EXPECT_TRUE(Contains(firstLog, " kept " + library + " (still used by 1 other installation(s))\r\n")) << firstLog;
    EXPECT_FALSE(Contains(firstLog, " answered File Possible used by Windows. " + library)) << firstLog;
    // Both uninstalls write the one self-removal script of the Windows folder: the first
    // runs it before the second is started.
    for (int wait = 0; wait < 300 && Exists(products[0].Dir); ++wait) Sleep(100);

    const std::string secondLog = uninstall(products[1]);
    EXPECT_TRUE(Contains(secondLog, " answered File Possible used by Windows. " + library)) << secondLog;
    EXPECT_TRUE(Exists(library)) << "the silent answer is No";
    bool counted = true;
    RegistryValue(HKEY_LOCAL_MACHINE, counts, library, &counted);
    EXPECT_FALSE(counted) << "no installation counts the library any more";

    for (const auto& product : products) {
        for (int wait = 0; wait < 300 && Exists(product.Dir); ++wait) Sleep(100);
        EXPECT_FALSE(Exists(product.Dir)) << product.Dir;
        DeleteFileA(product.Log.c_str());
    }
    DeleteFileA(library.c_str());
    DeleteFileA((windowsDir + "\\SAMPLE.INI").c_str());
    DeleteFileA((windowsDir + "\\SAMPLEAPP.INI").c_str());
}

// A title with two blanks in a row and quotation marks: the registration's command, started
// as the list of installed software starts it, finds the registration and opens uninstall
// mode, and so does the title typed with tabs and without its quotes; the quiet command
// removes the installation.
TEST(SilentRoundTrip, TitleWithBlanksAndQuotesFindsItsRegistration) {
    const char* fromEnvironment = std::getenv("TARNWICK_SILENT_MEDIA_3");
    if (!fromEnvironment || !*fromEnvironment) GTEST_SKIP() << "TARNWICK_SILENT_MEDIA_3 names no media folder";
    const std::string media = WindowsPath(fromEnvironment) + "\\";
    const std::string title = "Tarnwick  Sample \"Pro\"";
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + title;
    const std::string windowsDir = WindowsDirectory();
    const std::string scratch = windowsDir + "\\Temp\\";
    const std::string installed = "C:\\Program Files\\Tarnwick Pro Sample\\";
    const std::string library = windowsDir + "\\System\\SAMPLEHK.DLL";
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());

    const auto install = RunWatched("\"" + media + "setup.exe\" /VERYSILENT /DIR=\"" +
                                        installed.substr(0, installed.size() - 1) + "\"",
                                    media);
    ASSERT_TRUE(install.Ended);
    ASSERT_EQ(install.ExitCode, 0u);
    EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, key, "DisplayName"), title);
    const std::string command = RegistryValue(HKEY_LOCAL_MACHINE, key, "UninstallString");
    EXPECT_EQ(command, "\"" + installed + "setup.exe\" \"Tarnwick  Sample \"\"Pro\"\"\"");

    // The command as it stands, and the title typed with tabs and without quotes, from the
    // Windows folder: uninstall mode, its page closed.
    const std::string report = scratch + "tarnwick pro report.txt";
    for (const std::string& line : {command, "\"" + installed + "setup.exe\"\tTarnwick\tSample  Pro"}) {
        SCOPED_TRACE(line);
        DeleteFileA(report.c_str());
        SetEnvironmentVariableA("TARNWICK_SETUP_REPORT", report.c_str());
        const auto opened = RunWatched(line, scratch);
        SetEnvironmentVariableA("TARNWICK_SETUP_REPORT", nullptr);
        ASSERT_TRUE(opened.Ended);
        const std::string decided = ReadAll(report);
        EXPECT_TRUE(Contains(decided, "Mode: uninstall\n")) << decided;
        EXPECT_TRUE(Contains(decided, "SourceDir: " + installed + "\n")) << decided;
        EXPECT_EQ(opened.ExitCode, 1u) << "closed before Start: cancelled";
        EXPECT_TRUE(Exists(installed + "uninstaller.cfg"));
    }

    const std::string quiet = RegistryValue(HKEY_LOCAL_MACHINE, key, "QuietUninstallString");
    const auto removed = RunWatched(quiet, scratch);
    ASSERT_TRUE(removed.Ended);
    EXPECT_TRUE(removed.Windows.empty()) << "windows shown:\n" << Joined(removed.Windows);
    EXPECT_EQ(removed.ExitCode, 0u);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, key));
    EXPECT_FALSE(Exists(installed + "sample.exe"));
    for (int wait = 0; wait < 300 && Exists(installed); ++wait) Sleep(100);
    EXPECT_FALSE(Exists(installed));
    DeleteFileA(report.c_str());
    DeleteFileA(library.c_str());
    DeleteFileA((windowsDir + "\\SAMPLE.INI").c_str());
    DeleteFileA((windowsDir + "\\SAMPLEAPP.INI").c_str());
}

}  // namespace
