#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "player/window.h"

namespace display {

// Sets up the process for the X11 window system before SDL starts it.
void prepare_x11_environment();

// The X server side of the window, where there is one: the connection the waits sleep on and
// the copies of the frames the server keeps, so that showing a frame sends no pixels.
class X11Server {
public:
    // The X11 side of `window`, whose surface is `surface`; null when it is not on an X server.
    static std::unique_ptr<X11Server> attach(SDL_Window* window, const SDL_Surface& surface);
    ~X11Server();
    X11Server(const X11Server&) = delete;
    X11Server& operator=(const X11Server&) = delete;

    unsigned long window_id() const { return window_; }

    // Copies frame `index`, whose pixels are `frame`, into the picture's inner area from the
    // server's copy, sending it there on its first showing. False when the server cannot keep
    // frames in the window surface's pixel layout; the caller then shows it itself.
    bool show(std::uint32_t index, const SDL_Surface& frame);

    // Sleeps until `deadline` or until the server sends something, whichever is first.
    void sleep_until_input(std::chrono::steady_clock::time_point deadline) const;

private:
    X11Server() = default;

    void* display_ = nullptr;  // Display, owned by SDL
    void* visual_ = nullptr;   // Visual of the window
    void* gc_ = nullptr;       // GC that copies frames into the window; null: frames not kept
    unsigned long window_ = 0;
    int connection_fd_ = -1;
    int depth_ = 0;
    // Pixmaps of the frames shown so far; 0 for a frame not shown yet.
    std::array<unsigned long, player::kFrameCount> pixmaps_{};
};

}  // namespace display
