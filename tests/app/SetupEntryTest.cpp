// setup.exe started as Windows starts it: CreateProcess with an exact command line. The
// program writes what start-up decided to the file named by TARNWICK_SETUP_REPORT.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace tarnwick::test {
namespace {

// The program under test as this Windows sees it (a Linux path appears on drive Z:).
std::string SetupProgram() {
    std::string path = TARNWICK_SETUP_EXE;
    if (!path.empty() && path[0] == '/') {
        for (auto& c : path)
            if (c == '/') c = '\\';
        path = "Z:" + path;
    }
    return path;
}

// setup.exe runs its wizard window until someone closes it. Once the report is written (or
// while a message box is up, such as the error box of a folder that cannot be entered),
// the program's windows are closed as a user would close them: a box answered with its
// close button, then the wizard window. True when the process ended within a minute.
// The texts of the message boxes closed are added to boxes, each box once.
bool CloseWhenReported(HANDLE process, DWORD processId, const std::string& report, std::vector<std::string>& boxes) {
    struct Search {
        DWORD Id;
        bool Reported;
        std::vector<HWND>* Seen;
        std::vector<std::string>* Boxes;
    };
    std::vector<HWND> seen;
    for (int round = 0; round < 3000; ++round) {
        if (WaitForSingleObject(process, 20) == WAIT_OBJECT_0) return true;
        Search search{processId, GetFileAttributesA(report.c_str()) != INVALID_FILE_ATTRIBUTES, &seen, &boxes};
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                const auto* s = reinterpret_cast<const Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner != s->Id || !IsWindowVisible(window)) return TRUE;
                char name[64] = {};
                GetClassNameA(window, name, sizeof name);
                const bool box = std::strcmp(name, "#32770") == 0;
                if (box && std::find(s->Seen->begin(), s->Seen->end(), window) == s->Seen->end()) {
                    char text[512] = {};
                    GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
                    s->Seen->push_back(window);
                    s->Boxes->push_back(text);
                }
                if (box || s->Reported) PostMessageA(window, WM_CLOSE, 0, 0);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
    }
    return false;
}

class SetupEntryTest : public VirtualWindowsTest {
protected:
    // Starts setup.exe with the command line (program name included) in the folder and
    // returns the report lines; exitCode receives the process's status.
    std::vector<std::string> Run(const std::string& commandLine, const std::string& folder, DWORD* exitCode = nullptr) {
        const std::string report = windows.Scratch() + "report.txt";
        DeleteFileA(report.c_str());
        SetEnvironmentVariableA("TARNWICK_SETUP_REPORT", report.c_str());
        std::string line = commandLine;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        const std::string program = SetupProgram();
        const BOOL started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                            folder.c_str(), &startup, &process);
        SetEnvironmentVariableA("TARNWICK_SETUP_REPORT", nullptr);
        EXPECT_TRUE(started) << "cannot start " << program << " (" << GetLastError() << ")";
        if (!started) return {};
        const bool ended = CloseWhenReported(process.hProcess, process.dwProcessId, report, boxes);
        EXPECT_TRUE(ended);
        if (!ended) TerminateProcess(process.hProcess, 99);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        if (exitCode) *exitCode = status;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        std::ifstream in(report, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string text; std::getline(in, text);) lines.push_back(text);
        return lines;
    }

    // The texts of the message boxes closed so far.
    std::vector<std::string> boxes;

    static std::string Field(const std::vector<std::string>& lines, const std::string& name) {
        for (const auto& line : lines)
            if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
        return "(missing)";
    }
    static std::vector<std::string> Arguments(const std::vector<std::string>& lines) {
        std::vector<std::string> args;
        for (const auto& line : lines)
            if (line.rfind("Argument: ", 0) == 0) args.push_back(line.substr(10));
        return args;
    }
};

TEST_F(SetupEntryTest, IsAGuiProgram) {
    std::ifstream in(SetupProgram(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 0x200u);
    uint32_t pe = 0;
    std::memcpy(&pe, &bytes[0x3C], 4);
    ASSERT_LT(pe + 0x60u, bytes.size());
    ASSERT_EQ(std::string(&bytes[pe], 4), std::string("PE\0\0", 4));
    uint16_t subsystem = 0;
    std::memcpy(&subsystem, &bytes[pe + 4 + 20 + 68], 2);
    EXPECT_EQ(subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST_F(SetupEntryTest, QuotedFolderWithTrailingBackslashIsTheSourceFolder) {
    const std::string media = windows.Scratch() + "setup files\\";
    windows.CreateDirectories(media);
    const auto lines = Run("setup.exe \"" + media + "\"", windows.Scratch());
    EXPECT_EQ(Arguments(lines), (std::vector<std::string>{media}));
    EXPECT_EQ(Field(lines, "Mode"), "install");
    EXPECT_EQ(Field(lines, "SourceDir"), media);
    EXPECT_EQ(Field(lines, "CurrentDir"), media.substr(0, media.size() - 1));
    EXPECT_EQ(Field(lines, "Error"), "(missing)");
}

TEST_F(SetupEntryTest, ExactCommandLines) {
    const struct {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {R"(setup.exe "D:\setup files\")", {R"(D:\setup files\)"}},
        {R"("C:\some dir\setup.exe" "D:\setup files\")", {R"(D:\setup files\)"}},
        {R"(setup.exe C:\a\"b c\"\d)", {R"(C:\a\b c\\d)"}},
        {R"(setup.exe  My   App  )", {"My", "App"}},
        {R"(setup.exe "" "My  App")", {"My  App"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto lines = Run(c.line, windows.Scratch());
        EXPECT_EQ(Arguments(lines), c.args);
        EXPECT_EQ(Field(lines, "Mode"), "install");
    }
    boxes.clear();
    // A folder that cannot be entered is still the source folder, and the error is shown in
    // the standard error box.
    const auto lines = Run(R"(setup.exe "Q:\setup files\")", windows.Scratch());
    EXPECT_EQ(Field(lines, "SourceDir"), R"(Q:\setup files\)");
    EXPECT_EQ(Field(lines, "Error"), R"(Cannot change to the folder Q:\setup files\)");
    EXPECT_EQ(boxes, (std::vector<std::string>{R"(Cannot change to the folder Q:\setup files\)"}));
}

// Without arguments the media are where setup was started when that folder holds disk.001,
// else in setup.exe's own folder (started from Explorer, Start > Run or a prompt elsewhere).
TEST_F(SetupEntryTest, NoArgumentsTakesTheStartFolderOrTheProgramsOwn) {
    const std::string program = SetupProgram();
    const std::string programFolder = program.substr(0, program.find_last_of('\\') + 1);
    const std::string withMedia = windows.Scratch() + "media\\";
    windows.CreateDirectories(withMedia);
    windows.WriteFileBytes(withMedia + "disk.001", std::string("segment"));
    const struct {
        std::string start;
        std::string source;
    } cases[] = {{withMedia, withMedia}, {windows.Scratch(), programFolder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        DWORD status = 99;
        const auto lines = Run("setup.exe", c.start, &status);
        // Closed by the test as a user closes it, before anything was installed: cancelled.
        EXPECT_EQ(status, 1u);
        EXPECT_TRUE(Arguments(lines).empty());
        EXPECT_EQ(Field(lines, "Mode"), "install");
        EXPECT_EQ(Field(lines, "Title"), "Tarnwick 2000");
        EXPECT_EQ(Field(lines, "SourceDir"), c.source);
        const auto work = Field(lines, "WorkDir");
        char windowsDir[MAX_PATH];
        GetWindowsDirectoryA(windowsDir, MAX_PATH);
        // The Temp folder as the file system spells it (Wine's prefix: "temp").
        const std::string temp = std::string(windowsDir) + "\\Temp\\";
        EXPECT_EQ(_strnicmp(work.c_str(), (temp + "twk2000_").c_str(), temp.size() + 8), 0) << work;
        EXPECT_EQ(_stricmp(Field(lines, "SegTempDir").c_str(), temp.c_str()), 0) << Field(lines, "SegTempDir");
    }
}

// The uninstall command of a registration: the title's words, joined with single blanks,
// find the registration again, and the installation directory decides uninstall mode.
TEST_F(SetupEntryTest, UninstallTitleFindsTheInstallation) {
    const std::string app = windows.Scratch() + "Installed App\\";
    windows.CreateDirectories(app);
    windows.WriteFileBytes(app + "uninstaller.cfg", std::string("Title=Tarnwick Wine Test\r\n"));
    const std::string key = "Software\\Microsoft\\Windows\\currentversion\\uninstall\\Tarnwick Wine Test";
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    const std::string command = app + "setup.exe Tarnwick Wine Test";
    RegSetValueExA(handle, "UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>(command.size() + 1));
    RegCloseKey(handle);

    const auto lines = Run("\"" + app + "setup.exe\" Tarnwick  Wine \"Test\"", windows.Scratch());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());

    EXPECT_EQ(Arguments(lines), (std::vector<std::string>{"Tarnwick", "Wine", "Test"}));
    EXPECT_EQ(Field(lines, "Mode"), "uninstall");
    EXPECT_EQ(Field(lines, "Title"), "TWK2000 - Uninstaller");
    EXPECT_EQ(Field(lines, "CurrentDir"), app.substr(0, app.size() - 1));
    EXPECT_EQ(Field(lines, "SourceDir"), app);
    EXPECT_EQ(Field(lines, "WorkDir"), app);
    EXPECT_EQ(Field(lines, "SegTempDir"), app);
}

}  // namespace
}  // namespace tarnwick::test
