#pragma once

#include <X11/Xlib.h>

#include "display/picture_geometry.h"
#include "display/x11/pixel_format.h"
#include "display/x11/x11_handles.h"

namespace display::x11 {

// The window's client area as the program draws into it, in the X server: its size as the
// server last reported it, the fixed layout's background and border, and the GC that draws
// them and the frames.
class ClientArea {
public:
    // `window` is of `visual`, whose pixels have `format`.
    ClientArea(Display* display, ::Window window, Visual* visual, const PixelFormat& format);

    Display* display() const { return display_; }
    ::Window window() const { return window_; }
    Visual* visual() const { return visual_; }
    GC gc() const { return gc_.get(); }
    const PixelFormat& format() const { return format_; }

    int width() const { return width_; }
    int height() const { return height_; }
    void set_size(int width, int height) {
        width_ = width;
        height_ = height;
    }

    // Paints the background and the sunken border; the background only around the frame's
    // place when `around_frame`, so that a frame on screen never flashes.
    void paint_layout(bool around_frame);

private:
    Display* display_;
    ::Window window_;
    Visual* visual_;
    PixelFormat format_;
    GcHandle gc_;
    int width_ = kClientWidth;
    int height_ = kClientHeight;
};

}  // namespace display::x11
