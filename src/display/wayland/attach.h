#pragma once

#include <SDL.h>

#include <memory>

#include "display/window_backend.h"

namespace display::wayland {

// The Wayland backend for `window`, or null when the window is not on a Wayland compositor.
// Throws common::Failure when the compositor lacks what the frames are shown with.
std::unique_ptr<WindowBackend> attach(SDL_Window* window);

}  // namespace display::wayland
