#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace display {

// The video driver SDL is started with, or why the window cannot open.
struct VideoDriverChoice {
    std::string driver;   // empty when `problem` says why there is none
    std::string problem;  // in the user's words, for "cannot open the window: <problem>"
};

// Chooses among the drivers SDL has compiled in, in SDL's order: the one the user names in
// `requested` (SDL_VIDEODRIVER) when set; otherwise X11 where SDL has it, which needs
// `display` (DISPLAY); otherwise SDL's first driver that shows a window. Never one of SDL's
// invisible drivers of its own accord: a program nobody sees could not be ended either.
VideoDriverChoice choose_video_driver(const std::vector<std::string>& compiled,
                                      const char* requested, const char* display);

// Why SDL could not start `driver`, in the user's words; `sdl_error` is what SDL said.
std::string describe_driver_failure(std::string_view driver, const char* display,
                                    std::string_view sdl_error);

}  // namespace display
