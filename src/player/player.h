#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "player/event.h"
#include "player/player_state.h"
#include "player/window.h"

namespace player {

// Wait per pass, in counts, from start-up until the pointer first moves.
inline constexpr double kStartUpCounts = 1000000;

// Hands one event to the input handlers: they change the state, and the result says whether
// the program ends. The program's entry supplies the real handlers.
using EventHandler = std::function<Outcome(PlayerState&, const Event&)>;

// The animation: takes the frames from their holders, then shows one frame per pass,
// waits, and lets the event handler run once per pending event, until it ends the program.
class Player {
public:
    Player(Window& window, EventHandler handle_event)
        : window_(window), handle_event_(std::move(handle_event)) {}

    // Called each time the window becomes active. The first call runs start-up and the
    // frame loop and returns only when the program is to end; later calls do nothing.
    void on_activate();

    const PlayerState& state() const { return state_; }

private:
    // Loads the frame table, showing frame 0 at once; returns false if the program is to end.
    bool start_up();
    // Never returns except to end the program.
    void frame_loop();
    // Lets the window play passes by itself, each waiting `delay`, until an event comes, then
    // processes the pending events once; returns false to end.
    bool play_timed_run(TimedPlayback& timed, std::chrono::nanoseconds delay);
    // Waits `delay`, the pass's wait_counts counts, then processes the pending events once; returns
    // false to end.
    bool frame_delay(std::chrono::nanoseconds delay);
    // Hands every pending event to its handler in arrival order; returns false to end.
    bool process_events();

    Window& window_;
    EventHandler handle_event_;
    PlayerState state_;
    std::array<PictureRef, kFrameCount> frames_{};
    std::vector<Event> events_;
    bool activated_ = false;
};

}  // namespace player
