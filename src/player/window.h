#pragma once

#include <chrono>
#include <cstddef>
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

// How a run of passes the window played by itself ended.
struct PlayedRun {
    // Passes played to the end of their wait, from the first; the last one's picture is on
    // screen. 0 when an end request came.
    std::size_t passes = 0;
    WaitOutcome outcome = WaitOutcome::Elapsed;
};

// A window that can play several passes by itself, showing each picture on time without the
// player waking for it.
class TimedPlayback {
public:
    virtual ~TimedPlayback() = default;

    // How many passes waiting `delay` each the window can play by itself; 1 when it cannot.
    virtual std::size_t passes_played_alone(std::chrono::nanoseconds delay) = 0;

    // Shows pictures[0] at once and each following one `delay` after the one before, and lets
    // `delay` pass after the last. When an event arrives, the pass being played is played to the
    // end of its wait and the later pictures are not shown; the events wait for the player. An
    // end request ends the run at once, within 50 ms.
    virtual PlayedRun play(const std::vector<PictureRef>& pictures,
                           std::chrono::nanoseconds delay) = 0;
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

    // Lets `duration` pass without handling any event; returns early, within 50 ms, only
    // when an end request (ESC, double-click, close) arrives in the meantime.
    virtual WaitOutcome wait(std::chrono::nanoseconds duration) = 0;

    // The window's own playback of several passes, or null when it shows each as it is asked.
    virtual TimedPlayback* timed_playback() { return nullptr; }
};

}  // namespace player
