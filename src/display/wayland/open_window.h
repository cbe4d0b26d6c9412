#pragma once

#include <memory>

#include "display/window_backend.h"

namespace display::wayland {

// Opens the player's window, of the program's own, on the Wayland compositor WAYLAND_DISPLAY
// names, with `caption` as its title; null when no compositor answers there. Its events reach
// SDL's queue as SDL's own would. Throws common::Failure when the compositor lacks what the
// window needs.
std::unique_ptr<WindowBackend> open_window(const char* caption);

}  // namespace display::wayland
