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

std::string wayland_obstacle(const char* wayland_display, const char* runtime_dir) {
    if (is_set(wayland_display) && wayland_display[0] == '/') {
        return "";
    }
    if (!is_set(runtime_dir)) {
        return "no Wayland display (XDG_RUNTIME_DIR is not set)";
    }
    if (runtime_dir[0] != '/') {
        return "no Wayland display (XDG_RUNTIME_DIR is not an absolute path)";
    }
    return "";
}

std::string describe_driver_failure(std::string_view driver, const char* display,
                                    std::string_view sdl_error, const char* wayland_display) {
    if (driver == "x11" && is_set(display)) {
        return "cannot connect to the X display \"" + std::string(display) + "\"";
    }
    if (driver == "wayland") {
        return "cannot connect to the Wayland display \"" +
               std::string(is_set(wayland_display) ? wayland_display : "wayland-0") + "\"";
    }
    if (sdl_error.empty()) {
        return "the video driver \"" + std::string(driver) + "\" does not start";
    }
    return std::string(sdl_error);
}

}  // namespace display
