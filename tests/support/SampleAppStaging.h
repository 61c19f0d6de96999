// The example application staged as the bootstrap window leaves it: its files in the
// workspace folder at their author path less the drive, its two scripts beside them, and
// the lists of its script read into the shared state. Header only: the test binaries that
// use it link the startup library themselves.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Platform.h"
#include "startup/Workspace.h"
#include "support/TestSupport.h"

namespace tarnwick::test {

inline std::string HostText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Copies the example application below startup::WorkDir and fills the script lists, the
// INI and registry entries and the bitmap names. Main_Dir and the plan are the caller's.
inline void StageSampleApp(const std::filesystem::path& app) {
    namespace stdfs = std::filesystem;
    const auto work = platform::HostPathOf(startup::WorkDir);
    stdfs::copy(app, work / "sample-app", stdfs::copy_options::recursive);
    for (const char* script : {"install.cfg", "finstall.cfg"})
        stdfs::copy_file(app / script, work / script, stdfs::copy_options::overwrite_existing);

    const auto script = HostText(app / "install.cfg");
    startup::InstallFiles = TextLines(HostText(app / "finstall.cfg"));
    startup::DesktopEntries = ScriptListSection(script, "Desktop");
    startup::AutoexecLines = ScriptListSection(script, "Autoexec.bat");
    for (const auto& entry : ScriptListSection(script, "Launch Applications"))
        startup::ExternalApps.push_back(startup::WorkDir + entry.substr(2));
    const auto cfg = startup::WorkDir + "install.cfg";
    const int count = std::stoi(platform::Profiles().ReadString(cfg, "INI\\Registry", "Count", "0"));
    for (int i = 0; i < count; ++i)
        startup::IniRegEntries.push_back(
            platform::Profiles().ReadString(cfg, "INI\\Registry", "INIREG " + std::to_string(i), ""));
    startup::LogoFile = "sample-app\\logo.bmp";
    startup::BackgroundBitmap = "sample-app\\back.bmp";
}

}  // namespace tarnwick::test
