// setup.exe's handler for an exception that nothing catches. The standard library's default
// handler prints the exception's type to the standard error stream, which a GUI program does
// not have, and brings the C++ name demangler with it (about 45 KB of the program). This one
// ends the program the same way, through abort, without the text nobody could read. Linked
// into setup.exe only; the test programs keep the default handler and its message.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler();

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
