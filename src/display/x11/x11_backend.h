#pragma once

#include <SDL.h>

#include <X11/Xlib.h>

#include <memory>

#include "display/posix/connection_wait.h"
#include "display/window_backend.h"
#include "display/x11/flood_cut.h"
#include "display/x11/server_frames.h"

namespace display::x11 {

// A window on an X server: the frames kept in the server where it takes them as decoded, in the
// window surface elsewhere; a wait sleeps on the server connections; the server's own leave
// events tell which pointer motions only report the pointer leaving; a flood is cut out of
// Xlib's queue. Protocol errors and a lost connection end the program with one line of its own.
class X11Backend final : public WindowBackend {
public:
    // Throws common::Failure when the window cannot be drawn into at the server's colour depth.
    X11Backend(SDL_Window* window, Display* display, ::Window x_window);

    FrameStore& frames() override { return *frames_; }
    void sleep_until_input(Clock::time_point deadline) override;
    bool may_have_input() override;
    EventNotes notes_on(const SDL_Event& event) override;

private:
    Display* display_;  // SDL's
    ::Window window_;
    FloodCut flood_cut_;
    posix::ConnectionWait wait_;
    // Where the frames are kept: ServerFrames, or SurfaceFrames where the server cannot keep
    // them as decoded.
    std::unique_ptr<FrameStore> frames_;
    ServerFrames* server_frames_ = nullptr;  // frames_, when the server keeps them
};

}  // namespace display::x11
