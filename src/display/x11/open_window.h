#pragma once

#include "display/window_backend.h"

namespace display::x11 {

// Opens the player's window, hidden, titled `caption`, on the X server DISPLAY names; or says
// why there is none: DISPLAY not set, or no server answering there. Throws common::Failure when
// the server answers but cannot give the window (a colour depth the program cannot draw at).
OpenedWindow open_window(const char* caption);

}  // namespace display::x11
