#include "UninstallLogHarness.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "install/UninstallLog.h"
#include "platform/Platform.h"
#include "uninstall/UninstallRun.h"

namespace tarnwick::fuzz {

namespace {

namespace stdfs = std::filesystem;

// The page of the run: it shows nothing and answers every question with Yes.
class QuietPage : public uninstall::UninstallPage {
public:
    void MarkStepBegun(uninstall::TUninstallStep) override {}
    void SetStepBold(uninstall::TUninstallStep, bool) override {}
    void SetStatus(const std::string&) override {}
    void SetProgressRange(int, int) override {}
    void StepProgress() override {}
    void SetRemoveEnabled(bool) override {}
    void SetRemoveCaption(const std::string&) override {}
    void SetBannerLine2(const std::string&) override {}
    void ProcessMessages() override {}
    uninstall::TConfirmAnswer ConfirmDelete(const std::string&) override { return uninstall::TConfirmAnswer::caYes; }
    void CloseWizard() override {}
};

// Folders no uninstall may take away, whatever its log says (the protected set of
// install/ProtectedFolders.h: the drive, the Windows folders, Program Files and Common
// Files, the shell folders). Files are not among them: a log may name any file below the
// Windows folder, and the user answered Yes. Registry keys are not either: a log that names
// a key and every key below it has that key deleted by design.
const char* const kKept[] = {"C:\\", "C:\\WINDOWS", "C:\\WINDOWS\\System", "C:\\WINDOWS\\System32", "C:\\WINDOWS\\Fonts",
                             "C:\\WINDOWS\\Temp", "C:\\WINDOWS\\SendTo", "C:\\WINDOWS\\Favorites",
                             "C:\\Program Files", "C:\\Program Files\\Common Files", "C:\\WINDOWS\\Desktop",
                             "C:\\WINDOWS\\Start Menu", "C:\\WINDOWS\\Start Menu\\Programs"};

void Write(const std::string& path, const std::string& text) {
    auto file = platform::Files().Open(path, platform::OpenMode::Create);
    if (!file || file->Write(text.data(), static_cast<int32_t>(text.size())) != static_cast<int32_t>(text.size()))
        std::abort();
}

}  // namespace

UninstallLogRunResult RunUninstallLogInput(const uint8_t* data, size_t size) {
    static std::atomic<unsigned> runs{0};
    const stdfs::path home = stdfs::temp_directory_path() /
                             ("tarnwick-fuzz-uninstall-" + std::to_string(::getpid()) + "-" + std::to_string(runs++));
    const stdfs::path sentinel = home / "outside.txt";
    stdfs::create_directories(home / "root");
    std::ofstream(sentinel) << "outside the virtual Windows";

    UninstallLogRunResult result;
    {
        platform::ScopedBackend scope(platform::MakeHostBackend(home / "root"));
        const std::string dir = "C:\\Program Files\\Fuzz App\\";
        for (const char* folder : {"C:\\Program Files\\Fuzz App", "C:\\Program Files\\Fuzz App\\Sub",
                                   "C:\\Program Files\\Other"})
            platform::Files().CreateDirectory(folder);
        Write(dir + "app.exe", "MZ");
        Write(dir + "Sub\\data.txt", "data");
        Write("C:\\WINDOWS\\keep.ini", "[keep]\r\n");
        Write("C:\\Program Files\\Other\\other.exe", "MZ");
        Write(dir + install::kUninstallLogName, std::string(reinterpret_cast<const char*>(data), size));
        std::vector<std::string> kept;
        for (const char* folder : kKept)
            if (platform::Files().GetAttributes(folder) != platform::kInvalidAttributes) kept.push_back(folder);

        const auto log = install::UninstallLog::InDirectory(dir);
        result.title = log.ReadTitle();
        result.files = log.Files().size();
        result.folders = log.Folders().size();
        result.registryKeys = log.RegistryKeys().size();

        QuietPage page;
        const auto run = uninstall::removeClick(page, uninstall::UninstallTarget{result.title, dir, dir});
        result.passesRan = run.PassesRan;

        for (const auto& folder : kept)
            if (platform::Files().GetAttributes(folder) == platform::kInvalidAttributes) {
                std::fprintf(stderr, "the uninstall took away %s\n", folder.c_str());
                std::abort();
            }
        // Another program's file lies outside every folder the installation wrote to.
        if (platform::Files().GetAttributes("C:\\Program Files\\Other\\other.exe") == platform::kInvalidAttributes) {
            std::fprintf(stderr, "the uninstall took another program's file\n");
            std::abort();
        }
    }
    if (!stdfs::exists(sentinel)) std::abort();
    std::error_code ignored;
    stdfs::remove_all(home, ignored);
    return result;
}

}  // namespace tarnwick::fuzz
