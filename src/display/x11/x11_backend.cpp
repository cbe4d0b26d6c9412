#include "display/x11/x11_backend.h"

#include <SDL_syswm.h>

#include <X11/Xutil.h>

#include <array>
#include <string>

#include "common/failure.h"
#include "display/surface_frames.h"
#include "display/x11/attach.h"
#include "display/x11/error_report.h"

namespace display::x11 {

namespace {

// The window manager places the window: SDL marks its centred start position as one the user
// chose, which keeps it centred, and partly off a small screen, whatever the desktop's rules.
void let_window_manager_place(Display* display, ::Window window) {
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) {
        return;
    }
    long supplied = 0;
    if (XGetWMNormalHints(display, window, hints, &supplied) != 0) {
        hints->flags &= ~(USPosition | PPosition);
        XSetWMNormalHints(display, window, hints);
    }
    XFree(hints);
}

// Depths whose pixels SDL's window surface can hold in memory as the X server has them.
bool window_surface_takes_depth(int depth) {
    return depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

}  // namespace

std::unique_ptr<WindowBackend> attach(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return std::make_unique<X11Backend>(window, info.info.x11.display, info.info.x11.window);
}

X11Backend::X11Backend(SDL_Window* window, Display* display, ::Window x_window)
    : display_(display),
      window_(x_window),
      flood_cut_(display, XInternAtom(display, "WM_DELETE_WINDOW", False)) {
    report_errors_for(display, x_window);
    let_window_manager_place(display, x_window);
    // Its raw leave events tell the translator which pointer motions are not movements.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);

    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, x_window, &attributes) == 0) {
        throw common::Failure("cannot open the window: the X server does not describe it");
    }
    // The server keeps the frames and the window draws in the server alone: no window surface
    // in the program's memory.
    auto server_frames = ServerFrames::open(window, display, x_window, attributes);
    if (server_frames) {
        server_frames_ = server_frames.get();
        frames_ = std::move(server_frames);
        return;
    }
    if (!window_surface_takes_depth(attributes.depth)) {
        // SDL draws through a renderer of its own there, where one can show the depth.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    }
    try {
        frames_ = std::make_unique<SurfaceFrames>(window);
    } catch (const common::Failure&) {
        throw common::Failure("cannot draw into the window: the X display's colour depth of " +
                              std::to_string(attributes.depth) + " bits is not supported");
    }
}

void X11Backend::sleep_until_input(Clock::time_point deadline) {
    // Drawing reads the server's replies, and with them events, into Xlib's own queue: those
    // would not wake the sleep on the connection.
    if (XEventsQueued(display_, QueuedAlready) > 0) {
        return;
    }
    // The timer's connection carries only the server's reports of failed copies.
    const int timer_connection =
        server_frames_ != nullptr ? server_frames_->timer_connection() : -1;
    const std::array<int, 2> connections{ConnectionNumber(display_), timer_connection};
    std::array<bool, 2> readable{};
    wait_.sleep(connections, deadline, readable);
    if (readable[1]) {
        server_frames_->read_timer_reports();
    }
}

bool X11Backend::may_have_input() {
    // One read of the connection, where SDL's pump makes several system calls even when idle.
    return XEventsQueued(display_, QueuedAfterReading) > 0;
}

EventNotes X11Backend::notes_on(const SDL_Event& event) {
    const FloodCut::Dropped dropped = flood_cut_.cut_if_flooded();
    EventNotes notes;
    notes.dropped_end_request = dropped.end_request;
    notes.dropped_exposure = dropped.exposure;
    // SDL follows each X11 leave event with a motion to the position where the pointer left,
    // clamped to the window's edge: the pointer did not move over the picture there.
    const SDL_SysWMmsg* msg = event.type == SDL_SYSWMEVENT ? event.syswm.msg : nullptr;
    notes.only_pointer_leaving = msg != nullptr && msg->subsystem == SDL_SYSWM_X11 &&
                                 msg->msg.x11.event.type == LeaveNotify &&
                                 msg->msg.x11.event.xcrossing.window == window_;
    return notes;
}

}  // namespace display::x11
