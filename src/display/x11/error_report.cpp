#include "display/x11/error_report.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>

namespace display::x11 {

namespace {

// The program's window and connection, for the reports: Xlib's handlers take no user data.
::Window reported_window = 0;
Display* program_display = nullptr;

// A server that is going away destroys the windows before it closes its connections: an error
// about the window is only the connection being lost when the connection closes this soon.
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
        if (connection_closes_soon()) {
            report_lost_connection();
        }
        std::fputs("engine-cycle: the window was destroyed by another program\n", stderr);
    } else {
        char text[160] = "";
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "engine-cycle: the X server refused a request: %s\n", text);
    }
    std::_Exit(1);
}

}  // namespace

void report_errors_for(Display* display, ::Window window) {
    program_display = display;
    reported_window = window;
    XSetIOErrorHandler(&on_lost_connection);
    XSetErrorHandler(&on_protocol_error);
}

}  // namespace display::x11
