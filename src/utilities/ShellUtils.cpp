/*
 * Thin routines over the platform layer for shell folders, process and document launching, file
 * copying, attribute tests, masked deletion and token splitting. Several of them check a length or
 * range limit before calling the platform and answer with a fixed refusal value or an exception,
 * so callers never get a shortened path. No state is kept between calls.
 */
#include "utilities/ShellUtils.h"

#include <array>
#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/PathText.h"

namespace tarnwick::utilities {

namespace {

struct ShellFolderKind {
    const char* ValueName;  // in the "Shell Folders" key
    const char* Fallback;   // below the Windows directory
};

// Indexed by the sf* kind constants, so the order must match sfDesktop 0 .. sfStartup 3; kind 1,
// for example, reads the "Programs" value or falls back to the Windows directory plus "\Start
// Menu\Programs\".
constexpr std::array<ShellFolderKind, 4> kShellFolders{{
    {"Desktop", "Desktop"},
    {"Programs", "Start Menu\\Programs"},
    {"Start Menu", "Start Menu"},
    {"Startup", "Start Menu\\Programs\\StartUp"},
}};

constexpr const char* kShellFoldersKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Indexed by the lm* launch modes in the same order, so lmHidden (3) maps to the platform's hide
// state.
constexpr std::array<int, 4> kLaunchModeShow{
    platform::kSwShowNormal,
    platform::kSwShowMaximized,
    platform::kSwShowMinimized,
    platform::kSwHide,
};

}  // namespace

std::string WindowsDir() {
    auto dir = platform::Files().GetWindowsDirectory();
    // Refuses rather than cuts: a 150-character directory throws instead of being returned
    // shortened.
    if (dir.size() > kWindowsDirMax) throw EWindowsDirTooLong(dir);
    return dir;
}

std::string ShellFolderPath(int Kind) {
    if (Kind < 0 || Kind >= static_cast<int>(kShellFolders.size()))
        throw Exception(FormatMessage("Unknown shell folder kind %s", std::to_string(Kind)));
    const auto& kind = kShellFolders[static_cast<std::size_t>(Kind)];
    auto key = platform::Reg().OpenKey(platform::RootKey::CurrentUser, kShellFoldersKey, false);
    if (!key) return WindowsDir() + "\\" + kind.Fallback + "\\";
    return key->ReadString(kind.ValueName) + "\\";
}

int SysIconIndex(const std::string& Path) { return platform::ShellServices().SysIconIndex(Path); }

int RunAndWait(const std::string& CommandLine, uint16_t ShowWindow) {
    // The length check comes first, so an over-long command line never reaches the platform and
    // gives -1 just as a start failure does; the program's own exit code is never returned.
    if (CommandLine.size() > kCommandLineMax) return -1;
    if (!platform::ShellServices().RunProcess(CommandLine, ShowWindow, true)) return -1;
    return 0;
}

void ShellOpen(const std::string& Path, int Mode) {
    // An out-of-range mode returns silently instead of indexing past kLaunchModeShow.
    if (Mode < 0 || Mode >= static_cast<int>(kLaunchModeShow.size())) return;
    platform::ShellServices().ShellExecute("open", Path, "", "", kLaunchModeShow[static_cast<std::size_t>(Mode)],
                                           platform::ShellOwner::Desktop);
}

intptr_t LaunchFile(const std::string& FileName, const std::string& Params, const std::string& DefaultDir,
                    int ShowCmd) {
    if (FileName.size() > kLaunchPathMax || DefaultDir.size() > kLaunchPathMax) return kLaunchRefused;
    // The empty verb lets the shell use the file's default verb, and the main window owns the
    // call, unlike ShellOpen, which uses the desktop.
    return platform::ShellServices().ShellExecute("", FileName, Params, DefaultDir, ShowCmd,
                                                  platform::ShellOwner::MainWindow);
}

void CopyFileTo(const std::string& FileName, const std::string& DestName) {
    auto& files = platform::Files();
    auto dest = files.GetFullPathName(DestName);
    if (dest.empty()) dest = DestName;  // a name the platform cannot expand is used as given
    // For an existing folder the source's own name is appended, so copying C:\a\x.dll to C:\b
    // gives C:\b\x.dll.
    if (FileHasAttr(dest, platform::faDirectory)) dest = WithTrailingBackslash(dest) + FileNamePart(FileName);

    std::vector<uint8_t> buffer(kCopyBufferSize);
    auto source = files.Open(FileName, platform::OpenMode::Read);
    if (!source) throw EFOpenError(FileName);
    // Creating the source itself as target would empty it before it is read; Windows
    // refuses that through the sharing mode, which not every backend imitates.
    if (SameFileName(files.GetFullPathName(FileName), dest)) throw EFCreateError(dest);
    // A name ending in "\" is a folder that does not exist: no file can be made of it.
    auto target = dest.empty() || dest.back() == '\\' ? nullptr : files.Open(dest, platform::OpenMode::Create);
    if (!target) throw EFCreateError(dest);

    int32_t count = 0;
    do {
        count = source->Read(buffer.data(), kCopyBufferSize);
        if (count < 0) throw EReadError();
        if (count > 0 && target->Write(buffer.data(), count) != count) throw EWriteError(dest, target->LastErrorText());
    } while (count == kCopyBufferSize);
    // A failed close of the target is reported as a write error as well, since the copy may be
    // incomplete; the result of closing the source is ignored.
    if (!target->Close()) throw EWriteError(dest, target->LastErrorText());
    source->Close();
}

bool FileHasAttr(const std::string& Path, uint32_t Attr) {
    const auto attributes = platform::Files().GetAttributes(Path);
    // All bits of Attr are required, not any, so Attr 0 only tests that the path exists, which is
    // how LogExists uses it.
    return attributes != platform::kInvalidAttributes && (attributes & Attr) == Attr;
}

void DeleteFilesByMask(const std::string& Dir, const std::string& Mask) {
    auto& files = platform::Files();
    for (const auto& entry : files.Find(Dir + Mask, platform::faAnyFile)) {
        // Folders and volume labels also match faAnyFile and are skipped, so only plain files are
        // deleted; the delete results are not checked.
        if (entry.Attr & (platform::faDirectory | platform::faVolumeID)) continue;
        files.DeleteFile(Dir + entry.Name);
    }
}

std::string ShortPathName(const std::string& Path) {
    auto shortName = platform::Files().GetShortPathName(Path);
    // Falls back to the long path rather than cutting it when there is no short form or it is
    // longer than 254 characters.
    if (shortName.empty() || shortName.size() > kShortPathMax) return Path;
    return shortName;
}

std::string SplitFirst(std::string& Text, char Separator) {
    const auto at = Text.find(Separator);
    std::string token;
    if (at == std::string::npos) {
        // Swapping moves all of Text into the token and leaves Text empty in one step.
        token.swap(Text);
    } else {
        // For example, Text "a,b,c" with ',' returns "a" and leaves "b,c".
        token = Text.substr(0, at);
        Text.erase(0, at + 1);
    }
    return token;
}

std::string SplitLast(std::string& Text, char Separator) {
    const auto at = Text.rfind(Separator);
    std::string token;
    if (at == std::string::npos) {
        token.swap(Text);
    } else {
        // For example, Text "a,b,c" returns "c" and leaves "a,b"; erasing from at drops the
        // separator too.
        token = Text.substr(at + 1);
        Text.erase(at);
    }
    return token;
}

}  // namespace tarnwick::utilities
