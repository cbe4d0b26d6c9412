#pragma once

#include <SDL.h>

#include "display/frame_store.h"
#include "display/sdl/window_surface.h"

namespace display::sdl {

// Frames kept in the program's memory, in the window surface's pixel format: showing one is a
// plain copy into the surface and an update of the picture's part of the window.
class SurfaceFrames final : public FrameStore {
public:
    // Throws common::Failure when the window has no surface to draw into.
    explicit SurfaceFrames(SDL_Window* window) : surface_(window) {}

    void keep(std::uint32_t index, frames::DecodedFrame& frame) override {
        surface_.hold(index, frame);
    }
    bool holds(std::uint32_t index) const override { return surface_.holds(index); }
    void show(std::uint32_t index) override { surface_.show(index); }
    void repaint(std::uint32_t index, bool resized) override;

    // Puts the whole window on screen as it is painted.
    void put_on_screen() { surface_.put_on_screen(); }

private:
    WindowSurface surface_;
};

}  // namespace display::sdl
