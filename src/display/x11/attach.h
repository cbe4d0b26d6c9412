#pragma once

#include <SDL.h>

#include <memory>

#include "display/window_backend.h"

namespace display::x11 {

// The X11 backend for `window`, or null when the window is not on an X server. Throws
// common::Failure when the window cannot be drawn into at the server's colour depth.
std::unique_ptr<WindowBackend> attach(SDL_Window* window);

}  // namespace display::x11
