// Shows a message box with a greeting and the full path of the running program. Plain
// Windows calls only, so that the programs stay small.
#pragma once

#include <windows.h>

inline int ShowProgramPath(const char* caption, const char* greeting) {
    char path[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    char text[2 * MAX_PATH + 64] = {};
    lstrcpynA(text, greeting, MAX_PATH);
    lstrcatA(text, "\n\n");
    lstrcatA(text, path);
    MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONINFORMATION);
    return 0;
}
