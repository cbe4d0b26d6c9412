#include "display/x11/error_report.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>

namespace display::x11 {

namespace {

// The program's connection and window, for the reports: Xlib's handlers take no user data.
Display* program_display = nullptr;
::Window reported_window = 0;

// A server that is going away destroys the windows before it closes its connections: the
// window is only gone with the connection when the connection closes this soon.
constexpr int kServerGoingAwayMs = 300;

[[noreturn]] void report_lost_connection() {
    std::fputs("engine-cycle: lost the connection to the X server\n", stderr);
    std::_Exit(1);
}

// Xlib ends the process after this returns; the report says what failed instead of Xlib's.
int on_lost_connection(Display*) {
    report_lost_connection();
}

bool connection_closes_soon() {
    pollfd connection{ConnectionNumber(program_display), POLLRDHUP, 0};
    return poll(&connection, 1, kServerGoingAwayMs) > 0 &&
           (connection.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// Xlib's own report takes several lines and ends the process too.
int on_protocol_error(Display* display, XErrorEvent* error) {
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
        error->resourceid == reported_window) {
        report_window_destroyed();
    }
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "engine-cycle: the X server refused a request: %s\n", text);
    std::_Exit(1);
}

}  // namespace

void report_errors(Display* display) {
    program_display = display;
    XSetIOErrorHandler(&on_lost_connection);
    XSetErrorHandler(&on_protocol_error);
}

void report_errors_about(::Window window) {
    reported_window = window;
}

void report_window_destroyed() {
    if (connection_closes_soon()) {
        report_lost_connection();
    }
    std::fputs("engine-cycle: the window was destroyed by another program\n", stderr);
    std::_Exit(1);
}

}  // namespace display::x11
