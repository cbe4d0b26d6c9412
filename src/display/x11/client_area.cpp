/*
 * Draws the fixed layout into the X window with one GC made at construction with graphics
 * exposures off: paint_layout fills each area picture_area_fills gives in the format's pixel for
 * its colour, clipped to the size last set.
 */
#include "display/x11/client_area.h"

#include "display/picture_painting.h"

namespace display::x11 {

namespace {

// Drawing from pixmaps and images never needs repairs, so no NoExpose event wakes a wait.
GC drawing_gc(Display* display, ::Window window) {
    XGCValues no_exposures{};
    no_exposures.graphics_exposures = False;
    return XCreateGC(display, window, GCGraphicsExposures, &no_exposures);
}

}  // namespace

ClientArea::ClientArea(Display* display, ::Window window, Visual* visual, const PixelFormat& format)
    : display_(display),
      window_(window),
      visual_(visual),
      format_(format),
      gc_(display, drawing_gc(display, window)) {}

void ClientArea::paint_layout(bool around_frame) {
    const Rect client{0, 0, width_, height_};
    for (const AreaFill& fill : picture_area_fills(width_, height_, around_frame)) {
        const Rect rect = intersection(fill.rect, client);
        // An area wholly outside a smaller client area intersects it with no width or height;
        // skipping it keeps the unsigned casts below from wrapping.
        if (rect.w <= 0 || rect.h <= 0) {
            continue;
        }
        XSetForeground(display_, gc_.get(), format_.pixel(fill.r, fill.g, fill.b));
        XFillRectangle(display_, window_, gc_.get(), rect.x, rect.y, static_cast<unsigned>(rect.w),
                       static_cast<unsigned>(rect.h));
    }
}

}  // namespace display::x11
