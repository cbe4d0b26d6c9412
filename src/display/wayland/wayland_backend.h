#pragma once

#include <memory>

#include "display/wayland/connection.h"
#include "display/wayland/input_queue.h"
#include "display/wayland/seat_input.h"
#include "display/wayland/shm_frames.h"
#include "display/wayland/toplevel.h"
#include "display/window_backend.h"

namespace display::wayland {

// A window of the program's own on a Wayland compositor, with no GPU library anywhere: the
// frames kept once in memory the compositor reads (ShmFrames), the window and its decorations
// through the desktop shell (Toplevel), input from the seat (SeatInput). The compositor keeps
// what the window shows, so the window is never exposed; a wait sleeps on the compositor's
// connection, or until a held key is due to repeat.
class WaylandBackend final : public WindowBackend {
public:
    // Throws common::Failure when the compositor lacks what the window needs.
    WaylandBackend(std::unique_ptr<Connection> connection, const char* caption);
    ~WaylandBackend() override;
    WaylandBackend(const WaylandBackend&) = delete;
    WaylandBackend& operator=(const WaylandBackend&) = delete;

    FrameStore& frames() override { return frames_; }
    void show_window() override;
    void read_input(const InputSink& sink) override;
    void sleep_until_input(Clock::time_point deadline) override;

private:
    std::unique_ptr<Connection> connection_;
    // What the window's parts report as the compositor's events are handled; outlives them.
    InputQueue input_;
    Owned<wl_surface> surface_;
    std::unique_ptr<Toplevel> toplevel_;
    SeatInput seat_;
    ShmFrames frames_;
};

}  // namespace display::wayland
