#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <set>

#include "display/posix/connection_wait.h"
#include "display/wayland/compositor_link.h"
#include "display/wayland/shm_frames.h"
#include "display/window_backend.h"

namespace display::wayland {

// A window on a Wayland compositor: SDL keeps the window, its decorations and input; the
// frames are kept in memory the compositor reads and attached by the program (ShmFrames), with
// no GPU library loaded; a wait sleeps on the compositor's connection.
class WaylandBackend final : public WindowBackend {
public:
    // Throws common::Failure when the compositor lacks what the frames are shown with.
    WaylandBackend(SDL_Window* window, wl_display* display, wl_surface* surface);

    FrameStore& frames() override { return frames_; }
    void sleep_until_input(Clock::time_point deadline) override;
    bool may_have_input() override;
    EventNotes notes_on(const SDL_Event& event) override;

private:
    // Reads what the connection holds into the queues, after sleeping until it holds something
    // or `deadline` passes; without a deadline, at once. True when SDL has events to read.
    bool read_connection(std::optional<Clock::time_point> deadline);

    wl_display* display_;  // SDL's
    CompositorLink link_;
    ShmFrames frames_;
    posix::ConnectionWait wait_;
    // Keys held down: SDL repeats them on its own clock, not on the compositor's events.
    std::set<SDL_Scancode> keys_held_;
};

}  // namespace display::wayland
