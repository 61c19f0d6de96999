// Shows a message box with a greeting and the full path of the running program.
#pragma once

#include <windows.h>

#include <string>

inline int ShowProgramPath(const char* caption, const char* greeting) {
    char path[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string text = std::string(greeting) + "\n\n" + path;
    MessageBoxA(nullptr, text.c_str(), caption, MB_OK | MB_ICONINFORMATION);
    return 0;
}
