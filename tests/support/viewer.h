#pragma once

// The program as a user meets it: started on an X server, its window found and given the
// keyboard, the shown frame read back from the screen, and input sent the way a person sends it.

#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "x_harness.h"

namespace window_test {

class Viewer {
public:
    // Starts the program on `display_name` with the pointer parked outside where the window
    // appears, waits for the window and gives it the keyboard. Throws when no window appears.
    explicit Viewer(const std::string& display_name, AppProcess::Options options = {},
                    std::chrono::milliseconds window_timeout = std::chrono::seconds(20));
    ~Viewer();

    XSession& x() { return *x_; }
    ::Window window() const { return window_; }
    AppProcess& app() { return *app_; }

    struct Seen {
        int frame;
        Clock::time_point at;  // when it was first seen
    };
    // Reads the window's pixels from the screen, as a user sees them, instead of from the
    // window: where other windows cover it they show, even where the server keeps the window's
    // hidden contents for it.
    void read_from_screen() { from_screen_ = true; }
    // The frame the window shows now, if it shows one.
    std::optional<int> frame_now();
    // What is wrong with the window's top-left `width` x `height` pixels: "" when they show
    // the fixed layout, clipped to them: the sunken border around the top-left 508 x 382
    // pixels of one built-in frame, unscaled, pixel for pixel (within what the screen's depth
    // keeps of each colour), and the client background beyond 512 x 384.
    std::string picture_problem(int width = 512, int height = 384);
    // Waits for the window to show a frame other than `from` (-1: any frame).
    std::optional<Seen> next_frame(int from, std::chrono::milliseconds timeout);
    // Waits until a frame is shown and stays unchanged for `quiet` (the player stopped).
    std::optional<int> settled_frame(std::chrono::milliseconds quiet,
                                     std::chrono::milliseconds timeout);
    // The next `count` distinct frames after `from`, each within `each` of the last.
    std::vector<int> next_frames(int from, int count, std::chrono::milliseconds each);
    // True if every picture read during `duration` shows `frame`.
    bool stays(int frame, std::chrono::milliseconds duration, std::string* why = nullptr);
    // Frame changes seen per second while watching for `duration`.
    double change_rate(std::chrono::milliseconds duration);
    // Mean time between the next `changes` frame changes.
    std::chrono::duration<double> mean_period(int changes, std::chrono::milliseconds timeout_each);

    // Types `keysym` about 40 ms after the shown frame changes (to `at_frame`, if given), in the
    // middle of the wait that follows a frame of the start-up pace. Returns the frame that was
    // shown when the key arrived, or nothing when the frame changed around the key, so that
    // the pass that handles it is not known.
    std::optional<int> type_mid_wait(
        unsigned long keysym, int at_frame = -1,
        std::chrono::milliseconds after_change = std::chrono::milliseconds(40));

    // Drags the pointer with the button held from the picture to the screen's far corner and
    // lets go there, outside the window: on a large screen the pass after the move starts a
    // wait of tens of seconds. Returns the frame the picture stays on, or what went wrong.
    struct LongWait {
        std::optional<int> frame;
        std::string problem;
    };
    LongWait hold_in_a_very_long_wait();

    // "" when the picture settles on frame `expected` (the player stopped there); otherwise
    // what went wrong, after `what`.
    std::string settles_at(int expected, const std::string& what);
    // Stops the start-up run with space, which steps once and stops. Returns the frame the
    // picture stays on, or what went wrong.
    struct Stopped {
        int frame = -1;
        std::string problem;
    };
    Stopped stop_with_space();

    void move_to(int client_x, int client_y) {
        x_->move_pointer_to_client(window_, client_x, client_y);
    }
    // Moves the pointer to (`client_x`, `client_y`) in scrub mode, where the movement steps the
    // picture `step` frames on from `frame`, and sets `frame` to that frame. "" when the picture
    // settles there; otherwise what went wrong, after `what`.
    std::string scrub_to(int client_x, int client_y, int& frame, int step, const std::string& what);
    // Sends ESC and waits for the program to end.
    std::optional<ExitStatus> end_with_escape(std::chrono::milliseconds timeout);
    // Ends the program with ESC. Empty when it ended with status 0 and wrote nothing to
    // stderr; otherwise what went wrong, or what it wrote.
    std::string end_cleanly();

private:
    std::vector<std::uint32_t> read(int x, int y, int width, int height);

    std::unique_ptr<XSession> x_;
    std::unique_ptr<AppProcess> app_;
    ::Window window_ = 0;
    bool from_screen_ = false;
};

}  // namespace window_test
