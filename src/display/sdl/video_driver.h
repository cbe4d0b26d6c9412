#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace display::sdl {

// The video drivers SDL is started with, each tried in turn until one starts, or why there is
// none to try.
struct VideoDriverChoice {
    std::vector<std::string> drivers;  // empty when `problem` says why there is none
    std::string problem;               // in the user's words
};

// Chooses among the drivers SDL has compiled in (`compiled`, in SDL's order): the one
// `requested` (SDL_VIDEODRIVER) names, unless it names this window system itself ("sdl");
// otherwise every driver that shows a window, in SDL's order. Never one of SDL's invisible
// drivers of its own accord: a program nobody sees could not be ended either.
VideoDriverChoice choose_video_drivers(const std::vector<std::string>& compiled,
                                       const char* requested);

// Why SDL could not start `driver`, in the user's words; `sdl_error` is what SDL said.
std::string describe_driver_failure(std::string_view driver, std::string_view sdl_error);

}  // namespace display::sdl
