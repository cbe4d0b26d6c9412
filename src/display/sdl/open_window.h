#pragma once

#include "display/window_backend.h"

namespace display::sdl {

// Opens the player's window, hidden, titled `caption`, through SDL on the video driver that
// SDL_VIDEODRIVER names, or else on the first of SDL's drivers that shows a window and starts.
// Says why when none starts; throws common::Failure when SDL starts but the window cannot be made.
OpenedWindow open_window(const char* caption);

}  // namespace display::sdl
