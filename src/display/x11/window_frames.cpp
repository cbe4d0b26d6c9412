#include "display/x11/window_frames.h"

#include <cstddef>
#include <string>

#include "common/failure.h"
#include "display/picture_geometry.h"

namespace display::x11 {

void WindowFrames::show(std::uint32_t index) {
    if (!holds(index)) {
        throw common::Failure("picture " + std::to_string(index) + " does not exist");
    }
    draw(index);
    shown_ = index;
    // On screen when it is due, not when the program next waits.
    XFlush(area_.display());
}

void WindowFrames::repaint(std::uint32_t index, bool /*resized*/) {
    area_.paint_layout(holds(index));
    if (holds(index)) {
        draw(index);
        shown_ = index;
    }
    // Waiting for the server to draw paces repaints to what it can take: under a flood of
    // exposures, unpaced repaints would fill the connection.
    XSync(area_.display(), False);
}

void WindowFrames::paint_window() {
    repaint(shown_, false);
}

void WindowFrames::check_new(std::uint32_t index, const frames::DecodedFrame& frame) const {
    if (index >= kFrameCount) {
        throw common::Failure("cannot keep frame " + std::to_string(index) +
                              ": there are 24 frames");
    }
    if (holds(index)) {
        throw common::Failure("cannot keep frame " + std::to_string(index) + " twice");
    }
    if (frame.pixels.size() != static_cast<std::size_t>(kFrameWidth) * kFrameHeight) {
        throw common::Failure("cannot keep frame " + std::to_string(index) + ": it is not " +
                              std::to_string(kFrameWidth) + " x " + std::to_string(kFrameHeight) +
                              " pixels");
    }
}

}  // namespace display::x11
