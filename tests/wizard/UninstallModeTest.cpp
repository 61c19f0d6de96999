// The wizard in uninstall mode on the headless toolkit: the uninstaller page as it opens
// with and without uninstall information, the uninstall run through the page's controls and
// the real dialog path of the Windows-file question, and the self-removal script, started
// only when the window goes away after a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/Platform.h"
#include "startup/RunMode.h"
#include "uninstall/SelfRemoval.h"
#include "uninstall/UninstallStart.h"
#include "utilities/ShellUtils.h"
#include "WizardFixture.h"

// Host only: on Windows the self-removal script would really run, and the started programs
// are read from the host backend's record.
#ifndef _WIN32
namespace tarnwick::test {
namespace {

using namespace wizard;

class UninstallModeTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        installDir = windows.Scratch() + "Test App\\";
        windows.CreateDirectories(installDir + "data\\");
        windows.WriteFileBytes(installDir + "setup.exe", std::string("MZ setup program"));
        windows.WriteFileBytes(installDir + "prog.exe", std::string("MZ program"));
        windows.WriteFileBytes(installDir + "data\\level.dat", std::string("level"));
        windows.WriteFileBytes(installDir + "install.cfg",
                               std::string("[Setup Screen]\r\nText Line 1=Test App\r\nText Line 4=Test footer\r\n"));
        windowsDir = utilities::WindowsDir() + "\\";
        windows.WriteFileBytes(windowsDir + "System\\TESTLIB.DLL", std::string("library"));
        windows.WriteFileBytes(windowsDir + "TEST.INI", std::string("[Settings]\r\n"));
        script = uninstall::SelfRemovalScriptPath();
        platform::Files().DeleteFile(script);
    }
    void TearDown() override {
        platform::Reg().DeleteKey(platform::RootKey::LocalMachine, std::string(startup::kUninstallKey) + "Test App");
        platform::Reg().DeleteKey(platform::RootKey::CurrentUser, "Software\\TestCo");
        WizardTest::TearDown();
    }

    void WriteLog(const std::string& title) {
        std::string log = "[Name]\r\n";
        if (!title.empty()) log += "Title=" + title + "\r\n";
        log += "[Created Folders]\r\n" + installDir + "=\r\n" + installDir + "data\\=\r\n";
        log += "[Files]\r\n" + installDir + "prog.exe=\r\n" + installDir + "data\\*.*=\r\n" + windowsDir +
               "System\\TESTLIB.DLL=\r\n" + windowsDir + "TEST.INI=\r\n";
        log += "[Folder]\r\n" + installDir + "data\\\r\n";
        log += "[Registry]\r\nHKEY_CURRENT_USER\\Software\\TestCo\\Test=\r\n";
        windows.WriteFileBytes(installDir + "uninstaller.cfg", log);
        auto key = platform::Reg().OpenKey(platform::RootKey::CurrentUser, "Software\\TestCo\\Test", true);
        key->WriteString("Value", "1");
        auto registration = platform::Reg().OpenKey(platform::RootKey::LocalMachine,
                                                    std::string(startup::kUninstallKey) + "Test App", true);
        registration->WriteString(startup::kUninstallStringValue, installDir + "setup.exe Test App");
    }

    // Started in the installation directory as setup.exe would be, and shown.
    void StartInInstallDir() {
        ASSERT_TRUE(platform::Files().SetCurrentDirectory(installDir.substr(0, installDir.size() - 1)));
        startup::UninstallMode = true;
        w = ui::Application().CreateForm<TDisplayScreen>(startup::StartCommand{});
        w->OnPageShown = [this](int page) { pagesShown.push_back(page); };
        ui::Application().Dispatch([this] { w->Show(); });
    }

    // Lets the closed window go, as the message loop does at its end.
    void EndProgram() {
        ASSERT_TRUE(ui::Application().Terminated());
        ui::Application().Reset();
    }

    bool ScriptStarted() {
        const auto log = windows.Root() / "shell.log";
        return std::filesystem::exists(log) && ReadAll(log).find("twk2000.bat") != std::string::npos;
    }
    static std::string ReadAll(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string installDir, windowsDir, script;
    std::vector<int> pagesShown;
};

TEST_F(UninstallModeTest, PageWithInformationWaitsForStartWithTheScriptWritten) {
    WriteLog("Test App");
    StartInInstallDir();
    EXPECT_EQ(w->Page(), wpUninstaller);
    EXPECT_EQ(pagesShown, std::vector<int>{wpUninstaller});  // once, with the texts in place
    EXPECT_TRUE(w->Wizard->Visible());
    EXPECT_FALSE(w->Panel1->Visible());
    EXPECT_TRUE(w->Remove->Visible());
    EXPECT_TRUE(w->BitBtn1->Visible());
    EXPECT_EQ(w->Wizard->Width(), 335);
    // The banner from the installation's copy of install.cfg.
    EXPECT_EQ(w->TextInfo1->Caption(), "Test App");
    EXPECT_EQ(w->TextInfo4->Caption(), "Test footer");
    EXPECT_EQ(w->UninstallStartFound().Target.WorkDir, installDir);
    EXPECT_EQ(startup::WorkDir, installDir);
    EXPECT_EQ(w->StartDir, installDir);
    ASSERT_TRUE(windows.Exists(script));
    EXPECT_NE(windows.ReadFileText(script).find("del \"setup.exe\""), std::string::npos);

    // Cancel: nothing removed, the script not started.
    ASSERT_TRUE(Click(*w->BitBtn1));
    EndProgram();
    EXPECT_FALSE(ScriptStarted());
    EXPECT_TRUE(windows.Exists(installDir + "prog.exe"));
}

TEST_F(UninstallModeTest, NoInformationHidesStartAndWritesNoScript) {
    WriteLog("");
    StartInInstallDir();
    EXPECT_EQ(w->Page(), wpUninstaller);
    EXPECT_EQ(w->TextInfo1->Caption(), "No Uninstall Information Found!!");
    EXPECT_EQ(w->TextInfo2->Caption(), "Uninstall Software!");
    EXPECT_EQ(w->TextInfo4->Caption(), "TWK2000 Uninstaller | Brellow, Inc.");
    EXPECT_EQ(w->SetupScreen->StartColor(), 255);
    EXPECT_FALSE(w->Remove->Visible());
    EXPECT_FALSE(Click(*w->Remove));
    EXPECT_FALSE(windows.Exists(script));
    ASSERT_TRUE(Click(*w->BitBtn1));
    EndProgram();
    EXPECT_FALSE(ScriptStarted());
    EXPECT_TRUE(windows.Exists(installDir + "uninstaller.cfg"));
}

TEST_F(UninstallModeTest, StartRemovesEverythingAllAnswersOnceAndTheScriptStartsAtTheEnd) {
    WriteLog("Test App");
    StartInInstallDir();
    std::vector<std::string> statuses;
    std::vector<std::string> cancelOfferedAt;
    w->OnUninstallStatus = [&](const std::string& text) {
        // From the first item on, neither Start nor Cancel takes a click.
        if (!statuses.empty() && (w->BitBtn1->Enabled() || w->Remove->Enabled())) cancelOfferedAt.push_back(text);
        statuses.push_back(text);
    };
    // The question comes through the application's dialogs with Yes, No and All.
    dialogs->Push(ui::ModalResult::All);
    ASSERT_TRUE(Click(*w->Remove));
    EXPECT_GT(statuses.size(), 4u);
    EXPECT_EQ(cancelOfferedAt, std::vector<std::string>{});
    EXPECT_TRUE(w->BitBtn1->Enabled());

    ASSERT_EQ(dialogs->History().size(), 1u);
    EXPECT_EQ(dialogs->History()[0].Text,
              "File Possible used by Windows.\r" + windowsDir + "System\\TESTLIB.DLL\rDelete Anyway?");
    EXPECT_FALSE(windows.Exists(windowsDir + "System\\TESTLIB.DLL"));
    EXPECT_FALSE(windows.Exists(windowsDir + "TEST.INI"));  // not asked again after All
    EXPECT_FALSE(windows.Exists(installDir + "prog.exe"));
    EXPECT_FALSE(windows.Exists(installDir + "data\\"));
    EXPECT_FALSE(windows.Exists(installDir + "uninstaller.cfg"));
    EXPECT_FALSE(platform::Reg().OpenKey(platform::RootKey::CurrentUser, "Software\\TestCo\\Test", false));
    EXPECT_FALSE(platform::Reg().OpenKey(platform::RootKey::LocalMachine,
                                         std::string(startup::kUninstallKey) + "Test App", false));

    // The page as the run left it.
    for (ui::TImage* mark : {w->Start1Mark, w->Start2Mark, w->Start3Mark, w->Start4Mark})
        EXPECT_EQ(mark->Picture(), w->GreenImage->Picture()) << mark->Name();
    EXPECT_FALSE(w->Start1->Font().Style() & ui::fsBold);
    EXPECT_TRUE(w->Start4->Font().Style() & ui::fsBold);
    EXPECT_EQ(w->ProgressBar2->Max(), 8);
    EXPECT_EQ(w->ProgressBar2->Position(), 8);
    EXPECT_EQ(w->Remove->Caption(), "Close");
    EXPECT_EQ(w->TextInfo2->Caption(), "All Files,Folders and Icons Removed");
    EXPECT_FALSE(w->StatusText->Caption().empty());
    EXPECT_EQ(statuses.front(), "Remove Installed Files.");
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Deleteing prog.exe"), statuses.end());
    EXPECT_TRUE(w->UninstallRan());

    EXPECT_FALSE(ScriptStarted());  // not before the window goes
    EndProgram();
    EXPECT_TRUE(ScriptStarted());
}

// What the run left in place reaches the user in one closing message.
TEST_F(UninstallModeTest, WhatWasLeftInPlaceIsNamedInOneMessage) {
    WriteLog("Test App");
    windows.CreateDirectories(installDir + "My Saves\\");
    windows.WriteFileBytes(installDir + "My Saves\\game.sav", std::string("the user's game"));
    StartInInstallDir();
    dialogs->Push(ui::ModalResult::All);
    ASSERT_TRUE(Click(*w->Remove));
    ASSERT_EQ(dialogs->History().size(), 2u);  // the one question, then the message
    EXPECT_EQ(dialogs->History()[1].Text, "These items were left in place:\r\r" + installDir +
                                              "My Saves\\: not made by this installation (the user's own folder)\r");
    EXPECT_TRUE(windows.Exists(installDir + "My Saves\\game.sav"));
    EXPECT_FALSE(windows.Exists(installDir + "prog.exe"));
    EndProgram();
}

}  // namespace
}  // namespace tarnwick::test
#endif  // _WIN32
