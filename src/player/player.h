#pragma once

#include <array>
#include <vector>

#include "input/event.h"
#include "player/player_state.h"
#include "player/window.h"

namespace player {

// Wait per pass, in counts, from start-up until the pointer first moves.
inline constexpr double kStartUpCounts = 1000000;

// The animation: takes the frames from their holders, then shows one frame per pass,
// waits, and lets the input handlers run once, until one of them ends the program.
class Player {
public:
    explicit Player(Window& window) : window_(window) {}

    // Called each time the window becomes active. The first call runs start-up and the
    // frame loop and returns only when the program is to end; later calls do nothing.
    void on_activate();

    const PlayerState& state() const { return state_; }

private:
    // Loads the frame table, showing frame 0 at once; returns false if the program is to end.
    bool start_up();
    // Never returns except to end the program.
    void frame_loop();
    // Waits k counts, then processes the pending events once; returns false to end.
    bool frame_delay();
    // Hands every pending event to its handler in arrival order; returns false to end.
    bool process_events();

    Window& window_;
    PlayerState state_;
    std::array<PictureRef, kFrameCount> frames_{};
    std::vector<input::Event> events_;
    bool activated_ = false;
};

}  // namespace player
