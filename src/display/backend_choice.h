#pragma once

#include <SDL.h>

#include <memory>

#include "display/window_backend.h"

namespace display {

// The backend for `window`: the X11 one where the window is on an X server, the plain SDL one
// elsewhere. Throws common::Failure when the window cannot be drawn into.
std::unique_ptr<WindowBackend> make_window_backend(SDL_Window* window);

}  // namespace display
