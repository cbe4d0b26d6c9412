#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace display {

// What the environment says of the desktop the program starts on.
struct SessionVariables {
    const char* requested = nullptr;        // SDL_VIDEODRIVER
    const char* display = nullptr;          // DISPLAY
    const char* wayland_display = nullptr;  // WAYLAND_DISPLAY
};

// The video drivers to start SDL with, the first that starts winning, or why the window cannot
// open.
struct VideoDriverChoice {
    std::vector<std::string> drivers;  // empty when `problem` says why there is none
    std::string problem;  // in the user's words, for "cannot open the window: <problem>"
};

// Chooses among the drivers SDL has compiled in, in SDL's order: the one the user names in
// SDL_VIDEODRIVER when set; otherwise, on a Wayland session (WAYLAND_DISPLAY set), the
// program's own Wayland window where it has one (`native_wayland`), then X11 where DISPLAY is
// set too, for a compositor that turns the program away; otherwise X11 where SDL has it, which
// needs DISPLAY; otherwise SDL's first driver that shows a window. Never one of SDL's invisible
// drivers of its own accord: a program nobody sees could not be ended either.
VideoDriverChoice choose_video_drivers(const std::vector<std::string>& compiled,
                                       const SessionVariables& session, bool native_wayland);

// What keeps the Wayland driver from reaching the display `wayland_display` (WAYLAND_DISPLAY)
// names, in the user's words, or "" when nothing does. Found before SDL tries, as the Wayland
// library would print a complaint of its own: a name that is no absolute path lies in the
// directory `runtime_dir` (XDG_RUNTIME_DIR) names.
std::string wayland_obstacle(const char* wayland_display, const char* runtime_dir);

// Why SDL could not start `driver`, in the user's words; `sdl_error` is what SDL said.
std::string describe_driver_failure(std::string_view driver, const char* display,
                                    std::string_view sdl_error,
                                    const char* wayland_display = nullptr);

}  // namespace display
