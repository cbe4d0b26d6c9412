#pragma once

#include "display/window_backend.h"
#include "display/window_surface.h"

namespace display {

// Any window system, through SDL alone: frames are copied into the window surface, and a wait
// looks for input every few milliseconds.
class SdlBackend final : public WindowBackend {
public:
    explicit SdlBackend(SDL_Window* window) : surface_(window) {}

    void keep(std::uint32_t index, DecodedFrame& frame) override { surface_.hold(index, frame); }
    bool holds(std::uint32_t index) const override { return surface_.holds(index); }
    void show(std::uint32_t index) override { surface_.show(index); }
    void repaint(std::uint32_t index, bool resized) override;
    FrameTimer* frame_timer() override { return nullptr; }
    void sleep_until_input(std::chrono::steady_clock::time_point deadline) override;
    bool may_have_input() override { return true; }
    bool reports_pointer_leaving(const SDL_Event&) const override { return false; }
    // SDL's own queue is bounded, and the window takes each event as SDL produces it.
    FloodCut cut_flood() override { return {}; }

private:
    WindowSurface surface_;
};

}  // namespace display
