#pragma once

#include <X11/Xlib.h>

// Bytes of the pixmaps that the X client owning `window` holds in the server, as the
// X-Resource extension counts them; -1 when the server has no X-Resource extension or the
// window is gone.
long long server_pixmap_bytes(Display* display, Window window);
