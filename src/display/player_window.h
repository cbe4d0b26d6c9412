#pragma once

#include <SDL.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "display/caption.h"
#include "display/event_translation.h"
#include "display/frame_schedule.h"
#include "display/window_backend.h"
#include "frames/frame_loader.h"
#include "player/window.h"

namespace display {

// Makes the backend for a window SDL has just created.
using BackendFactory = std::function<std::unique_ptr<WindowBackend>(SDL_Window*)>;

// A window system where the program keeps the window itself, not SDL: SDL's window would
// bring what the program does without (on Wayland, the whole OpenGL stack).
struct OwnWindowSystem {
    // The video driver SDL would have for it, as SDL_VIDEODRIVER names it.
    const char* driver;
    // Opens the window, hidden, titled with the caption; null when the window system does not
    // answer. Throws common::Failure.
    std::unique_ptr<WindowBackend> (*open)(const char* caption);
};

// The backends a build has.
struct WindowBackends {
    std::vector<OwnWindowSystem> own_windows;
    // Makes the backend for a window SDL keeps.
    BackendFactory make;
};

// The window the player runs in: a fixed 512 x 384 client area filled by the picture area with
// its sunken border, and the 24 frame holders. Owns the window system for its lifetime and
// hands the player's requests to the backend made for it.
class PlayerWindow final : public player::BlockingWindow, private player::TimedPlayback {
public:
    // Starts the window system and creates the window, still hidden, with the backend that
    // `backends` makes for it. Throws common::Failure.
    explicit PlayerWindow(const WindowBackends& backends);
    ~PlayerWindow() override;
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

    // Takes the frames from `loader`: holder N gets frame N - 1 when the player first asks
    // for it.
    void take_frames_from(std::unique_ptr<frames::FrameLoader> loader);

    // Shows the window; returns once it is on screen.
    void show_window();

    player::PictureRef holder_picture(int holder) override;
    void show(player::PictureRef picture) override;
    void take_pending_events(std::vector<player::Event>& events) override;
    // The wait counts from when the frame shown last was due, on the window's frame schedule.
    player::WaitOutcome wait(std::chrono::nanoseconds duration) override;
    // The window plays timed runs where the window system can time frames.
    player::TimedPlayback* timed_playback() override;

private:
    using Clock = std::chrono::steady_clock;

    bool can_time(std::chrono::nanoseconds delay) override;
    player::PlayedRun play(player::PassPlan& plan, std::chrono::nanoseconds delay) override;
    // True when an event came that the player, or a repaint, must see before the next frame.
    bool has_news() const { return !arrived_.empty() || exposed_ || resized_; }

    // Sees each event as SDL produces it, even during a wait, and keeps what it means to the
    // player. The first event with news since the last round stays in SDL's queue to wake a
    // wait in SDL; the rest are dropped there, so SDL's queue stays empty however fast they come.
    static int SDLCALL take_event(void* window, SDL_Event* event);
    void take_event(const SDL_Event& event);
    // Lets SDL read the window system's events, unless the backend knows there are none.
    void pump_events();
    // Empties SDL's queue of the event left there to wake a wait.
    void drop_wake_event();
    // Sleeps until input or `deadline`.
    void sleep_until(Clock::time_point deadline);
    // Waits until `deadline`, acting only on end requests and repaints.
    player::WaitOutcome wait_until(Clock::time_point deadline);
    void repaint_if_needed();
    // Creates the window in SDL, hidden, and the backend `make_backend` makes for it.
    void create_sdl_window(const BackendFactory& make_backend);
    void load_holder(std::uint32_t index);
    FrameStore& store() { return backend_->frames(); }

    // Null where the backend keeps the window itself.
    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowBackend> backend_;
    // Decodes the frames not loaded yet; gone once all are.
    std::unique_ptr<frames::FrameLoader> loader_;
    EventTranslator translator_;
    FrameSchedule schedule_;
    // When the frame on screen was shown, for the wait that follows it.
    Clock::time_point shown_at_{};
    // What the events taken since the last round mean to the player, oldest first.
    std::vector<player::Event> arrived_;
    // The frames of the timed run being played that may still be on screen when it is cut,
    // and when each is due; the first is the run's frame number `first_kept_` (from 1).
    struct QueuedFrame {
        std::uint32_t frame;
        Clock::time_point due;
    };
    std::deque<QueuedFrame> run_frames_;
    std::uint64_t first_kept_ = 1;
    // The picture in the picture area, for repaints; kFrameCount before the first one.
    std::uint32_t on_screen_ = player::kFrameCount;
    bool end_requested_ = false;
    bool exposed_ = false;
    bool resized_ = false;
    // An event waits in SDL's queue to wake a wait there.
    bool wake_queued_ = false;
};

}  // namespace display
