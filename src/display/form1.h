#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "display/event_translation.h"
#include "display/frame_decoder.h"
#include "display/x11_server.h"
#include "player/window.h"

namespace display {

inline constexpr const char* kCaption =
    "Torvelund Quessamor      USE: + - / * mouse       ESC to Quit";

// The program's one window: a fixed 512 x 384 client area filled by the picture area with
// its sunken border, and the 24 frame holders. Owns the window system for its lifetime.
class Form1 final : public player::Window {
public:
    // Starts the window system and creates the window, still hidden. Throws common::Failure.
    Form1();
    ~Form1() override;
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // Gives holder N the decoded frame N - 1, in the window's own pixel format.
    void fill_holders(std::vector<DecodedFrame> frames);

    // Shows the window; returns once it is on screen.
    void show_window();

    player::PictureRef holder_picture(int holder) override;
    void show(player::PictureRef picture) override;
    void take_pending_events(std::vector<player::Event>& events) override;
    player::WaitOutcome wait(std::chrono::nanoseconds duration) override;

private:
    struct SurfaceDeleter {
        void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    };
    using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

    // Sees every event as the window system queues it, even during a wait.
    static int SDLCALL watch_events(void* form, SDL_Event* event);
    // Takes the window surface again after a resize, and repaints what an exposure uncovered.
    void repaint_if_needed();
    // Sleeps until `deadline` or until the window system has new input, whichever is first.
    void sleep_until_input(std::chrono::steady_clock::time_point deadline) const;

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // owned by window_
    std::unique_ptr<X11Server> x11_;  // null when the window is not on an X server
    // The picture in the picture area, for repaints; kFrameCount before the first one.
    std::uint32_t on_screen_ = player::kFrameCount;
    std::vector<DecodedFrame> decoded_;
    std::array<SurfacePtr, player::kFrameCount> holders_;
    std::unique_ptr<EventTranslator> translator_;
    // A second translator fed every event as it is queued, so the watch sees the same stream
    // in the player's words and asks the end rule about it.
    std::unique_ptr<EventTranslator> watch_translator_;
    std::vector<player::Event> watched_;
    bool end_requested_ = false;
    bool exposed_ = false;
    bool resized_ = false;
};

}  // namespace display
