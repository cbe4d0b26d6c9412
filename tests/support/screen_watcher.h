#pragma once

// The window watched as a user's eye would, fast: grabbed about every half millisecond from a
// connection and a thread of its own, so that a frame on screen for a few milliseconds is not
// missed, with each change of picture noted.

#include <X11/Xlib.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "harness_common.h"

namespace window_test {

// A change of picture seen on screen, the first picture included: the frame it shows (-1: no
// built-in frame), when the grab that found it returned, and how long before that the last grab
// showing the old picture did.
struct ScreenChange {
    int frame;
    Clock::time_point seen;
    Clock::duration unsure;
};

class ScreenWatcher {
public:
    ScreenWatcher(const std::string& display_name, ::Window window)
        : thread_([this, display_name, window] { watch(display_name, window); }) {}
    ~ScreenWatcher() { finish(); }
    ScreenWatcher(const ScreenWatcher&) = delete;
    ScreenWatcher& operator=(const ScreenWatcher&) = delete;

    // The changes so far; throws what made the watching fail, if anything did.
    std::vector<ScreenChange> changes();
    // Those seen from `from` to `to`.
    std::vector<ScreenChange> changes_between(Clock::time_point from, Clock::time_point to);
    // Ends the watching and returns every change.
    std::vector<ScreenChange> stop();
    // How many built-in frames it has told apart so far.
    std::size_t frames_known();

private:
    void finish();
    void watch(const std::string& display_name, ::Window window);

    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<ScreenChange> changes_;
    std::size_t frames_known_ = 0;
    std::string failure_;
    std::thread thread_;
};

}  // namespace window_test
