/*
 * Narrows the library search for names: SetDefaultDllDirectories, looked up in kernel32 at run
 * time, limits it to System32; when it is absent or fails, only the current folder is dropped.
 */
#include "platform/win32/WinApi.h"

#include "platform/win32/Win32Backend.h"

namespace tarnwick::platform::win32 {

bool RestrictDllSearchToSystem32() {
    // LOAD_LIBRARY_SEARCH_SYSTEM32, spelled out: older headers lack it.
    constexpr DWORD kSearchSystem32 = 0x00000800;
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    if (const HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
        const auto address = GetProcAddress(kernel, "SetDefaultDllDirectories");
        if (address) {
            const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void*>(address));
            if (setDefault(kSearchSystem32)) return true;
        }
    }
    // An empty string drops the current folder from the search.
    SetDllDirectoryW(L"");
    return false;
}

}  // namespace tarnwick::platform::win32
