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
class Player {
public:
    // A player that runs the whole cycle in on_activate().
    Player(BlockingWindow& window, EventHandler handle_event)
        : window_(window), blocking_(&window), handle_event_(std::move(handle_event)) {}
    // A player that its host drives with step().
    Player(Window& window, EventHandler handle_event)
        : window_(window), handle_event_(std::move(handle_event)) {}

    // Called each time the window becomes active. The first call runs start-up and the
    // frame loop and returns only when the program is to end; later calls do nothing. Only for
    // a player of a blocking window.
    void on_activate();

    // The same start-up and frame loop for a host that cannot block (a web page), one piece of
    // work a call: the first call shows frame 0, the next 23 load a frame each and handle the
    // events that came meanwhile, and from then on each call handles the events of the last
    // pass's wait and plays the next pass. The host lets the returned wait pass between calls;
    // when an end request arrives during it, the program ends without another call.
    NextStep step();

    const PlayerState& state() const { return state_; }

private:
    // Loads the frame table, showing frame 0 at once; returns false if the program is to end.
    bool start_up();
    void show_first_frame();
    // Takes frame holder `holder` (2..24) into the table, then handles the events that came
    // meanwhile, and after the last gives the state its start values; returns false to end.
    bool load_holder(int holder);
    // The wait that follows the next pass.
    std::chrono::nanoseconds pass_delay() const;
    // Applies the stepping rules and shows the frame they reach.
    void play_pass();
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
    BlockingWindow* blocking_ = nullptr;
    EventHandler handle_event_;
    PlayerState state_;
    std::array<PictureRef, kFrameCount> frames_{};
    std::vector<Event> events_;
    bool activated_ = false;
    // Progress of step(): holders loaded so far, and whether a pass has been played.
    int holders_loaded_ = 0;
    bool pass_played_ = false;
    bool ended_ = false;
};

}  // namespace player
