#pragma once

#include <SDL.h>

#include <array>
#include <memory>

#include "display/server_frame_timer.h"
#include "display/window_backend.h"
#include "display/window_surface.h"
#include "player/window.h"

namespace display {

// A window on an X server: the frames go into the server as they load and the program keeps
// no copy of them, so that showing one sends no pixels; a wait sleeps on the server connection; the
// server's own leave events tell which pointer motions only report the pointer leaving. Protocol
// errors and a lost connection end the program with one line of its own.
class X11Backend final : public WindowBackend {
public:
    // The backend for `window`, or null when the window is not on an X server. Throws
    // common::Failure when the window cannot be drawn into at the server's colour depth.
    static std::unique_ptr<X11Backend> attach(SDL_Window* window);
    ~X11Backend() override;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    void keep(std::uint32_t index, DecodedFrame& frame) override;
    bool holds(std::uint32_t index) const override;
    void show(std::uint32_t index) override;
    void repaint(std::uint32_t index, bool resized) override;
    FrameTimer* frame_timer() override;
    void sleep_until_input(std::chrono::steady_clock::time_point deadline) override;
    bool may_have_input() override;
    bool reports_pointer_leaving(const SDL_Event& event) const override;
    FloodCut cut_flood() override;

private:
    X11Backend() = default;
    // Sends the visible part of frame `index` to the server, packing its rows together in
    // `frame` on the way.
    void send_to_server(std::uint32_t index, DecodedFrame& frame);
    // Copies frame `index`, kept in the server, into the picture's inner area.
    void copy_from_server(std::uint32_t index);
    // Paints the picture area's background and border in the server, the background only
    // `around_frame` when a frame is on screen.
    void draw_picture_area(bool around_frame);

    SDL_Window* window_of_sdl_ = nullptr;
    // Only where the server cannot keep the frames: the window surface that holds them.
    std::unique_ptr<WindowSurface> surface_;
    void* display_ = nullptr;  // Display, owned by SDL
    void* visual_ = nullptr;   // Visual of the window
    // GC that draws the picture area and copies frames into the window; null where the server
    // cannot keep the frames as decoded, and everything is drawn through the surface.
    void* gc_ = nullptr;
    unsigned long window_ = 0;
    unsigned long delete_window_ = 0;  // the WM_DELETE_WINDOW atom
    int connection_fd_ = -1;
    int depth_ = 0;
    // Pixmaps of the frames kept in the server; 0 for a frame not loaded yet.
    std::array<unsigned long, player::kFrameCount> pixmaps_{};
    // Times runs of those frames in the server; opened when first asked for.
    std::unique_ptr<ServerFrameTimer> timer_;
    bool timer_tried_ = false;
};

}  // namespace display
