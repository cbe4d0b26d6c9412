#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace display {

// Frames the window system shows on time by itself, without the program waking for each: a
// timed run. Frames are queued ahead with the time each is due; stopping the run keeps every
// frame not shown yet off the screen.
class FrameTimer {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~FrameTimer() = default;

    // Whether it can time frames shown `delay` apart.
    virtual bool can_time(std::chrono::nanoseconds delay) const = 0;

    // How long a frame queued now takes to reach the window system: one due sooner would be
    // shown late, together with the next.
    virtual Clock::duration lead_time() const = 0;

    // Starts a run; the frames queued from now on are its frames, counted from 1.
    virtual void begin_run() = 0;

    // Queues frame `index` to be shown at `due`, after the frames queued before it; sent at the
    // next send().
    virtual void queue(std::uint32_t index, Clock::time_point due) = 0;
    virtual void send() = 0;

    // How many of the run's frames were shown by now; asks the window system.
    virtual std::size_t shown() = 0;

    // Ends the run: its frames not shown yet never are. Returns how many of them were shown (0
    // when none was); the last of them is on screen.
    virtual std::size_t stop() = 0;
};

}  // namespace display
