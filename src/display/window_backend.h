#pragma once

#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/frame_decoder.h"

namespace display {

// Frames the window system shows on time by itself, without the program waking for each.
class FrameTimer {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~FrameTimer() = default;

    // How many frames shown `delay` apart it can take in one run; 1 when it cannot time them.
    virtual std::size_t frames_per_run(std::chrono::nanoseconds delay) const = 0;

    // Shows frames[0] now, and frames[i] at `start` + i x `delay`.
    virtual void start(const std::vector<std::uint32_t>& frames, Clock::time_point start,
                       std::chrono::nanoseconds delay) = 0;

    // Stops the run started last: the frames not shown yet never are. Returns how many of its
    // frames were shown, at least the first; the last of them is on screen.
    virtual std::size_t stop() = 0;
};

// What differs between window systems: where the frames are kept and how one reaches the
// screen, how a wait sleeps, and which raw events tell the pointer is leaving the window.
// Chosen once, when the window is created.
class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // Takes frame `index` as it loads, and may take its pixels away: kept where showing it
    // costs least, and only there.
    virtual void keep(std::uint32_t index, DecodedFrame& frame) = 0;
    virtual bool holds(std::uint32_t index) const = 0;

    // Shows frame `index` in the picture's inner area.
    virtual void show(std::uint32_t index) = 0;

    // Puts the whole window on screen again with frame `index` in its picture area (none yet
    // when it is kFrameCount), taking the window surface again first when it was `resized`.
    virtual void repaint(std::uint32_t index, bool resized) = 0;

    // The window system's own timing of frames, or null where the program shows each one.
    virtual FrameTimer* frame_timer() = 0;

    // Sleeps until `deadline` or until the window system has input, whichever is first.
    virtual void sleep_until_input(std::chrono::steady_clock::time_point deadline) = 0;

    // False only when the window system certainly holds no event for the window, so that a
    // pass with no input costs no round through SDL's event pump.
    virtual bool may_have_input() = 0;

    // True for a raw window-system event saying that the pointer is leaving the window.
    virtual bool reports_pointer_leaving(const SDL_Event& event) const = 0;

    // What a flood's cut took out of the window system's queue.
    struct FloodCut {
        bool end_requested = false;  // ESC or a close request was among it
        bool exposed = false;        // an exposure was among it
    };
    // Cuts keyboard, motion and exposure events out of the window system's own queue when a
    // flood has filled it faster than the program takes them, so that its work and memory
    // stay bounded; what the cut events meant for ending and repainting is kept.
    virtual FloodCut cut_flood() = 0;
};

}  // namespace display
