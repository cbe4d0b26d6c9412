#pragma once

#include <chrono>

namespace display {

// Keeps the frames on one schedule: each frame is due when the wait after the one before it
// ends, counted from when that one was due, not from when the program got round to showing
// it, so that late wake-ups never add up and the pace stays that of the waits. After a stall
// longer than a wait (the process stopped, the machine too busy) the schedule starts again
// from now instead of catching up with a burst of frames.
class FrameSchedule {
public:
    using Clock = std::chrono::steady_clock;

    // When the frame shown at `shown` and followed by a wait of `delay` was due.
    Clock::time_point due(Clock::time_point shown, std::chrono::nanoseconds delay) const;

    // The next frame is due at `time`: the end of the wait after the frame shown last.
    void next_due_at(Clock::time_point time) { next_due_ = time; }

private:
    // No frame is due yet: the first is due when it is shown.
    Clock::time_point next_due_ = Clock::time_point::min();
};

}  // namespace display
