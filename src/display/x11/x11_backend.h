#pragma once

#include <X11/Xlib.h>

#include <memory>

#include "display/posix/connection_wait.h"
#include "display/window_backend.h"
#include "display/x11/client_area.h"
#include "display/x11/event_reading.h"
#include "display/x11/window_frames.h"
#include "display/x11/window_properties.h"
#include "display/x11/x11_handles.h"

namespace display::x11 {

// The player's window on an X server, of the program's own, on one Xlib connection: the frames
// kept in the server where it takes them as decoded, converted once to its pixels in the
// program's memory elsewhere; input read as the server sends it, a bounded amount at a time; a
// wait sleeps on the connection. Protocol errors and a lost connection end the program with one
// line of its own.
class X11Backend final : public WindowBackend {
public:
    // Creates the window, hidden. Throws common::Failure when the program cannot draw at the
    // server's colour depth.
    X11Backend(Connection connection, const char* caption);

    FrameStore& frames() override { return *frames_; }
    void show_window() override;
    void read_input(const InputSink& sink) override;
    void sleep_until_input(Clock::time_point deadline) override;

private:
    // Sleeps until the connection has something to read or `deadline` passes.
    void sleep_on_connection(Clock::time_point deadline);

    Connection connection_;
    Display* display_;
    WindowAtoms atoms_;
    WindowHandle window_;
    EventReader events_;
    posix::ConnectionWait wait_;
    ClientArea area_;
    std::unique_ptr<WindowFrames> frames_;
};

}  // namespace display::x11
