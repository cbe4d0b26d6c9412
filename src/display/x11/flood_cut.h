#pragma once

#include <X11/Xlib.h>

#include <cstddef>

namespace display::x11 {

// Cuts a flood out of Xlib's own queue when it has filled faster than the program takes it:
// keyboard, motion and exposure events, and close requests, each removed where it stands; every
// other event, those SDL asked for among them, is left alone. What the cut events meant for
// ending and repainting is kept.
class FloodCut {
public:
    FloodCut(Display* display, Atom delete_window)
        : display_(display), delete_window_(delete_window) {}

    struct Dropped {
        bool end_request = false;  // ESC or a close request
        bool exposure = false;
    };
    // Called for each event the program takes. Cuts only once the queue has grown by a flood's
    // length since it last did, so that its work per event stays bounded however long the
    // queue is and whatever it holds.
    Dropped cut_if_flooded();

private:
    Dropped cut();

    Display* display_;
    Atom delete_window_;
    // The queue's length that starts the next cut.
    std::size_t cut_at_length_ = kFloodLength;

    // More events than this queued in Xlib come only from a flood no device sends.
    static constexpr std::size_t kFloodLength = 4096;
};

}  // namespace display::x11
