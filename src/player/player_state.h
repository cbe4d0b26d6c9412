#pragma once

namespace player {

// What PlayerState::command holds. Plain ints: the stepping rules add the run flag to the frame
// index, and a pending command waits in the same field until the next pass reduces it to
// kRunning or kStopped.
namespace command {
inline constexpr int kStopped = 0;
inline constexpr int kRunning = 1;
inline constexpr int kRunBackwards = -1;
inline constexpr int kRunForwards = 3;
inline constexpr int kStopOrStepBack = -2;
inline constexpr int kStopOrStepForward = 2;
}  // namespace command

// The player's whole memory. Every field starts at 0, which is how an unassigned
// value reads in every sum and comparison.
struct PlayerState {
    // Wait after each shown frame, in counts. Whole (1000000 at start-up, 20000 while
    // scrubbing) or a single-precision pace product; a double holds each exactly.
    // Written by start-up and the pointer-move handler.
    double wait_counts = 0;
    // Index of the frame to show, 0..23. Written by the stepping rules.
    int frame = 0;
    // Run flag or pending command, one of the values in player::command. Written by start-up,
    // the rules, keys, scrub moves and the click that leaves scrub mode.
    int command = 0;
    // 1 while running backwards, else 0. Written by the rules and the click that leaves scrub mode.
    int running_backwards = 0;
    // 1 while running forwards after a run-forwards command, else 0. Same writers as
    // running_backwards.
    int running_forwards_after_key = 0;
    // Scrub mode: 1 on, 0 off. Toggled by a click.
    int scrub_mode = 0;
    // Vertical position of the last pointer move in scrub mode, in picture units.
    float last_scrub_y = 0.0f;
    // command, running_backwards and running_forwards_after_key as they were when scrub mode was
    // switched on; put back when it is switched off.
    int saved_command = 0;
    int saved_running_backwards = 0;
    int saved_running_forwards_after_key = 0;
};

}  // namespace player
