#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "display/frame_store.h"
#include "display/window_input.h"

namespace display {

// What differs between window systems: the window itself, where the frames are kept and how
// one reaches the screen, how input is read and how a wait sleeps. Every backend speaks the
// program's words (WindowInput) and no library's.
class WindowBackend {
public:
    using Clock = std::chrono::steady_clock;
    // Takes each piece of input as the backend reads it, oldest first.
    using InputSink = std::function<void(const WindowInput&)>;

    virtual ~WindowBackend() = default;

    virtual FrameStore& frames() = 0;

    // Puts the window, created hidden, on screen with the picture area painted; returns once it
    // is there.
    virtual void show_window() = 0;

    // Hands `sink` what the window system has reported since the last call, without waiting.
    // One call reads a bounded amount: under a flood, what arrives while it reads waits for the
    // next call.
    virtual void read_input(const InputSink& sink) = 0;

    // Sleeps until `deadline` or until the window system may have input, whichever is first.
    // The deadline holds across a stopped and continued process: past it, the sleep ends at once.
    virtual void sleep_until_input(Clock::time_point deadline) = 0;
};

// What a backend's open_window() gives: the window, still hidden, or why its window system
// cannot be reached here ("DISPLAY is not set"), in the user's words.
struct OpenedWindow {
    std::unique_ptr<WindowBackend> backend;
    std::string obstacle;
};

// Every backend has one: opens the player's window titled `caption` on its window system.
// Throws common::Failure when the window system answers but the window cannot be made.
using OpenWindow = OpenedWindow (*)(const char* caption);

}  // namespace display
