#pragma once

namespace player {

// The player's whole memory. Every field starts at 0, which is how an unassigned
// value reads in every sum and comparison.
struct PlayerState {
    // Wait after each shown frame, in counts. Whole (1000000 at start-up, 20000 while
    // scrubbing) or a single-precision pace product; a double holds each exactly.
    // Written by start-up and the pointer-move handler.
    double k = 0;
    // Index of the frame to show, 0..23. Written by the stepping rules.
    int l = 0;
    // Run flag or pending command: 1 running, 0 stopped, -1 run backwards, 3 run forwards,
    // -2 stop or step back, 2 stop or step forward. Written by start-up, the rules, keys,
    // scrub moves and the click that leaves scrub mode.
    int n = 0;
    // 1 while running backwards. Written by the rules and the click that leaves scrub mode.
    int m = 0;
    // 1 while running forwards after a forward command. Same writers as m.
    int mm = 0;
    // Scrub mode: 1 on, 0 off. Toggled by a click.
    int nm = 0;
    // Vertical position of the last pointer move in scrub mode, in picture units.
    float yyy = 0.0f;
    // n, m and mm as they were when scrub mode was switched on; put back when it is switched off.
    int n1 = 0;
    int m1 = 0;
    int mm1 = 0;
};

}  // namespace player
