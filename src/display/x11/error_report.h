#pragma once

#include <X11/Xlib.h>

namespace display::x11 {

// From now on a protocol error or a lost connection on any of the program's X connections ends
// the program with one line of its own instead of Xlib's report; an error about `window` says
// that another program destroyed it, unless the server is going away.
void report_errors_for(Display* display, ::Window window);

}  // namespace display::x11
