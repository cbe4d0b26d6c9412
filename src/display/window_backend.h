#pragma once

#include <SDL.h>

#include <chrono>

#include "display/frame_store.h"

namespace display {

// What a backend tells of an event SDL reports, from what only its window system knows.
struct EventNotes {
    // The event only reports that the pointer left the window: no movement over the picture.
    bool only_pointer_leaving = false;
    // Input the backend dropped from a flood held an end request (ESC, a close request), or an
    // exposure of the window.
    bool dropped_end_request = false;
    bool dropped_exposure = false;
};

// What differs between window systems: where the frames are kept and how one reaches the
// screen, how a wait sleeps, how events are read, and what the window system tells beyond SDL's
// events. Chosen once, when the window is created.
class WindowBackend {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~WindowBackend() = default;

    virtual FrameStore& frames() = 0;

    // Sleeps until `deadline` or until the window system has input, whichever is first. The
    // deadline holds across a stopped and continued process: past it, the sleep ends at once.
    virtual void sleep_until_input(Clock::time_point deadline) = 0;

    // False only when the window system certainly holds no event for the window, so that a
    // pass with no input costs no round through the event pump.
    virtual bool may_have_input() = 0;

    // Reads the window system's events into SDL's queue, through its event filter: SDL's own
    // pump, where SDL keeps the window.
    virtual void pump_events() { SDL_PumpEvents(); }

    // Looks at each event SDL reports, before it is translated for the player.
    virtual EventNotes notes_on(const SDL_Event& event) = 0;
};

}  // namespace display
