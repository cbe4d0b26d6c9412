#pragma once

#include <SDL.h>

#include <memory>

#include "display/player_window.h"
#include "display/window_backend.h"

namespace app {

// The backend for `window`: the native one of the window system it is on where this build has
// one, the plain SDL one elsewhere. Throws common::Failure when the window cannot be drawn into.
std::unique_ptr<display::WindowBackend> make_window_backend(SDL_Window* window);

// The backends this build has, for the player's window: the window systems where the program
// keeps its window itself, and the backends for windows SDL keeps.
display::WindowBackends window_backends();

}  // namespace app
