#include "display/x11/flood_cut.h"

#include <X11/keysym.h>

#include <algorithm>

// Xlib removes queued events only from the head or through a predicate that starts from the
// head again for each: its own dequeue removes one in place in constant time. Its internal
// header defines min and max as macros, which std:: needs for itself.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace display::x11 {

FloodCut::Dropped FloodCut::cut_if_flooded() {
    const auto length = static_cast<std::size_t>(XEventsQueued(display_, QueuedAlready));
    // The mark follows the queue down as it drains, so a new flood is cut once it is a flood.
    cut_at_length_ = std::max(kFloodLength, std::min(cut_at_length_, length + kFloodLength));
    if (length <= cut_at_length_) {
        return {};
    }
    const Dropped dropped = cut();
    cut_at_length_ =
        static_cast<std::size_t>(XEventsQueued(display_, QueuedAlready)) + kFloodLength;
    return dropped;
}

FloodCut::Dropped FloodCut::cut() {
    Dropped dropped;
    _XQEvent* previous = nullptr;
    for (_XQEvent* queued = display_->head; queued != nullptr;) {
        XEvent& event = queued->event;
        bool owned = true;
        switch (event.type) {
        case KeyPress:
            dropped.end_request = dropped.end_request || XLookupKeysym(&event.xkey, 0) == XK_Escape;
            break;
        case KeyRelease:
        case MotionNotify:
            break;
        case Expose:
            dropped.exposure = true;
            break;
        case ClientMessage:
            owned = event.xclient.format == 32 &&
                    static_cast<Atom>(event.xclient.data.l[0]) == delete_window_;
            dropped.end_request = dropped.end_request || owned;
            break;
        default:
            owned = false;
            break;
        }
        _XQEvent* next = queued->next;
        if (owned) {
            _XDeq(display_, previous, queued);
        } else {
            previous = queued;
        }
        queued = next;
    }
    return dropped;
}

}  // namespace display::x11
