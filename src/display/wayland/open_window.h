#pragma once

#include "display/window_backend.h"

namespace display::wayland {

// Opens the player's window, of the program's own, hidden, on the Wayland compositor
// WAYLAND_DISPLAY names, with `caption` as its title. No backend, and why, when WAYLAND_DISPLAY
// names no compositor that answers. Throws common::Failure when the compositor answers but
// lacks what the window needs.
OpenedWindow open_window(const char* caption);

}  // namespace display::wayland
