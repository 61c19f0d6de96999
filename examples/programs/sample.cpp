// sample.exe: the example application's main program.
#include "ProgramPath.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return ShowProgramPath("Tarnwick Sample Application", "Tarnwick Sample Application is installed and runs from");
}
