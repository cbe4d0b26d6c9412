/*
 * Chooses which of SDL's compiled-in video drivers to try, from the session's environment
 * variables, and words for the user why a window cannot open. choose_video_drivers returns either
 * a non-empty driver list with an empty problem, or an empty list with a problem. wayland_obstacle
 * checks XDG_RUNTIME_DIR before a Wayland connection is tried. describe_driver_failure turns a
 * driver that failed to start into a message. All three treat a null and an empty variable alike
 * through is_set.
 */
#include "display/video_driver.h"

#include <algorithm>
#include <array>

namespace display {

namespace {

// SDL's drivers that draw where nobody sees.
constexpr std::array<std::string_view, 3> kInvisibleDrivers = {"offscreen", "dummy", "evdev"};

// A variable set to the empty string counts as unset, so DISPLAY="" behaves like no DISPLAY.
bool is_set(const char* variable) {
    return variable != nullptr && *variable != '\0';
}

}  // namespace

VideoDriverChoice choose_video_drivers(const std::vector<std::string>& compiled,
                                       const SessionVariables& session, bool native_wayland) {
    // SDL_VIDEODRIVER is returned as the only choice without being looked up in `compiled`.
    if (is_set(session.requested)) {
        return {{session.requested}, ""};
    }
    const auto has = [&](std::string_view driver) {
        return std::find(compiled.begin(), compiled.end(), driver) != compiled.end();
    };
    // The program's own Wayland window first: the native one on a Wayland session.
    const bool wayland = native_wayland && is_set(session.wayland_display);
    // With compiled {"x11","wayland"}, DISPLAY ":0" and WAYLAND_DISPLAY "wayland-0",
    // native_wayland true gives {"wayland","x11"} and false gives {"x11"}.
    if (has("x11") && is_set(session.display)) {
        return {
            wayland ? std::vector<std::string>{"wayland", "x11"} : std::vector<std::string>{"x11"},
            ""};
    }
    if (wayland) {
        return {{"wayland"}, ""};
    }
    // Where X11 is compiled in but neither display is usable, no other compiled driver is tried.
    if (has("x11")) {
        return {{},
                native_wayland
                    ? "no X or Wayland display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
                    : "no X display (DISPLAY is not set)"};
    }
    // Compiled {"kmsdrm","offscreen","dummy"} picks "kmsdrm"; compiled {"offscreen","dummy"} falls
    // through to the problem below.
    for (const std::string& driver : compiled) {
        if (std::find(kInvisibleDrivers.begin(), kInvisibleDrivers.end(), driver) ==
            kInvisibleDrivers.end()) {
            return {{driver}, ""};
        }
    }
    return {{}, "this build of SDL has no video driver that shows a window"};
}

std::string wayland_obstacle(const char* wayland_display, const char* runtime_dir) {
    // An absolute WAYLAND_DISPLAY needs no runtime directory; an unset one is judged by
    // XDG_RUNTIME_DIR alone.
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
        // "wayland-0" is the name the message gives when WAYLAND_DISPLAY is unset.
        return "cannot connect to the Wayland display \"" +
               std::string(is_set(wayland_display) ? wayland_display : "wayland-0") + "\"";
    }
    // SDL's own text is preferred whenever it gave one.
    if (sdl_error.empty()) {
        return "the video driver \"" + std::string(driver) + "\" does not start";
    }
    return std::string(sdl_error);
}

}  // namespace display
