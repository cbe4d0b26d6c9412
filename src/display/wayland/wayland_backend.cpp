#include "display/wayland/wayland_backend.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <array>

#include "display/wayland/attach.h"

namespace display::wayland {

namespace {

// How often SDL gets the chance to repeat a key held down: finer than any usual repeat rate.
constexpr std::chrono::milliseconds kKeyRepeatCheck{10};

}  // namespace

std::unique_ptr<WindowBackend> attach(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
        return nullptr;
    }
    return std::make_unique<WaylandBackend>(window, info.info.wl.display, info.info.wl.surface);
}

WaylandBackend::WaylandBackend(SDL_Window* window, wl_display* display, wl_surface* surface)
    : display_(display), link_(display), frames_(link_, window, surface) {}

bool WaylandBackend::read_connection(std::optional<Clock::time_point> deadline) {
    // Fails when SDL's queue holds events already.
    if (wl_display_prepare_read(display_) != 0) {
        return true;
    }
    wl_display_flush(display_);
    const std::array<int, 1> connection{wl_display_get_fd(display_)};
    std::array<bool, 1> readable{};
    if (deadline) {
        wait_.sleep(connection, *deadline, readable);
    } else {
        pollfd now{connection[0], POLLIN, 0};
        readable[0] = poll(&now, 1, 0) > 0;
    }
    if (readable[0]) {
        if (wl_display_read_events(display_) < 0) {
            link_.check_connection();
        }
    } else {
        wl_display_cancel_read(display_);
    }
    link_.dispatch_own_events();
    link_.check_connection();
    if (wl_display_prepare_read(display_) != 0) {
        return true;
    }
    wl_display_cancel_read(display_);
    return false;
}

void WaylandBackend::sleep_until_input(Clock::time_point deadline) {
    if (!keys_held_.empty()) {
        deadline = std::min(deadline, Clock::now() + kKeyRepeatCheck);
    }
    read_connection(deadline);
}

bool WaylandBackend::may_have_input() {
    return !keys_held_.empty() || read_connection(std::nullopt);
}

EventNotes WaylandBackend::notes_on(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN) {
        keys_held_.insert(event.key.keysym.scancode);
    } else if (event.type == SDL_KEYUP) {
        keys_held_.erase(event.key.keysym.scancode);
    }
    return {};
}

}  // namespace display::wayland
