#pragma once

#include <SDL.h>

#include <memory>

#include "display/sdl/event_reading.h"
#include "display/sdl/surface_frames.h"
#include "display/window_backend.h"

namespace display::sdl {

// The player's window through SDL alone, where the program has no window of its own: frames
// are copied into the window surface, input is read from SDL's queue, and a wait sleeps in
// SDL's own wait for events.
class SdlBackend final : public WindowBackend {
public:
    // Creates the window, hidden, titled `caption`, once SDL's video has started; quits SDL
    // when it goes. Throws common::Failure.
    explicit SdlBackend(const char* caption);

    FrameStore& frames() override { return frames_; }
    void show_window() override;
    void read_input(const InputSink& sink) override;
    void sleep_until_input(Clock::time_point deadline) override;

private:
    struct VideoQuit {
        ~VideoQuit() { SDL_Quit(); }
    };
    struct WindowDeleter {
        void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    };

    // Declared in the order they must go in reverse: the frames before the window, the window
    // before SDL.
    VideoQuit video_quit_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    SurfaceFrames frames_;
    EventReader reader_;
};

}  // namespace display::sdl
