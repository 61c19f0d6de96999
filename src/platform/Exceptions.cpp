/*
 * Builds exception messages by putting one argument into a message format.
 */
#include "platform/Exceptions.h"

namespace tarnwick {

std::string FormatMessage(const std::string& format, const std::string& argument) {
    const auto at = format.find("%s");
    // Without "%s", the argument is dropped.
    if (at == std::string::npos) return format;
    return format.substr(0, at) + argument + format.substr(at + 2);
}

}  // namespace tarnwick
