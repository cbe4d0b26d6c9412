#pragma once

#include <string>

namespace display::wayland {

// What keeps the program from reaching the compositor that `wayland_display` (WAYLAND_DISPLAY)
// names, in the user's words, or "" when a socket waits there to connect to. A name that is no
// absolute path lies in the directory `runtime_dir` (XDG_RUNTIME_DIR) names. Found before
// connecting, as the Wayland library would print a complaint of its own on some of them.
std::string display_obstacle(const char* wayland_display, const char* runtime_dir);

// What the user is told when the compositor `wayland_display` names does not answer.
std::string no_answer_from(const char* wayland_display);

}  // namespace display::wayland
