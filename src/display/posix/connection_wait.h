#pragma once

#include <chrono>
#include <span>

#include "display/posix/owned_fd.h"

namespace display::posix {

// Sleeps until one of the window system's connections has something to read or a deadline passes.
// The deadline is a time on the monotonic clock, not a span, so that a process stopped and
// continued past it wakes at once instead of sleeping out the rest of the span.
class ConnectionWait {
public:
    using Clock = std::chrono::steady_clock;

    // Throws common::Failure when the system gives no timer.
    ConnectionWait();

    // Sleeps until one of `connections` (file descriptors; -1 for none) is readable or
    // `deadline` has passed; sets each one's entry in `readable`.
    void sleep(std::span<const int> connections, Clock::time_point deadline,
               std::span<bool> readable);

private:
    OwnedFd timer_;
};

}  // namespace display::posix
