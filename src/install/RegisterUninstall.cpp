#include "install/RegisterUninstall.h"

#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/RunMode.h"
#include "startup/Workspace.h"

namespace tarnwick::install {

std::string UninstallCommand(const std::string& installDir, const std::string& title) {
    // Appended piece by piece: "literal" + string draws a false -Wrestrict warning from
    // GCC 12 in the 32-bit build.
    std::string command = "\"";
    command += WithTrailingBackslash(installDir);
    command += "setup.exe\" ";
    command += title;
    return command;
}

void RegisterUninstall(const std::string& title, InstallPage& page) {
    page.SetLabel(PageLabel::plLabel2, "Creating Uninstaller");
    page.ProcessMessages();
    if (title.empty()) {
        page.ReportSkipped("The installation has no title, so it is not entered in the list of installed software.");
        return;
    }
    auto key = platform::Reg().OpenKey(platform::RootKey::LocalMachine,
                                       std::string("\\") + startup::kUninstallKey + title, true);
    if (!key) return;
    key->WriteString(kDisplayNameValue, title);
    key->WriteString(startup::kUninstallStringValue, UninstallCommand(startup::Main_Dir, title));
}

}  // namespace tarnwick::install
