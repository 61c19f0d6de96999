/*
 * Implements the shell interface: saving shortcut files, finding a file's system icon index,
 * handing files to ShellExecuteA and starting processes with CreateProcessA. Paths go to the ANSI
 * functions unchanged once FitsPath has passed them. Only the shortcut's own path is widened,
 * because IPersistFile::Save takes a wide name. The COM calls hold a ComScope for their duration.
 * Each handle or interface they obtain is owned by a UniqueHandle or ComPtr, so every return path
 * releases it.
 */
#include "platform/win32/WinApi.h"

#include <string>
#include <vector>

#include "platform/win32/Win32Backend.h"

namespace tarnwick::platform::win32 {

namespace {

// Passing -1 makes the count include the terminator, which the resize drops again: "ab" gives a
// length of 3 and a wide string of 2 characters. A failed conversion gives "".
std::wstring Widen(const std::string& text) {
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0) return L"";
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

// An empty string reaches ShellExecuteA as nullptr, so an empty verb selects the file's default
// verb.
const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// The shell's ANSI functions take paths up to MAX_PATH; longer ones are refused here
// rather than handed on.
bool FitsPath(const std::string& path) { return path.size() < MAX_PATH; }

class Win32Shell : public Shell {
public:
    bool SaveShellLink(const std::string& linkPath, const ShellLink& link) override {
        // Only the link path must be non-empty; an empty target, folder or icon file passes
        // FitsPath.
        if (linkPath.empty() || !FitsPath(linkPath) || !FitsPath(link.Target) || !FitsPath(link.WorkingDirectory) ||
            !FitsPath(link.IconFile))
            return false;
        // Saving creates the file anew, which Windows refuses over a read-only, hidden or
        // system file; Wine run as root writes it, so the rule is checked here.
        const DWORD existing = GetFileAttributesA(linkPath.c_str());
        // A missing file passes, and so does a directory; only an existing file with any of the
        // three attributes is refused.
        if (existing != INVALID_FILE_ATTRIBUTES && !(existing & FILE_ATTRIBUTE_DIRECTORY) &&
            (existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
            return false;
        // Declared before the ComPtrs, so they release their interfaces before COM is
        // uninitialised.
        ComScope com;
        IShellLinkA* rawLink = nullptr;
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    reinterpret_cast<void**>(&rawLink))))
            return false;
        ComPtr<IShellLinkA> shellLink(rawLink);
        // The setters' results are not checked; only the final Save decides success.
        shellLink->SetPath(link.Target.c_str());
        shellLink->SetWorkingDirectory(link.WorkingDirectory.c_str());
        if (!link.IconFile.empty()) shellLink->SetIconLocation(link.IconFile.c_str(), link.IconIndex);
        IPersistFile* rawFile = nullptr;
        if (FAILED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile)))) return false;
        ComPtr<IPersistFile> file(rawFile);
        return SUCCEEDED(file->Save(Widen(linkPath).c_str(), FALSE));
    }

    int SysIconIndex(const std::string& path) override {
        SHFILEINFOA info = {};
        if (path.empty() || !FitsPath(path)) return -1;
        if (!SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_SMALLICON))
            return -1;
        return info.iIcon;
    }

    intptr_t ShellExecute(const std::string& verb, const std::string& file, const std::string& params,
                          const std::string& directory, int showCommand, ShellOwner owner) override {
        // A path too long to pass reports SE_ERR_FNF, the same code as a missing file; params are
        // not length-checked.
        if (!FitsPath(file) || !FitsPath(directory)) return SE_ERR_FNF;
        ComScope com;
        const HINSTANCE result =
            ShellExecuteA(static_cast<HWND>(ShellOwnerWindow(owner)), OrNull(verb), file.c_str(), OrNull(params), OrNull(directory), showCommand);
        // The HINSTANCE is really a status code, above 32 on success, and it is returned as an
        // integer.
        return reinterpret_cast<intptr_t>(result);
    }

    bool RunProcess(const std::string& commandLine, uint16_t showWindow, bool wait) override {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = showWindow;
        PROCESS_INFORMATION process = {};
        // CreateProcessA may write into the command line.
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back('\0');
        // Handles are not inherited, the child gets a new console, and it starts in the caller's
        // current folder.
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS,
                            nullptr, nullptr, &startup, &process))
            return false;
        // Closing these handles on return does not end the process.
        UniqueHandle processHandle(process.hProcess);
        UniqueHandle threadHandle(process.hThread);
        // With wait, this blocks with no timeout until the process ends; its exit code is not
        // read, so true only means it started.
        if (wait) WaitForSingleObject(process.hProcess, INFINITE);
        return true;
    }
};

}  // namespace

std::unique_ptr<Shell> MakeShell() { return std::make_unique<Win32Shell>(); }

}  // namespace tarnwick::platform::win32
