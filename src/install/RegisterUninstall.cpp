/*
 * Builds the uninstall command lines and writes the uninstall registration key. RegisterUninstall
 * first updates the page label, stops at an empty title, then opens or creates the key below
 * HKEY_LOCAL_MACHINE. It fills the key from Main_Dir, the title, the installed size and today's
 * date. The command helpers all build on SetupProgram and QuotedTitle, and each outcome is
 * recorded with LogAction.
 */
#include "install/RegisterUninstall.h"

#include <limits>

#include "platform/DecimalText.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/RunMode.h"
#include "startup/SetupLog.h"
#include "startup/Workspace.h"

namespace tarnwick::install {

namespace {

std::string SetupProgram(const std::string& installDir) { return WithTrailingBackslash(installDir) + "setup.exe"; }

// Appended piece by piece: "literal" + string draws a false -Wrestrict warning from GCC 12
// in the 32-bit build.
std::string QuotedProgramWith(const std::string& installDir, const std::string& arguments) {
    std::string command = "\"";
    command += SetupProgram(installDir);
    command += "\" ";
    command += arguments;
    return command;
}

// Rounds any partial KiB up, so 1025 bytes gives 2 and 0 gives 0. A total too large for a DWORD is
// clamped to its maximum instead of wrapping.
uint32_t KiBRoundedUp(uint64_t bytes) {
    const uint64_t kib = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
    return kib > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(kib);
}

}  // namespace

std::string QuotedTitle(const std::string& title) {
    std::string quoted = "\"";
    for (const char c : title) {
        // Doubles each quotation mark, so the title a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string UninstallCommand(const std::string& installDir, const std::string& title) {
    return QuotedProgramWith(installDir, QuotedTitle(title));
}

std::string QuietUninstallCommand(const std::string& installDir, const std::string& title) {
    std::string arguments = kSilentSwitch;
    arguments += ' ';
    arguments += QuotedTitle(title);
    return QuotedProgramWith(installDir, arguments);
}

std::string InstallDateText(int year, int month, int day) {
    return ZeroPadded(year, 4) + ZeroPadded(month, 2) + ZeroPadded(day, 2);
}

void RegisterUninstall(const std::string& title, const ProductInfo& product, uint64_t installedBytes,
                       InstallPage& page) {
    page.SetLabel(PageLabel::plLabel2, "Creating Uninstaller");
    page.ProcessMessages();
    // An empty title would make the key the list's own uninstall key, so nothing is written.
    if (title.empty()) {
        startup::LogAction("skipped", "uninstall registration", "the installation has no title");
        page.ReportSkipped("The installation has no title, so it is not entered in the list of installed software.");
        return;
    }
    auto key = platform::Reg().OpenKey(platform::RootKey::LocalMachine,
                                       std::string("\\") + startup::kUninstallKey + title, true);
    // The readable key name, used only for the log lines.
    const std::string keyName = std::string("HKEY_LOCAL_MACHINE\\") + startup::kUninstallKey + title;
    // When the key cannot be opened or created, this logs the failure without reporting it on the
    // page, and the run goes on.
    if (!key) {
        startup::LogAction("failed", keyName, "the key cannot be created");
        return;
    }
    // The trailing backslash lets the commands and the icon path append "setup.exe" straight onto
    // the directory.
    const auto installDir = WithTrailingBackslash(startup::Main_Dir);
    key->WriteString(kDisplayNameValue, title);
    key->WriteString(startup::kUninstallStringValue, UninstallCommand(installDir, title));
    key->WriteString(kQuietUninstallStringValue, QuietUninstallCommand(installDir, title));
    key->WriteString(kDisplayIconValue, SetupProgram(installDir));
    key->WriteString(kInstallLocationValue, installDir);
    key->WriteInteger(kEstimatedSizeValue, KiBRoundedUp(installedBytes));
    const auto today = platform::Sys().Now();
    key->WriteString(kInstallDateValue, InstallDateText(today.Year, today.Month, today.Day));
    key->WriteInteger(kNoModifyValue, 1);
    key->WriteInteger(kNoRepairValue, 1);
    if (!product.Publisher.empty()) key->WriteString(kPublisherValue, product.Publisher);
    if (!product.DisplayVersion.empty()) key->WriteString(kDisplayVersionValue, product.DisplayVersion);
    // The quiet command is logged as the detail, since it holds both the program path and the
    // title.
    startup::LogAction("registered", keyName, QuietUninstallCommand(installDir, title));
}

}  // namespace tarnwick::install
