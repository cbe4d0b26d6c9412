// Prints whether the Wine session holds the left mouse button down ("down" or "up"), as every
// program of the session reads it, and opens no window.
#include <windows.h>

#include <cstdio>

int main() {
    const bool down = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
    std::printf("%s\n", down ? "down" : "up");
    return 0;
}
