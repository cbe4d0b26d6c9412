#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "display/picture_geometry.h"
#include "display/window_input.h"
#include "display/x11/window_properties.h"

namespace display::x11 {

// Turns the X events of the program's window into the program's input words, and answers on its
// own what the desktop asks of the window: a window manager's ping, a new keyboard map.
class EventReader {
public:
    EventReader(Display* display, ::Window window, const WindowAtoms& atoms);

    // What `event` tells the program, if anything. Ends the program with one line when the
    // window was destroyed.
    std::optional<WindowInput> read(XEvent& event);

private:
    std::optional<WindowInput> read_key(XKeyEvent& key);
    std::optional<WindowInput> read_message(const XClientMessageEvent& message);

    Display* display_;
    ::Window window_;
    ::Window root_;
    WindowAtoms atoms_;
    // The client area's size, as the last ConfigureNotify told it.
    int width_ = kClientWidth;
    int height_ = kClientHeight;
};

}  // namespace display::x11
