/*
 * Checks before connecting that WAYLAND_DISPLAY names an existing socket, resolving a relative
 * name inside XDG_RUNTIME_DIR, and words any obstacle for the user.
 */
#include "display/wayland/display_socket.h"

#include <sys/stat.h>

namespace display::wayland {

namespace {

bool is_set(const char* variable) {
    return variable != nullptr && *variable != '\0';
}

}  // namespace

std::string display_obstacle(const char* wayland_display, const char* runtime_dir) {
    if (!is_set(wayland_display)) {
        return "no Wayland display (WAYLAND_DISPLAY is not set)";
    }
    std::string socket = wayland_display;
    // For example "wayland-0" with XDG_RUNTIME_DIR "/run/user/1000" becomes
    // "/run/user/1000/wayland-0".
    if (socket[0] != '/') {
        if (!is_set(runtime_dir)) {
            return "no Wayland display (XDG_RUNTIME_DIR is not set)";
        }
        if (runtime_dir[0] != '/') {
            return "no Wayland display (XDG_RUNTIME_DIR is not an absolute path)";
        }
        socket = std::string(runtime_dir) + "/" + socket;
    }
    struct stat status {};
    // A missing path and a path that is no socket both give the same no-answer message.
    if (stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return no_answer_from(wayland_display);
    }
    return "";
}

std::string no_answer_from(const char* wayland_display) {
    return "cannot connect to the Wayland display \"" + std::string(wayland_display) + "\"";
}

}  // namespace display::wayland
