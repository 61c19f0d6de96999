// tools\helper.exe: the example application's level helper.
#include "ProgramPath.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return ShowProgramPath("Level Helper", "The level helper of the Tarnwick Sample Application runs from");
}
