#pragma once

#include "display/surface_frames.h"
#include "display/window_backend.h"

namespace display {

// Any window system, through SDL alone: frames are copied into the window surface, and a wait
// sleeps in SDL's own wait for events.
class SdlBackend final : public WindowBackend {
public:
    explicit SdlBackend(SDL_Window* window) : frames_(window) {}

    FrameStore& frames() override { return frames_; }
    void sleep_until_input(Clock::time_point deadline) override;
    bool may_have_input() override { return true; }
    // SDL's own queue is bounded, and the window takes each event as SDL produces it.
    EventNotes notes_on(const SDL_Event&) override { return {}; }

private:
    SurfaceFrames frames_;
};

}  // namespace display
