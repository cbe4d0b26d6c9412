#include "display/sdl/surface_frames.h"

namespace display::sdl {

void SurfaceFrames::repaint(std::uint32_t index, bool resized) {
    // SDL drops the window surface when the window is resized.
    if (resized) {
        surface_.retake();
    }
    if (surface_.holds(index)) {
        surface_.paint(index);
    }
    surface_.put_on_screen();
}

}  // namespace display::sdl
