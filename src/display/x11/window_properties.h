#pragma once

#include <X11/Xlib.h>

namespace display::x11 {

// The atoms the window's properties and messages name, interned once.
struct WindowAtoms {
    Atom wm_protocols;
    Atom wm_delete_window;
    Atom net_wm_ping;
    Atom net_wm_name;
    Atom utf8_string;
    Atom net_wm_pid;
    Atom net_wm_icon;
};

// Throws common::Failure when the server does not answer.
WindowAtoms intern_window_atoms(Display* display);

// Tells the window manager and the desktop about `window` before it is shown: `caption` as its
// title, its fixed size and no position of its own (the window manager places it), its class,
// the close and ping messages it answers, its process and machine, and the built-in icon.
// Throws common::Failure when the caption or the icon cannot be given.
void describe_window(Display* display, ::Window window, const WindowAtoms& atoms,
                     const char* caption);

}  // namespace display::x11
