#pragma once

#include <deque>

#include "display/window_input.h"

namespace display::wayland {

// The window's input as the compositor's events tell it, oldest first, kept from the moment an
// event is handled (while the window is made and shown too) until the backend hands it on.
using InputQueue = std::deque<WindowInput>;

}  // namespace display::wayland
