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

// What a host that owns the loop does after a step: call again once `wait` has passed, or stop
// for good when the program has ended.
struct NextStep {
    bool ended = false;
    std::chrono::nanoseconds wait{0};
};

// Hands one event to the input handlers: they change the state, and the result says whether
// the program ends. The program's entry supplies the real handlers.
using EventHandler = std::function<Outcome(PlayerState&, const Event&)>;

// The animation: takes the frames from their holders, then shows one frame per pass,
// waits, and lets the event handler run once per pending event, until it ends the program.
// Every host drives it the same way: step(), then the wait it returns or input, then step().
class Player {
public:
    Player(Window& window, EventHandler handle_event)
        : window_(window), handle_event_(std::move(handle_event)) {}

    // Start-up and the frame loop, one piece of work a call: the first call shows frame 0, the
    // next 23 load a frame each and handle the events that came meanwhile, and from then on each
    // call handles the events of the last pass's wait and plays the next pass. The host lets
    // the returned wait pass between calls, watching for input; when an end request arrives
    // during it, the program ends without another call.
    NextStep step();

    const PlayerState& state() const { return state_; }

private:
    void show_first_frame();
    // Takes frame holder `holder` (2..24) into the table, then handles the events that came
    // meanwhile, and after the last gives the state its start values; returns false to end.
    bool load_holder(int holder);
    // The wait that follows the next pass.
    std::chrono::nanoseconds pass_delay() const;
    // Applies the stepping rules and shows the frame they reach.
    void play_pass();
    // Hands every pending event to its handler in arrival order; returns false to end.
    bool process_events();

    Window& window_;
    EventHandler handle_event_;
    PlayerState state_;
    std::array<PictureRef, kFrameCount> frames_{};
    std::vector<Event> events_;
    // Progress of step(): holders loaded so far, and whether a pass has been played.
    int holders_loaded_ = 0;
    bool pass_played_ = false;
    bool ended_ = false;
};

// Drives `player` to its end on a host that may block: after each step, `wait_out(wait)` lets
// the step's wait pass and returns false when an end request cut it short.
template <class WaitOut>
void run_to_end(Player& player, WaitOut wait_out) {
    for (;;) {
        const NextStep next = player.step();
        if (next.ended || !wait_out(next.wait)) {
            return;
        }
    }
}

}  // namespace player
