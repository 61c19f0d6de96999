/*
 * Hands out the process command line as given, empty when Windows returns none.
 */
#include "platform/win32/WinApi.h"

#include "platform/Platform.h"

namespace tarnwick::platform {

std::string ProcessCommandLine() {
    const char* text = GetCommandLineA();
    return text ? std::string(text) : std::string();
}

}  // namespace tarnwick::platform
