#include "display/video_driver.h"

#include <algorithm>
#include <array>

namespace display {

namespace {

// SDL's drivers that draw where nobody sees.
constexpr std::array<std::string_view, 3> kInvisibleDrivers = {"offscreen", "dummy", "evdev"};

bool is_set(const char* variable) {
    return variable != nullptr && *variable != '\0';
}

}  // namespace

VideoDriverChoice choose_video_driver(const std::vector<std::string>& compiled,
                                      const char* requested, const char* display) {
    if (is_set(requested)) {
        return {requested, ""};
    }
    if (std::find(compiled.begin(), compiled.end(), "x11") != compiled.end()) {
        if (!is_set(display)) {
            return {"", "no X display (DISPLAY is not set)"};
        }
        return {"x11", ""};
    }
    for (const std::string& driver : compiled) {
        if (std::find(kInvisibleDrivers.begin(), kInvisibleDrivers.end(), driver) ==
            kInvisibleDrivers.end()) {
            return {driver, ""};
        }
    }
    return {"", "this build of SDL has no video driver that shows a window"};
}

std::string describe_driver_failure(std::string_view driver, const char* display,
                                    std::string_view sdl_error) {
    if (driver == "x11" && is_set(display)) {
        return "cannot connect to the X display \"" + std::string(display) + "\"";
    }
    return std::string(sdl_error);
}

}  // namespace display
