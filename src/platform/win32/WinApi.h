// The Windows headers as the win32 backend uses them. Include this before any other
// header: the Windows headers define macros (DeleteFile, CreateDirectory, ShellExecute,
// FormatMessage, YieldProcessor, ...) that would otherwise rename the platform interface's
// members and the program's own functions; they are undefined here and the API functions
// are called by their explicit A names.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>

#undef CreateDirectory
#undef DeleteFile
#undef FormatMessage
#undef GetCurrentDirectory
#undef GetDiskFreeSpace
#undef GetFullPathName
#undef GetShortPathName
#undef GetWindowsDirectory
#undef RemoveDirectory
#undef SetCurrentDirectory
#undef ShellExecute
#undef YieldProcessor

namespace tarnwick::platform::win32 {

// Owners of Windows handles; each knows which value counts as empty.
struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

struct FindCloser {
    void operator()(HANDLE handle) const {
        if (handle && handle != INVALID_HANDLE_VALUE) FindClose(handle);
    }
};
using UniqueFind = std::unique_ptr<void, FindCloser>;

struct KeyCloser {
    void operator()(HKEY key) const {
        if (key) RegCloseKey(key);
    }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

// A COM interface pointer, released when the owner goes.
template <class T>
struct ComReleaser {
    void operator()(T* object) const {
        if (object) object->Release();
    }
};
template <class T>
using ComPtr = std::unique_ptr<T, ComReleaser<T>>;

// COM for the calling thread while the object lives (left alone when the thread already
// runs another apartment model).
class ComScope {
public:
    ComScope() : result_(CoInitialize(nullptr)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

}  // namespace tarnwick::platform::win32
