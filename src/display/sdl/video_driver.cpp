/*
 * Chooses the video drivers SDL is to try, and words a driver's failure for the user. A driver
 * named by request is passed through as the only choice. Otherwise, SDL's compiled drivers are
 * kept in order, less the ones that draw nowhere visible.
 */
#include "display/sdl/video_driver.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace display::sdl {

namespace {

// SDL's drivers that draw where nobody sees.
constexpr std::array<std::string_view, 3> kInvisibleDrivers = {"offscreen", "dummy", "evdev"};

// The name the program's own choice of window system gives SDL's window.
constexpr std::string_view kThisWindowSystem = "sdl";

}  // namespace

VideoDriverChoice choose_video_drivers(const std::vector<std::string>& compiled,
                                       const char* requested) {
    // An unset or empty SDL_VIDEODRIVER, or one naming "sdl", counts as no request. Any other name
    // is taken as it stands, even one that is invisible or not in `compiled`.
    if (requested != nullptr && *requested != '\0' && requested != kThisWindowSystem) {
        return {{requested}, ""};
    }
    VideoDriverChoice choice;
    std::copy_if(compiled.begin(), compiled.end(), std::back_inserter(choice.drivers),
                 [](const std::string& driver) {
                     return std::find(kInvisibleDrivers.begin(), kInvisibleDrivers.end(), driver) ==
                            kInvisibleDrivers.end();
                 });
    if (choice.drivers.empty()) {
        choice.problem = "this build of SDL has no video driver that shows a window";
    }
    return choice;
}

std::string describe_driver_failure(std::string_view driver, std::string_view sdl_error) {
    // SDL may fail without saying why; the driver's name then stands in the message.
    if (sdl_error.empty()) {
        return "the video driver \"" + std::string(driver) + "\" does not start";
    }
    return std::string(sdl_error);
}

}  // namespace display::sdl
