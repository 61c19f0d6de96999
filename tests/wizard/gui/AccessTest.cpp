// setup.exe as a screen reader and a keyboard user meet it, under Wine and Xvfb, on the walk
// media: on each page from the licence to the summary every caption is read back through
// the accessible objects of the windows (name and role), and the pages are passed with the
// keyboard only: Alt+A (Accept), Tab, Enter (the default button) and Escape (Cancel). What
// was read back goes to access-readback.txt in the working folder.
#include <gtest/gtest.h>

#include <fstream>

#include "Accessibility.h"
#include "GuiDriver.h"

namespace {

using namespace gui;

class SetupProcess {
public:
    explicit SetupProcess(const std::string& media) {
        const std::string program = media + "setup.exe";
        std::string line = "\"" + program + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        started_ = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, media.c_str(), &startup,
                                  &process_) != FALSE;
    }
    ~SetupProcess() {
        if (!started_) return;
        if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 99);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    bool Started() const { return started_; }
    DWORD Id() const { return process_.dwProcessId; }
    HANDLE Handle() const { return process_.hProcess; }

private:
    PROCESS_INFORMATION process_ = {};
    bool started_ = false;
};

TEST(WizardAccess, EveryPageReadsBackAndAnswersTheKeyboard) {
    const char* fromEnvironment = std::getenv("TARNWICK_WALK_MEDIA");
    if (!fromEnvironment || !*fromEnvironment) GTEST_SKIP() << "TARNWICK_WALK_MEDIA names no media folder";
    ComScope com;
    SetupProcess setup(WindowsPath(fromEnvironment));
    ASSERT_TRUE(setup.Started()) << GetLastError();
    std::ofstream listing("access-readback.txt");

    HWND wizard = nullptr;
    HWND accept = nullptr;
    ASSERT_TRUE(WaitForButton(setup.Id(), kWizardCaption, "&Accept", wizard, accept)) << "the licence page did not show";
    Sleep(300);  // the banner takes the script's texts as the page shows

    // Every page shows the banner's lines from the script.
    const auto readPage = [&](const std::string& page, std::vector<Expected> expected) {
        expected.insert(expected.end(), {{"Tarnwick Sample Application 1.0", Kind::StaticText},
                                         {"Sample Software Ltd.", Kind::StaticText},
                                         {"http://www.example.com/sample", Kind::StaticText}});
        ExpectReadsBack(wizard, page, expected, listing);
    };

    readPage("licence", {{kWizardCaption, Kind::Window},
                         {"Click on Accept to continue with install process. pgdn/pgup to view License information.",
                          Kind::StaticText},
                         {"You must select Accept or Decline to Continue with installation. if you accept License then "
                          "click Accept!",
                          Kind::StaticText},
                         {"Accept", Kind::PushButton},
                         {"Decline", Kind::PushButton},
                         {"Cancel", Kind::PushButton}});

    // Alt+A accepts; the focus goes to the default button that the page shows.
    TypeKey('A', true);
    HWND next = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (next = Button(wizard, "&Next >>")) != nullptr && !Button(wizard, "&Accept"); }))
        << "Alt+A did not accept";
    EXPECT_TRUE(WaitFor([&] { return FocusOf(wizard) == next; })) << "the focus is not on Next";
    readPage("destination",
             {{"To change directory click on button on right hand side of  Destination  Directory.", Kind::StaticText},
              {" Destination  Directory ", Kind::Window},
              {"<< Back", Kind::PushButton},
              {"Next >>", Kind::PushButton}});

    // Tab from Next goes round to the page's first field: the directory.
    TypeKey(VK_TAB);
    EXPECT_TRUE(WaitFor([&] {
        HWND focus = FocusOf(wizard);
        return focus && ClassOf(focus) == "Edit" && TextOf(focus).find("Tarnwick Sample\\") != std::string::npos;
    })) << "Tab did not reach the directory field";

    // Enter in the field presses Next: the folders page.
    TypeKey(VK_RETURN);
    ASSERT_TRUE(WaitFor([&] {
        const auto lists = Children(wizard, [](HWND w) { return ClassOf(w) == "SysListView32"; });
        return !lists.empty() && SendMessageA(lists.front(), LVM_GETITEMCOUNT, 0, 0) > 0;
    })) << "Enter did not lead to the folders page";
    readPage("folders", {{"Tarnwick Sample", Kind::StaticText},
                         {"Add Folder to Start Menu", Kind::CheckBox},
                         {"Add Folder to Desktop", Kind::CheckBox}});

    TypeKey(VK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return Button(wizard, "&Install") != nullptr; })) << "Enter did not lead to the summary";
    readPage("summary", {{"Ready to Install Application:", Kind::StaticText}, {"Install", Kind::PushButton}});

    // Escape presses Cancel: setup ends as cancelled by the user.
    TypeKey(VK_ESCAPE);
    ASSERT_EQ(WaitForSingleObject(setup.Handle(), 30000), WAIT_OBJECT_0) << "Escape did not end setup";
    DWORD status = 99;
    GetExitCodeProcess(setup.Handle(), &status);
    EXPECT_EQ(status, 1u);
}

}  // namespace
