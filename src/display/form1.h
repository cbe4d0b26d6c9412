#pragma once

#include <SDL.h>

#include <chrono>
#include <memory>
#include <vector>

#include "display/event_translation.h"
#include "display/frame_loader.h"
#include "display/window_backend.h"
#include "player/window.h"

namespace display {

inline constexpr const char* kCaption =
    "Torvelund Quessamor      USE: + - / * mouse       ESC to Quit";

// The program's one window: a fixed 512 x 384 client area filled by the picture area with
// its sunken border, and the 24 frame holders. Owns the window system for its lifetime and
// hands the player's requests to the backend chosen for it.
class Form1 final : public player::Window, private player::TimedPlayback {
public:
    // Starts the window system and creates the window, still hidden. Throws common::Failure.
    Form1();
    ~Form1() override;
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // Takes the frames from `loader`: holder N gets frame N - 1 when the player first asks
    // for it.
    void take_frames_from(std::unique_ptr<FrameLoader> loader);

    // Shows the window; returns once it is on screen.
    void show_window();

    player::PictureRef holder_picture(int holder) override;
    void show(player::PictureRef picture) override;
    void take_pending_events(std::vector<player::Event>& events) override;
    player::WaitOutcome wait(std::chrono::nanoseconds duration) override;
    // The window plays runs of passes itself where the window system can time frames.
    player::TimedPlayback* timed_playback() override;

private:
    std::size_t passes_played_alone(std::chrono::nanoseconds delay) override;
    player::PlayedRun play(const std::vector<player::PictureRef>& pictures,
                           std::chrono::nanoseconds delay) override;
    // True when an event came that the player, or a repaint, must see before the next frame.
    bool has_news() const { return !arrived_.empty() || exposed_ || resized_; }

    // Sees each event as SDL produces it, even during a wait, and keeps what it means to the
    // player; SDL's own queue stays empty however fast events come.
    static int SDLCALL take_event(void* form, SDL_Event* event);
    void take_event(const SDL_Event& event);
    // Lets SDL read the window system's events, unless the backend knows there are none.
    void pump_events();
    void repaint_if_needed();
    void load_holder(std::uint32_t index);

    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowBackend> backend_;
    // Decodes the frames not loaded yet; gone once all are.
    std::unique_ptr<FrameLoader> loader_;
    EventTranslator translator_;
    // What the events taken since the last round mean to the player, oldest first.
    std::vector<player::Event> arrived_;
    // The frames of the run being played.
    std::vector<std::uint32_t> run_frames_;
    // The picture in the picture area, for repaints; kFrameCount before the first one.
    std::uint32_t on_screen_ = player::kFrameCount;
    bool end_requested_ = false;
    bool exposed_ = false;
    bool resized_ = false;
};

}  // namespace display
