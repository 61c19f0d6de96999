// The toolkit's default backend, kept in a file of its own: a program that defines
// MakeDefaultBackend itself never pulls this file, nor the headless backend, from the
// library.
#include "ui/Backend.h"
#include "ui/headless/HeadlessBackend.h"

namespace tarnwick::ui {

std::unique_ptr<Backend> MakeDefaultBackend() { return std::make_unique<headless::HeadlessBackend>(); }

}  // namespace tarnwick::ui
