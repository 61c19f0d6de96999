// A real left click at a point of the screen for the GUI tests under Wine: the cursor moves
// there and the mouse button goes down and up through SendInput. Header only, Windows only.
#pragma once

#include <windows.h>

namespace tarnwick::test {

inline void ClickScreenPoint(int x, int y) {
    SetCursorPos(x, y);
    INPUT inputs[2] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    SendInput(2, inputs, sizeof(INPUT));
}

}  // namespace tarnwick::test
