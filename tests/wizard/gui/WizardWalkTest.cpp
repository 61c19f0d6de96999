// setup.exe walked through by real mouse clicks, under Wine and Xvfb: started in a media
// folder that the media tool built from the example application (with this build's
// setup.exe on it), it expands the media in its bootstrap window, opens on the licence
// page, and is clicked through Accept and Next to the summary page, then cancelled. A
// screenshot of the whole screen (the banner with the page) is saved for each page into
// the working folder: wizard-0-expanding.png, wizard-1-licence.png, wizard-2-destination.png,
// wizard-3-folders.png, wizard-4-summary.png.
//
// The media folder comes from TARNWICK_WALK_MEDIA (walk.sh builds it and runs this test).
#include <gtest/gtest.h>

#include "GuiDriver.h"

namespace {

using namespace gui;

TEST(WizardWalk, ClickedFromTheLicenceToTheSummary) {
    const char* fromEnvironment = std::getenv("TARNWICK_WALK_MEDIA");
    if (!fromEnvironment || !*fromEnvironment) GTEST_SKIP() << "TARNWICK_WALK_MEDIA names no media folder";
    const std::string media = WindowsPath(fromEnvironment);
    const std::string program = media + "setup.exe";
    ASSERT_NE(GetFileAttributesA(program.c_str()), INVALID_FILE_ATTRIBUTES) << program;
    ASSERT_NE(GetFileAttributesA((media + "disk.002").c_str()), INVALID_FILE_ATTRIBUTES);
    const auto workspacesBefore = Workspaces();

    std::string line = "\"" + program + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, media.c_str(),
                               &startup, &process))
        << GetLastError();
    struct Ender {
        PROCESS_INFORMATION& p;
        ~Ender() {
            if (WaitForSingleObject(p.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(p.hProcess, 99);
            CloseHandle(p.hThread);
            CloseHandle(p.hProcess);
        }
    } ender{process};
    const DWORD id = process.dwProcessId;

    // The bootstrap window over the banner's design texts.
    HWND unzip = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (unzip = TopWindow(id, "TWK2000 - Setup")) != nullptr; }))
        << "no bootstrap window";
    RECT client;
    GetClientRect(unzip, &client);
    EXPECT_EQ(client.right, 339);
    EXPECT_EQ(client.bottom, 71);
    EXPECT_TRUE(SaveScreen("wizard-0-expanding.png"));

    // The licence page: Accept and Decline, the licence text.
    HWND wizard = nullptr;
    HWND accept = nullptr;
    ASSERT_TRUE(WaitForButton(id, kWizardCaption, "&Accept", wizard, accept)) << "the licence page did not show";
    EXPECT_EQ(TopWindow(id, "TWK2000 - Setup"), nullptr);
    EXPECT_NE(Button(wizard, "&Decline"), nullptr);
    EXPECT_EQ(Button(wizard, "&Next >>"), nullptr);
    EXPECT_EQ(Button(wizard, "<< &Back"), nullptr);
    EXPECT_TRUE(AnyContains(EditTexts(wizard), "TARNWICK SAMPLE APPLICATION - LICENCE AGREEMENT"));
    RECT screen;
    GetWindowRect(wizard, &screen);
    EXPECT_EQ(screen.right - screen.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(screen.bottom - screen.top, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_TRUE(SaveScreen("wizard-1-licence.png"));

    // Accept: the destination page with the script's directory.
    ClickAt(accept);
    HWND next = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (next = Button(wizard, "&Next >>")) != nullptr && !Button(wizard, "&Accept"); }))
        << "Accept did not lead on";
    EXPECT_NE(Button(wizard, "<< &Back"), nullptr);
    EXPECT_TRUE(AnyContains(EditTexts(wizard), "Tarnwick Sample\\"));
    EXPECT_TRUE(SaveScreen("wizard-2-destination.png"));

    // A folder that Windows and other programs keep their files in is refused, with the
    // reason; the page stays until another folder is given.
    const auto edits = Children(wizard, [](HWND w) { return ClassOf(w) == "Edit" && IsWindowVisible(w); });
    HWND directory = nullptr;
    for (HWND edit : edits)
        if (TextOf(edit).find("Tarnwick Sample\\") != std::string::npos) directory = edit;
    ASSERT_NE(directory, nullptr);
    const std::string chosen = TextOf(directory);
    SendMessageA(directory, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("C:\\Program Files\\Common Files"));
    ClickAt(next);
    HWND refusal = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (refusal = DialogOf(id)) != nullptr; })) << "Common Files was not refused";
    EXPECT_NE(DialogText(refusal).find("keep their own files there"), std::string::npos) << DialogText(refusal);
    EXPECT_TRUE(SaveScreen("wizard-2b-refused.png"));
    ClickAt(Button(refusal, "OK"));
    ASSERT_TRUE(WaitFor([&] { return DialogOf(id) == nullptr; }));
    EXPECT_NE(Button(wizard, "&Next >>"), nullptr) << "the destination page stays";
    SendMessageA(directory, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(chosen.c_str()));

    // Next: the program folders with three rows per shortcut entry.
    ClickAt(next);
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        const auto lists = Children(wizard, [](HWND w) { return ClassOf(w) == "SysListView32"; });
        list = lists.empty() ? nullptr : lists.front();
        // The list exists from the start; the page is there once it shows its rows.
        return list != nullptr && IsWindowVisible(list) && SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) > 0;
    })) << "the folders page did not show";
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 9);
    EXPECT_TRUE(SaveScreen("wizard-3-folders.png"));

    // Next: the summary, with "Install" on the default button.
    ClickAt(Button(wizard, "&Next >>"));
    ASSERT_TRUE(WaitFor([&] { return Button(wizard, "&Install") != nullptr; })) << "the summary page did not show";
    EXPECT_TRUE(AnyContains(EditTexts(wizard), "Install To: "));
    EXPECT_TRUE(AnyContains(EditTexts(wizard), "Tarnwick Sample\\Tools\\Editors: Level Helper"));
    EXPECT_TRUE(SaveScreen("wizard-4-summary.png"));

    // Cancel: the program ends and takes its workspace folder with it.
    ClickAt(Button(wizard, "&Cancel"));
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0) << "Cancel did not end setup";
    DWORD status = 99;
    GetExitCodeProcess(process.hProcess, &status);
    EXPECT_EQ(status, 1u) << "cancelled by the user";
    EXPECT_EQ(Workspaces(), workspacesBefore);
}

}  // namespace
