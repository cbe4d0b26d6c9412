#pragma once

#include <X11/Xlib.h>

namespace display::x11 {

// From now on a protocol error or a lost connection on `display` ends the program with one line
// of its own instead of Xlib's report.
void report_errors(Display* display);

// An error about `window` says from now on that another program destroyed it, unless the server
// is going away.
void report_errors_about(::Window window);

// Ends the program with one line: the window is gone, destroyed by another program or by the
// server going away.
[[noreturn]] void report_window_destroyed();

}  // namespace display::x11
