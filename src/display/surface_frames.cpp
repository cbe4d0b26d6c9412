#include "display/surface_frames.h"

namespace display {

void SurfaceFrames::repaint(std::uint32_t index, bool resized) {
    // SDL drops the window surface when another client resizes the window.
    if (resized) {
        surface_.retake();
    }
    if (surface_.holds(index)) {
        surface_.paint(index);
    }
    surface_.put_on_screen();
}

}  // namespace display
