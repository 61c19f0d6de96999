// ReadInstallScript on a wizard that is created but not started: defaults, the banner's
// lines and looks, the settings and lists, the "Main Directory" lookup, the plan bound to
// Main_Dir, and the logo's loading and placement.
#include <gtest/gtest.h>

#include <functional>

#include "platform/Platform.h"
#include "startup/InstallPlan.h"
#include "WizardFixture.h"
#include "startup/SetupLog.h"
#include "wizard/InstallScript.h"

namespace tarnwick::test {
namespace {

class InstallScriptTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        CreateWizard();
        folder = windows.Scratch() + "work\\";
        windows.CreateDirectories(folder);
        startup::WorkDir = folder;
    }
    void Read(const std::string& installCfg, const std::string& finstallCfg = "") {
        windows.WriteFileBytes(folder + "install.cfg", installCfg);
        if (!finstallCfg.empty()) windows.WriteFileBytes(folder + "finstall.cfg", finstallCfg);
        w->ReadInstallScript(folder);
    }
    std::string folder;
};

TEST_F(InstallScriptTest, NoScriptGivesEveryDefault) {
    w->TextInfo2->Font().SetStyle(ui::fsBold);  // an absent style key clears the style
    w->ReadInstallScript(folder);

    EXPECT_EQ(w->TextInfo1->Caption(), wizard::kDefaultTextLine1);
    EXPECT_EQ(w->TextInfo2->Caption(), wizard::kDefaultTextLine2);
    EXPECT_EQ(w->TextInfo3->Caption(), wizard::kDefaultTextLine3);
    EXPECT_EQ(w->TextInfo4->Caption(), wizard::kDefaultTextLine4);
    EXPECT_EQ(w->TextInfo2->Font().Style(), 0u);
    // Font keys default to the design values.
    EXPECT_EQ(w->TextInfo1->Font().Name(), "Times New Roman");
    EXPECT_EQ(w->TextInfo1->Font().Height(), -32);
    EXPECT_EQ(w->TextInfo4->Font().Height(), -13);
    EXPECT_EQ(w->TextInfo1->Font().Color(), ui::clWhite);
    EXPECT_EQ(w->TextInfo3->ShadowColor(), ui::clBlack);

    EXPECT_EQ(w->SetupScreen->StartColor(), 0xFF0000u);
    EXPECT_EQ(w->SetupScreen->EndColor(), 0u);
    EXPECT_EQ(startup::DisplayStyle, "Horiz In");
    EXPECT_EQ(w->SetupScreen->Effect(), ui::bdHorzIn);  // "Horiz In" names no effect
    EXPECT_EQ(startup::LogoPos, "Upper Right");
    EXPECT_FALSE(w->ImageHolder1->Visible());
    EXPECT_FALSE(w->LogoImage2->Visible());
    EXPECT_EQ(w->ImageHolder1->Color(), ui::clBtnFace);
    EXPECT_FALSE(startup::CenterTop);
    EXPECT_EQ(startup::CenterTopStart, 8);

    const std::string dir = startup::WindowsDrive() + "Program Files\\TWK\\";
    EXPECT_EQ(w->Main_Dir->Text(), dir);
    EXPECT_EQ(startup::Main_Dir, dir);
    EXPECT_TRUE(startup::UnderProgramFiles);
    EXPECT_TRUE(startup::DisplayDesktopOptions);
    EXPECT_FALSE(startup::RestartOption);
    EXPECT_EQ(w->CreateFolder->Caption(), "Applications");
    EXPECT_EQ(startup::Publisher, "");
    EXPECT_EQ(startup::DisplayVersion, "");

    EXPECT_FALSE(w->reboot->Visible());
    EXPECT_FALSE(w->LaunchItOption->Visible());
    EXPECT_FALSE(w->LaunchIt->Visible());
    EXPECT_TRUE(w->ReturnToWIndows->Visible());
    EXPECT_TRUE(w->ReturnToWIndows->Checked());

    EXPECT_TRUE(startup::AutoexecLines.empty());
    EXPECT_TRUE(startup::IniRegEntries.empty());
    EXPECT_TRUE(startup::ExternalApps.empty());
    EXPECT_TRUE(startup::DesktopEntries.empty());
    EXPECT_TRUE(startup::InstallFiles.empty());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(InstallScriptTest, PublisherAndVersionForTheInstalledSoftwareList) {
    Read("[Setup Screen]\r\nPublisher=Sample Software Ltd.\r\nDisplay Version = 1.0.2 \r\n");
    EXPECT_EQ(startup::Publisher, "Sample Software Ltd.");
    EXPECT_EQ(startup::DisplayVersion, "1.0.2");
}

TEST_F(InstallScriptTest, EveryKeyAndListSection) {
    Read("[Setup Screen]\r\n"
         "Text Line 1=My App 2.0\r\n"
         "Text Line 1 Font Style=fsBold,fsItalic\r\n"
         "Text Line 2=\r\n"
         "Text Line 2 Font Style=fsBold,fsItalic,\r\n"
         "Text Line 3 Font Color=$0000FF\r\n"
         "Text Line 3 Font Height=-20\r\n"
         "Text Line 3 Font Pitch=120\r\n"
         "Text Line 4 Font Name=Arial\r\n"
         "Text Line 4 Font Size=12\r\n"
         "Text Line 4 Shadow Color=0x00808080\r\n"
         "From Color=0x00112233\r\n"
         "To Color=255\r\n"
         "Display Style=Solid Color\r\n"
         "Center Top=1\r\n"
         "Center Top Start=30\r\n"
         "Image Border Color=-2147483643\r\n"
         "ReBoot Option=1\r\n"
         "ReStart Option=1\r\n"
         "Launch Application=<InstallDir>\\app.exe\r\n"
         "Main Directory=My App\r\n"
         "Under Program Files=0\r\n"
         "Desktop Folder=My Group\r\n"
         "Display Desktop Options=0\r\n"
         "Logo File=C:\\app\\missing.gif\r\n"
         "BitMap=C:\\app\\none.bmp\r\n"
         "\r\n[INI\\Registry]\r\nCount=3\r\nINIREG 0=A.INI,S,K,V\r\nINIREG 2=B.INI,S,K,V\r\nINIREG 3=C.INI,S,K,V\r\n"
         "\r\n[Launch Applications]\r\nC:\\app\\tools\\run.bat\r\n"
         "\r\n[desktop]\r\n  Prog,<InstallDir>\\p.exe,X,x,X,C:\\app\\p.exe,Grp,p.exe  \r\n; a comment\r\n"
         "Other,<InstallDir>\\o.exe,,X,,C:\\app\\o.exe,Grp,o.exe\r\n"
         "\r\n[Autoexec.bat]\r\nSET APP=C:\\APP\r\n",
         "Installation Directory,C:\\app\\a.txt\r\n\r\nWindows,C:\\app\\b.ini\r\n");

    EXPECT_EQ(w->TextInfo1->Caption(), "My App 2.0");
    EXPECT_EQ(w->TextInfo1->Font().Style(), ui::fsBold);  // no final comma: italic not counted
    EXPECT_EQ(w->TextInfo2->Caption(), "");               // present and empty
    EXPECT_EQ(w->TextInfo2->Font().Style(), ui::fsBold | ui::fsItalic);
    EXPECT_EQ(w->TextInfo3->Font().Color(), 0x0000FFu);
    EXPECT_EQ(w->TextInfo3->Font().Height(), -20);
    EXPECT_EQ(w->TextInfo3->Font().PixelsPerInch(), 120);
    EXPECT_EQ(w->TextInfo4->Font().Name(), "Arial");
    EXPECT_EQ(w->TextInfo4->Font().Height(), -16);  // 12 points at 96 pixels per inch
    EXPECT_EQ(w->TextInfo4->ShadowColor(), 0x808080u);
    EXPECT_EQ(w->SetupScreen->StartColor(), 0x112233u);
    EXPECT_EQ(w->SetupScreen->EndColor(), 255u);
    EXPECT_EQ(w->SetupScreen->Effect(), ui::bdFlat);
    EXPECT_EQ(w->ImageHolder1->Color(), ui::clWindow);

    // Centred lines from the given top, each 2 pixels below the one before.
    const int W = w->SetupScreen->Width();
    EXPECT_EQ(W, 800);
    EXPECT_EQ(w->TextInfo1->Top(), 30);
    for (auto* line : {w->TextInfo1, w->TextInfo2, w->TextInfo3}) EXPECT_EQ(line->Left(), W / 2 - line->Width() / 2);
    EXPECT_EQ(w->TextInfo2->Top(), 30 + w->TextInfo1->Height() + 2);
    EXPECT_EQ(w->TextInfo3->Top(), w->TextInfo2->Top() + w->TextInfo2->Height() + 2);

    EXPECT_TRUE(startup::RestartOption);
    EXPECT_TRUE(w->reboot->Visible());
    EXPECT_FALSE(w->reboot->Checked());
    EXPECT_TRUE(w->LaunchItOption->Visible());
    EXPECT_TRUE(w->LaunchItOption->Checked());
    EXPECT_FALSE(w->ReturnToWIndows->Checked());
    EXPECT_EQ(w->LaunchIt->Caption(), "<InstallDir>\\app.exe");
    EXPECT_EQ(w->CreateFolder->Caption(), "My Group");
    EXPECT_FALSE(startup::DisplayDesktopOptions);
    EXPECT_EQ(startup::LogoFile, "app\\missing.gif");
    EXPECT_EQ(startup::BackgroundBitmap, "app\\none.bmp");
    EXPECT_FALSE(w->ImageHolder1->Visible());  // missing logo: no logo, no message
    EXPECT_TRUE(Shown().empty());

    // The plan is built for Main_Dir, which gains its final backslash.
    const std::string dir = startup::WindowsDrive() + "My App\\";
    EXPECT_EQ(w->Main_Dir->Text(), dir);
    EXPECT_EQ(startup::Main_Dir, dir);
    ASSERT_EQ(startup::InstallFiles.size(), 3u);
    ASSERT_EQ(startup::TargetPaths.size(), 2u);
    EXPECT_EQ(startup::TargetPaths[0], dir + "a.txt");
    EXPECT_EQ(startup::SourcePaths[0], folder + "app\\a.txt");

    EXPECT_EQ(startup::IniRegEntries, (std::vector<std::string>{"A.INI,S,K,V", "", "B.INI,S,K,V"}));
    // The drive letter and colon go; the backslash after them follows WorkDir's own.
    EXPECT_EQ(startup::ExternalApps, (std::vector<std::string>{folder + "\\app\\tools\\run.bat"}));
    EXPECT_EQ(startup::DesktopEntries, (std::vector<std::string>{"Prog,<InstallDir>\\p.exe,X,x,X,C:\\app\\p.exe,Grp,p.exe",
                                                                 "Other,<InstallDir>\\o.exe,,X,,C:\\app\\o.exe,Grp,o.exe"}));
    EXPECT_EQ(startup::AutoexecLines, (std::vector<std::string>{"SET APP=C:\\APP"}));
}

TEST_F(InstallScriptTest, IniRegistryEntriesNeedACount) {
    Read("[INI\\Registry]\r\nINIREG 0=A.INI,S,K,V\r\n");
    EXPECT_TRUE(startup::IniRegEntries.empty());
    Read("[INI\\Registry]\r\nCount=0\r\nINIREG 0=A.INI,S,K,V\r\n");
    EXPECT_TRUE(startup::IniRegEntries.empty());
}

// Numbers at the limits of 32 bits are clamped before the banner computes with them: the
// lines stay in order below each other, and no sum wraps round.
TEST_F(InstallScriptTest, NumbersAtTheLimitsAreClampedBeforeTheLayout) {
    struct Case {
        std::string Line;
        std::function<int()> Value;
        int Expected;
    };
    const auto height1 = [this] { return w->TextInfo1->Font().Height(); };
    const auto ppi1 = [this] { return w->TextInfo1->Font().PixelsPerInch(); };
    const Case cases[] = {
        {"Center Top Start=2147483647", [] { return startup::CenterTopStart; }, 10000},
        {"Center Top Start=-2147483648", [] { return startup::CenterTopStart; }, -10000},
        {"Text Line 1 Font Height=-2147483648", height1, -1000},
        {"Text Line 1 Font Height=2147483647", height1, 1000},
        // 1000 points make 1333 pixels at 96 pixels per inch; the height keeps its own range.
        {"Text Line 1 Font Size=2147483647", height1, -1000},
        {"Text Line 1 Font Size=-2147483648", height1, 1000},
        {"Text Line 2 Font Size=0x7FFFFFFF", [this] { return w->TextInfo2->Font().Height(); }, -1000},
        {"Text Line 1 Font Pitch=2147483647", ppi1, 960},
        {"Text Line 1 Font Pitch=-2147483648", ppi1, 96},
    };
    for (const auto& c : cases) {
        Read("[Setup Screen]\r\nCenter Top=1\r\n" + c.Line + "\r\n");
        EXPECT_EQ(c.Value(), c.Expected) << c.Line;
        EXPECT_GT(w->TextInfo2->Top(), w->TextInfo1->Top()) << c.Line;
        EXPECT_GT(w->TextInfo3->Top(), w->TextInfo2->Top()) << c.Line;
    }
}

// "Count" is capped at the entries the section holds (an off-by-one or absurd Count adds no
// empty entries); "INIREG n" keys match in any letter case, without leading zeros, and the
// first of a key that stands twice counts.
TEST_F(InstallScriptTest, IniRegistryCountIsCappedAtTheEntriesThere) {
    struct Case {
        std::string Section;
        std::vector<std::string> Expected;
    };
    const Case cases[] = {
        {"Count=2147483647\r\nINIREG 0=A\r\nINIREG 1=B\r\nINIREG 2=C\r\n", {"A", "B", "C"}},
        {"Count=4\r\nINIREG 0=A\r\nINIREG 1=B\r\nINIREG 2=C\r\n", {"A", "B", "C"}},
        {"Count=2\r\nINIREG 0=A\r\nINIREG 1=B\r\nINIREG 2=C\r\n", {"A", "B"}},
        {"Count=100000\r\n", {}},
        {"Count=2147483647\r\nINIREG 2000000000=A\r\n", {}},
        {"Count=3\r\ninireg 1=a\r\nINIREG 01=B\r\nINIREG 1=C\r\nINIREG 2=\r\n", {"", "a", ""}},
    };
    for (const auto& c : cases) {
        startup::IniRegEntries.clear();
        Read("[INI\\Registry]\r\n" + c.Section);
        EXPECT_EQ(startup::IniRegEntries, c.Expected) << c.Section;
    }
}

// A byte order mark is no part of the first section: with the UTF-8 mark the script reads
// as Windows reads it, and a UTF-16 script is read alike by the profile functions and by
// the list sections.
TEST_F(InstallScriptTest, AByteOrderMarkIsNoPartOfTheFirstSection) {
    const std::string desktop = "Prog,<InstallDir>\\p.exe,X,,,C:\\app\\p.exe,Grp,p.exe";
    Read("\xEF\xBB\xBF[Setup Screen]\r\nText Line 1=Marked App\r\n");
    EXPECT_EQ(w->TextInfo1->Caption(), "Marked App");
    Read("\xEF\xBB\xBF[Desktop]\r\n" + desktop + "\r\n");
    EXPECT_EQ(startup::DesktopEntries, std::vector<std::string>{desktop});

    std::string wide = "\xFF\xFE";
    for (char c : "[Setup Screen]\r\nText Line 1=Wide App\r\n[Desktop]\r\n" + desktop + "\r\n") {
        wide += c;
        wide += '\0';
    }
    startup::DesktopEntries.clear();
    Read(wide);
    EXPECT_EQ(w->TextInfo1->Caption(), "Wide App");
    EXPECT_EQ(startup::DesktopEntries, std::vector<std::string>{desktop});
}

// A plan line of blanks names no file: it is passed over like an empty line, and the
// install log names it by its line number.
TEST_F(InstallScriptTest, APlanLineOfBlanksIsPassedOverAndNamed) {
    struct Recorder : startup::SetupLog {
        std::vector<std::string> Lines;
        void Record(const std::string& action, const std::string& subject, const std::string& detail) override {
            if (action == "skipped") Lines.push_back(subject + "|" + detail);
        }
    } log;
    startup::ScopedSetupLog scope(log);
    Read("", "Installation Directory,C:\\app\\a.txt\r\n    \r\n\t \r\nInstallation Directory,C:\\app\\b.txt\r\n");
    const std::string dir = startup::Main_Dir;
    EXPECT_EQ(startup::TargetPaths, (std::vector<std::string>{dir + "a.txt", dir + "b.txt"}));
    EXPECT_EQ(startup::SourcePaths, (std::vector<std::string>{folder + "app\\a.txt", folder + "app\\b.txt"}));
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"finstall.cfg line 2|the line holds only blanks",
                                                   "finstall.cfg line 3|the line holds only blanks"}));
}

TEST_F(InstallScriptTest, MainDirectoryFromTheRegistry) {
    {
        auto key = platform::Reg().OpenKey(platform::RootKey::LocalMachine, "Software\\TarnwickTest\\Found", true);
        ASSERT_TRUE(key);
        key->WriteString("Dir", "E:\\Apps\\Mine");
        key->WriteString("Empty", "");
        auto user = platform::Reg().OpenKey(platform::RootKey::CurrentUser, "Software\\TarnwickTest\\User", true);
        ASSERT_TRUE(user);
        user->WriteString("Dir", "F:\\User Apps");
    }
    const std::string drive = startup::WindowsDrive();
    struct Case {
        std::string Value;
        bool UnderProgramFiles;
        std::string MainDir;
    };
    const Case cases[] = {
        {"HKEY_LOCAL_MACHINE,Software\\TarnwickTest\\Found,Dir,Fallback", true, "E:\\Apps\\Mine\\"},
        {"HKEY_LOCAL_MACHINE,\\Software\\TarnwickTest\\Found,Dir,Fallback", false, "E:\\Apps\\Mine\\"},
        {"HKEY_LOCAL_MACHINE,Software\\TarnwickTest\\Missing,Dir,Fall,back", true, drive + "Program Files\\Fall,back\\"},
        {"HKEY_LOCAL_MACHINE,Software\\TarnwickTest\\Found,Empty,Fallback", false, drive + "Fallback\\"},
        {"HKEY_LOCAL_MACHINE,Software\\TarnwickTest\\Found,NoValue,Fallback", true, drive + "Program Files\\Fallback\\"},
        // Any other root name means HKEY_CURRENT_USER.
        {"HKEY_CURRENT_USER,Software\\TarnwickTest\\User,Dir,Fallback", true, "F:\\User Apps\\"},
        {"HKEY_USERS,Software\\TarnwickTest\\User,Dir,Fallback", true, "F:\\User Apps\\"},
        {"HKEY_CURRENT_USER,Software\\TarnwickTest\\Found,Dir,Fallback", false, drive + "Fallback\\"},
    };
    for (const auto& c : cases) {
        Read("[Setup Screen]\r\nMain Directory=" + c.Value + "\r\nUnder Program Files=" +
             (c.UnderProgramFiles ? "1" : "0") + "\r\n");
        EXPECT_EQ(w->Main_Dir->Text(), c.MainDir) << c.Value;
        EXPECT_EQ(startup::Main_Dir, c.MainDir) << c.Value;
    }
    platform::Reg().DeleteKey(platform::RootKey::LocalMachine, "Software\\TarnwickTest");
    platform::Reg().DeleteKey(platform::RootKey::CurrentUser, "Software\\TarnwickTest");
}

TEST_F(InstallScriptTest, ListSectionsKeepTheirLinesInFileOrder) {
    windows.WriteFileBytes(folder + "list.cfg", "[A]\r\nz line\r\n\r\n  b line = 2 \r\n;c\r\n[ a ]\r\nlast\r\n[B]\r\nother\r\n");
    EXPECT_EQ(wizard::ReadListSection(folder + "list.cfg", "a"), (std::vector<std::string>{"z line", "b line = 2", "last"}));
    EXPECT_TRUE(wizard::ReadListSection(folder + "list.cfg", "C").empty());
    EXPECT_TRUE(wizard::ReadListSection(folder + "none.cfg", "A").empty());
    // Names beyond the 16384-byte buffer are lost: 15 characters and a zero each, one
    // more zero at the end, so 1023 fit.
    std::string many = "[L]\r\n";
    for (int i = 0; i < 2000; ++i) {
        const std::string n = std::to_string(10000 + i);
        many += "entry-aaaa" + n + "\r\n";
    }
    windows.WriteFileBytes(folder + "many.cfg", many);
    EXPECT_EQ(wizard::ReadListSection(folder + "many.cfg", "L").size(), 1023u);
}

TEST_F(InstallScriptTest, LogoFramesAndPlaces) {
    windows.CreateDirectories(folder + "app\\");
    windows.CreateDirectories(folder + "art.bmp.d\\");
    windows.WriteFileBytes(folder + "app\\logo.gif", GifFile(100, 50));
    windows.WriteFileBytes(folder + "art.bmp.d\\logo.gif", GifFile(100, 50));
    windows.WriteFileBytes(folder + "app\\Logo.Bmp", BmpFile(40, 20));

    // A GIF in a frame 8 pixels larger, at the upper right of the 800 x 600 banner.
    Read("[Setup Screen]\r\nLogo File=C:\\app\\logo.gif\r\nLogo Pos=Upper Right\r\n");
    EXPECT_TRUE(w->ImageHolder1->Visible());
    EXPECT_FALSE(w->LogoImage2->Visible());
    EXPECT_EQ(w->ImageHolder1->BoundsRect(), (ui::TRect{687, 5, 687 + 108, 5 + 58}));
    EXPECT_EQ(w->LogoImage->Width(), 100);
    EXPECT_EQ(w->LogoImage->Height(), 50);

    // A larger screen: the resize lays the banner out again.
    backend.SetScreenSize(1024, 768);
    EXPECT_EQ(w->ImageHolder1->Left(), 1024 - 108 - 5);

    // A bitmap: drawn on the banner itself; the hidden frame takes its size for placement.
    backend.SetScreenSize(800, 600);
    Read("[Setup Screen]\r\nLogo File=C:\\app\\Logo.Bmp\r\nLogo Pos=Bottom Left\r\n");
    EXPECT_FALSE(w->ImageHolder1->Visible());
    EXPECT_TRUE(w->LogoImage2->Visible());
    EXPECT_TRUE(w->LogoImage2->Transparent());
    EXPECT_EQ(w->LogoImage2->BoundsRect(), (ui::TRect{5, 600 - 20 - 5, 45, 595}));

    // ".BMP" anywhere in the path makes a bitmap of it, here a GIF in a folder so named.
    Read("[Setup Screen]\r\nLogo File=C:\\art.bmp.d\\logo.gif\r\nLogo Pos=Center\r\n");
    EXPECT_TRUE(w->LogoImage2->Visible());
    EXPECT_FALSE(w->ImageHolder1->Visible());
    EXPECT_EQ(w->LogoImage2->BoundsRect(), (ui::TRect{350, 275, 450, 325}));

    // A position in other letter case: the logo stays where it was.
    Read("[Setup Screen]\r\nLogo File=C:\\app\\logo.gif\r\nLogo Pos=upper right\r\n");
    EXPECT_TRUE(w->ImageHolder1->Visible());
    EXPECT_EQ(w->ImageHolder1->Left(), 350);
    EXPECT_EQ(w->ImageHolder1->Top(), 275);
    EXPECT_TRUE(Shown().empty());
}

}  // namespace
}  // namespace tarnwick::test
