// A whole installation and its removal through setup.exe's real windows, by real mouse
// clicks, under Wine and Xvfb. roundtrip.sh runs the two tests one after the other, each in
// its own start of this program, and checks the Wine prefix from Linux before, between and
// after them:
//
//   RoundTrip.Install    setup.exe started in the media folder (TARNWICK_ROUNDTRIP_MEDIA) is
//                        clicked through the licence, the destination, the program folders
//                        (the desktop group chosen) and the summary; "Install" runs the
//                        installation; the finish page is left with "Launch Program" (the
//                        script's README.TXT, opened by the shell) and "&Finished".
//   RoundTrip.Uninstall  the installation's setup.exe is started by the command line of its
//                        uninstall registration, from another folder, as the list of
//                        installed software starts it; "&Start" runs the uninstall run, the
//                        questions about files below the Windows folder are answered No,
//                        Yes and then All by clicks; the program ends and its self-removal
//                        script takes the setup program and the installation folder away.
//
// Screenshots of the whole screen go into the working folder: roundtrip-1-install.png (the
// install page at its first sight), roundtrip-2-finished.png, roundtrip-3-uninstall.png (before
// Start), roundtrip-4-question.png and roundtrip-5-question-all.png (the first and the last
// question, moved aside from the running page). The finish and uninstaller pages are read
// back through their windows' accessible objects (roundtrip-readback.txt). The files
// below the Windows folder that were answered No are written, one a line, to
// TARNWICK_ROUNDTRIP_KEPT, so that the script knows which ones must stay.
#include <gtest/gtest.h>

#include <fstream>

#include <windows.h>
#include <shellapi.h>

#include "Accessibility.h"
#include "GuiDriver.h"

namespace {

using namespace gui;

constexpr const char* kTitle = "Tarnwick Sample Application 1.0";
constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnwick Sample Application 1.0";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct Process {
    PROCESS_INFORMATION Info = {};
    ~Process() {
        if (!Info.hProcess) return;
        if (WaitForSingleObject(Info.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(Info.hProcess, 99);
        CloseHandle(Info.hThread);
        CloseHandle(Info.hProcess);
    }
    DWORD Id() const { return Info.dwProcessId; }
    // Waits for the end within the patience; the exit status, or 99 when still running.
    DWORD WaitForExit() {
        if (WaitForSingleObject(Info.hProcess, 60000) != WAIT_OBJECT_0) return 99;
        DWORD status = 99;
        GetExitCodeProcess(Info.hProcess, &status);
        return status;
    }
};

bool Start(Process& process, const std::string& application, std::string commandLine, const std::string& folder) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    return CreateProcessA(application.empty() ? nullptr : application.c_str(), commandLine.data(), nullptr, nullptr,
                          FALSE, 0, nullptr, folder.c_str(), &startup, &process.Info) != 0;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The first visible control of the window (at any depth) of this class.
HWND ChildOfClass(HWND top, const char* className) {
    const auto found = Children(top, [&](HWND w) { return ClassOf(w) == className; });
    return found.empty() ? nullptr : found.front();
}

// A visible top-level window of any process whose caption holds the text.
HWND AnyWindowCaptioned(const std::string& part) {
    struct Search {
        const std::string* Part;
        HWND Found;
    } search{&part, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (IsWindowVisible(window) && TextOf(window).find(*s->Part) != std::string::npos) {
                s->Found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

std::string RegisteredString(HKEY root, const char* key, const char* name) {
    char value[2048] = {};
    DWORD size = sizeof value;
    if (RegGetValueA(root, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return "";
    return value;
}

TEST(RoundTrip, Install) {
    const std::string fromEnvironment = Environment("TARNWICK_ROUNDTRIP_MEDIA");
    if (fromEnvironment.empty()) GTEST_SKIP() << "TARNWICK_ROUNDTRIP_MEDIA names no media folder";
    const std::string media = WindowsPath(fromEnvironment);
    const std::string program = media + "setup.exe";
    ASSERT_TRUE(Exists(program)) << program;
    const auto workspacesBefore = Workspaces();

    Process setup;
    ASSERT_TRUE(Start(setup, program, "\"" + program + "\"", media)) << GetLastError();
    const DWORD id = setup.Id();

    // Licence, destination, folders, summary: the road of the walk-through.
    HWND wizard = nullptr;
    HWND accept = nullptr;
    ASSERT_TRUE(WaitForButton(id, kWizardCaption, "&Accept", wizard, accept)) << "the licence page did not show";
    ClickAt(accept);
    HWND next = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (next = Button(wizard, "&Next >>")) != nullptr && !Button(wizard, "&Accept"); }))
        << "Accept did not lead on";
    EXPECT_TRUE(AnyContains(EditTexts(wizard), "C:\\Program Files\\Tarnwick Sample\\"));
    ClickAt(next);
    HWND desktopGroup = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (desktopGroup = Button(wizard, "Add Folder to Desktop")) != nullptr; }))
        << "the folders page did not show";
    ClickAt(desktopGroup);
    ASSERT_TRUE(WaitFor([&] { return SendMessageA(desktopGroup, BM_GETCHECK, 0, 0) == BST_CHECKED; }))
        << "the desktop group box did not take the click";
    ClickAt(Button(wizard, "&Next >>"));
    HWND install = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (install = Button(wizard, "&Install")) != nullptr; }))
        << "the summary page did not show";
    EXPECT_TRUE(AnyContains(EditTexts(wizard), "Install To: "));

    // Install: the install page with its progress bar, then the finish page by itself.
    ClickAt(install);
    HWND bar = nullptr;
    HWND finished = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            finished = Button(wizard, "&Finished");
            bar = ChildOfClass(wizard, "msctls_progress32");
            return bar != nullptr || finished != nullptr;
        },
        std::chrono::milliseconds(5))) << "Install showed neither the install page nor the finish page";
    EXPECT_TRUE(SaveScreen("roundtrip-1-install.png", 0));
    // An error of the run shows in a message box instead.
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        box = DialogOf(id);
        return box != nullptr || (finished = Button(wizard, "&Finished")) != nullptr;
    })) << "the install run did not reach the finish page";
    ASSERT_EQ(box, nullptr) << "the install run showed a message: " << DialogText(box);

    // The finish page offers a restart, the launch of the script's document and the plain
    // return; the document is chosen by the script.
    HWND launch = Button(wizard, "Launch Program");
    ASSERT_NE(launch, nullptr);
    EXPECT_NE(Button(wizard, "ReStart Windows"), nullptr);
    EXPECT_NE(Button(wizard, "Return to Windows "), nullptr);
    EXPECT_EQ(SendMessageA(launch, BM_GETCHECK, 0, 0), BST_CHECKED);
    {
        // What a screen reader reads on the finish page.
        ComScope com;
        std::ofstream listing("roundtrip-readback.txt");
        ExpectReadsBack(wizard, "finished",
                        {{"Installation Completed:", Kind::StaticText},
                         {"ReStart Windows", Kind::RadioButton},
                         {"Launch Program", Kind::RadioButton},
                         {"Finished", Kind::PushButton}},
                        listing);
    }
    EXPECT_TRUE(SaveScreen("roundtrip-2-finished.png"));
    ClickAt(launch);
    ClickAt(finished);
    EXPECT_EQ(setup.WaitForExit(), 0u) << "Finished did not end setup";

    // The shell opened the installed README.TXT in a window of its own.
    HWND readme = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (readme = AnyWindowCaptioned("README")) != nullptr; }))
        << "no window shows the launched README.TXT";
    if (readme) {
        DWORD viewer = 0;
        GetWindowThreadProcessId(readme, &viewer);
        if (HANDLE handle = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, viewer)) {
            TerminateProcess(handle, 0);
            WaitForSingleObject(handle, 10000);
            CloseHandle(handle);
        }
    }

    // The workspace folder is gone; the registration names the installed setup.exe, quoted.
    EXPECT_EQ(Workspaces(), workspacesBefore);
    EXPECT_EQ(RegisteredString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString"),
              std::string("\"C:\\Program Files\\Tarnwick Sample\\setup.exe\" \"") + kTitle + "\"");

    // A shortcut of the installation starts the installed program.
    char desktop[MAX_PATH] = {};
    DWORD size = sizeof desktop;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                           "Desktop", RRF_RT_REG_SZ, nullptr, desktop, &size),
              ERROR_SUCCESS);
    const std::string shortcut = std::string(desktop) + "\\Sample Application.lnk";
    ASSERT_TRUE(Exists(shortcut)) << shortcut;
    SHELLEXECUTEINFOA shell = {};
    shell.cbSize = sizeof shell;
    shell.fMask = SEE_MASK_NOCLOSEPROCESS;
    shell.lpVerb = "open";
    shell.lpFile = shortcut.c_str();
    shell.nShow = SW_SHOW;
    ASSERT_TRUE(ShellExecuteExA(&shell)) << GetLastError();
    HWND greeting = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        greeting = AnyWindowCaptioned("Tarnwick Sample Application");
        return greeting != nullptr && ClassOf(greeting) == "#32770";
    })) << "the program of the shortcut showed no greeting";
    if (greeting) {
        EXPECT_NE(DialogText(greeting).find("C:\\Program Files\\Tarnwick Sample\\sample.exe"), std::string::npos)
            << DialogText(greeting);
        PostMessageA(greeting, WM_COMMAND, IDOK, 0);
    }
    if (shell.hProcess) {
        EXPECT_EQ(WaitForSingleObject(shell.hProcess, 30000), WAIT_OBJECT_0);
        CloseHandle(shell.hProcess);
    }
}

TEST(RoundTrip, Uninstall) {
    const std::string keptList = Environment("TARNWICK_ROUNDTRIP_KEPT");
    if (keptList.empty()) GTEST_SKIP() << "TARNWICK_ROUNDTRIP_KEPT names no file";
    // The command of the registration, run as it stands from the Windows folder.
    const std::string command = RegisteredString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString");
    ASSERT_FALSE(command.empty()) << "no uninstall registration";
    const std::string installDir = "C:\\Program Files\\Tarnwick Sample\\";
    ASSERT_TRUE(Exists(installDir + "uninstaller.cfg"));
    char windowsDir[MAX_PATH] = {};
    GetWindowsDirectoryA(windowsDir, MAX_PATH);

    Process setup;
    ASSERT_TRUE(Start(setup, "", command, windowsDir)) << command << ": " << GetLastError();
    const DWORD id = setup.Id();

    // The uninstaller page with the installation's banner and "&Start".
    HWND wizard = nullptr;
    HWND start = nullptr;
    ASSERT_TRUE(WaitForButton(id, kWizardCaption, "&Start", wizard, start)) << "the uninstaller page did not show";
    EXPECT_NE(Button(wizard, "&Cancel"), nullptr);
    {
        // What a screen reader reads on the uninstaller page.
        ComScope com;
        std::ofstream listing("roundtrip-readback.txt", std::ios::app);
        ExpectReadsBack(wizard, "uninstaller",
                        {{"Remove Installed Files.", Kind::StaticText},
                         {"Remove Extra Directories Created.", Kind::StaticText},
                         {"Remove Folders.", Kind::StaticText},
                         {"Remove Register Information.", Kind::StaticText},
                         {"Status:", Kind::StaticText},
                         {"Start", Kind::PushButton},
                         {"Cancel", Kind::PushButton}},
                        listing);
    }
    EXPECT_TRUE(SaveScreen("roundtrip-3-uninstall.png"));
    ClickAt(start);

    // The files below the Windows folder are asked about: No, then Yes, then All, after
    // which nothing more is asked.
    const char* answers[] = {"&No", "&Yes", "&All"};
    std::vector<std::string> questions;
    std::string left;  // the closing message
    std::ofstream kept(keptList, std::ios::binary | std::ios::trunc);
    bool ended = false;
    while (!ended) {
        HWND question = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            ended = WaitForSingleObject(setup.Info.hProcess, 0) == WAIT_OBJECT_0;
            question = ended ? nullptr : DialogOf(id);
            return ended || (question && (Button(question, "&All") || Button(question, "OK")));
        })) << "the uninstall run neither asked nor ended";
        if (ended) break;
        if (!Button(question, "&All")) {
            // The closing message: what the run left in place, the user's folder among it.
            left = DialogText(question);
            EXPECT_TRUE(SaveScreen("roundtrip-6-left-in-place.png"));
            ClickAt(Button(question, "OK"));
            ASSERT_TRUE(WaitFor([&] { return !IsWindow(question) || !IsWindowVisible(question); }));
            continue;
        }
        const std::string text = DialogText(question);
        EXPECT_NE(text.find("File Possible used by Windows."), std::string::npos) << text;
        EXPECT_NE(text.find("Delete Anyway?"), std::string::npos) << text;
        ASSERT_LT(questions.size(), 3u) << "asked again after All: " << text;
        // The run cannot be cancelled half-way.
        HWND cancel = Button(wizard, "&Cancel");
        EXPECT_TRUE(cancel != nullptr && !IsWindowEnabled(cancel)) << "Cancel is offered while the run goes on";
        const char* answer = answers[questions.size()];
        if (questions.size() != 1) {
            // The question moves aside so that the page under it shows the run's progress.
            SetWindowPos(question, nullptr, 16, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            EXPECT_TRUE(SaveScreen(questions.empty() ? "roundtrip-4-question.png" : "roundtrip-5-question-all.png"));
        }
        if (questions.empty()) {
            // The path stands on the line between the two fixed lines.
            std::string path = text.substr(text.find('.') + 1);
            path = path.substr(path.find_first_not_of("\r\n"));
            path = path.substr(0, path.find_first_of("\r\n"));
            if (path.find("Delete Anyway?") != std::string::npos) path = path.substr(0, path.find("Delete Anyway?"));
            kept << path << "\n";
        }
        questions.push_back(text);
        HWND button = Button(question, answer);
        ASSERT_NE(button, nullptr) << answer;
        ClickAt(button);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(question) || !IsWindowVisible(question); }))
            << "the question did not close on " << answer;
    }
    kept.close();
    EXPECT_EQ(questions.size(), 3u) << "the sample installs at least three files below the Windows folder";
    EXPECT_NE(left.find("These items were left in place:"), std::string::npos) << left;
    EXPECT_NE(left.find(installDir + "My Saves\\: not made by this installation"), std::string::npos) << left;
    DWORD status = 99;
    GetExitCodeProcess(setup.Info.hProcess, &status);
    EXPECT_EQ(status, 0u);

    // The self-removal script, started hidden as the program ended, deletes setup.exe; the
    // installation folder stays with the user's folder in it, and nothing else.
    EXPECT_TRUE(WaitFor([&] { return !Exists(installDir + "setup.exe"); })) << "setup.exe is still there";
    EXPECT_TRUE(Exists(installDir + "My Saves\\game.sav"));
    EXPECT_EQ(RegisteredString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString"), "");
}

}  // namespace
