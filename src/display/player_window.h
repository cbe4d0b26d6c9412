#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "display/frame_schedule.h"
#include "display/input_translation.h"
#include "display/window_backend.h"
#include "frames/frame_loader.h"
#include "player/player.h"
#include "player/window.h"

namespace display {

// The window the player runs in, whatever the window system: a fixed 512 x 384 client area
// filled by the picture area with its sunken border, and the 24 frame holders. Hands the
// player's requests to the backend, turns the backend's input into the player's events, and
// drives the player: a step, then its wait on the frame schedule, cut short only by an end
// request, then the next step.
class PlayerWindow final : public player::Window {
public:
    explicit PlayerWindow(std::unique_ptr<WindowBackend> backend);
    ~PlayerWindow() override;
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

    // Takes the frames from `loader`: holder N gets frame N - 1 when the player first asks
    // for it.
    void take_frames_from(std::unique_ptr<frames::FrameLoader> loader);

    // Shows the window; returns once it is on screen.
    void show_window();

    // Runs `player` in this window until the program ends: each step, then its wait.
    void run(player::Player& player);

    // Lets `duration` pass after the frame shown last, counted from when that frame was due on
    // the frame schedule, acting only on end requests and repaints; false when an end request
    // cut it short.
    bool wait(std::chrono::nanoseconds duration);

    player::PictureRef holder_picture(int holder) override;
    void show(player::PictureRef picture) override;
    void take_pending_events(std::vector<player::Event>& events) override;

private:
    using Clock = std::chrono::steady_clock;

    bool wait_until(Clock::time_point deadline);
    // Reads what the window system has for the window.
    void read_input();
    void take(const WindowInput& input);
    void repaint_if_needed();
    void load_holder(std::uint32_t index);
    FrameStore& store() { return backend_->frames(); }

    std::unique_ptr<WindowBackend> backend_;
    // Decodes the frames not loaded yet; gone once all are.
    std::unique_ptr<frames::FrameLoader> loader_;
    InputTranslator translator_;
    FrameSchedule schedule_;
    // When the frame on screen was shown, for the wait that follows it.
    Clock::time_point shown_at_{};
    // What the input taken since the last round means to the player, oldest first.
    std::vector<player::Event> arrived_;
    // Scratch for the events of one piece of input.
    std::vector<player::Event> translated_;
    // The picture in the picture area, for repaints; kFrameCount before the first one.
    std::uint32_t on_screen_ = player::kFrameCount;
    bool end_requested_ = false;
    bool exposed_ = false;
    bool resized_ = false;
};

}  // namespace display
