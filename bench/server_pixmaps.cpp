#include "server_pixmaps.h"

#include <X11/extensions/XRes.h>

long long server_pixmap_bytes(Display* display, Window window) {
    int event_base = 0;
    int error_base = 0;
    if (window == 0 || XResQueryExtension(display, &event_base, &error_base) == 0) {
        return -1;
    }
    // The server finds the owning client from any of its resource ids, the window's included.
    unsigned long bytes = 0;
    if (XResQueryClientPixmapBytes(display, window, &bytes) == 0) {
        return -1;
    }
    return static_cast<long long>(bytes);
}
