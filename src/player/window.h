#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "player/event.h"

namespace player {

inline constexpr int kFrameCount = 24;

// Handle of a decoded frame picture, owned by the window.
struct PictureRef {
    std::uint32_t id;
    friend bool operator==(PictureRef, PictureRef) = default;
};

enum class WaitOutcome { Elapsed, EndRequested };

// The passes the player plans for a timed run, handed out one at a time.
class PassPlan {
public:
    virtual ~PassPlan() = default;
    // Plans the next pass as the stepping rules make it with no event, and returns its picture.
    virtual PictureRef next_picture() = 0;
};

// How a timed run ended.
struct PlayedRun {
    // Passes played to the end of their wait, from the first planned; the last one's picture is
    // on screen. At least 1, but 0 when an end request came.
    std::uint64_t passes = 0;
    WaitOutcome outcome = WaitOutcome::Elapsed;
};

// A window that plays passes by itself, showing each picture on time without the player waking
// for it: a timed run.
class TimedPlayback {
public:
    virtual ~TimedPlayback() = default;

    // Whether the window can time passes that wait `delay` each.
    virtual bool can_time(std::chrono::nanoseconds delay) = 0;

    // Plays the passes of `plan`, each picture `delay` after the one before, the first when
    // the wait of the pass before the run ends, until an event arrives: the pass being played
    // then is played to the end of its wait, the later ones are not shown, and the events wait
    // for the player. An end request ends the run at once, within 50 ms.
    virtual PlayedRun play(PassPlan& plan, std::chrono::nanoseconds delay) = 0;
};

// What the player needs from the window it runs in.
class Window {
public:
    virtual ~Window() = default;

    // The picture that frame holder `holder` (1..24) carries; holder N has frame N - 1.
    virtual PictureRef holder_picture(int holder) = 0;

    // Shows `picture` in the picture area.
    virtual void show(PictureRef picture) = 0;

    // Takes every event that arrived since the last call, oldest first.
    virtual void take_pending_events(std::vector<Event>& events) = 0;
};

// A window on whose thread the player may block: it waits out each pass itself, so the player
// can run the whole cycle in one call.
class BlockingWindow : public Window {
public:
    // Lets `duration` pass without handling any event; returns early, within 50 ms, only
    // when an end request (ESC, double-click, close) arrives in the meantime.
    virtual WaitOutcome wait(std::chrono::nanoseconds duration) = 0;

    // The window's own playback of several passes, or null when it shows each as it is asked.
    virtual TimedPlayback* timed_playback() { return nullptr; }
};

}  // namespace player
