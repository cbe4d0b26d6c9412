#pragma once

#include <SDL.h>

#include <X11/Xlib.h>

#include <array>
#include <memory>

#include "display/frame_store.h"
#include "display/x11/server_frame_timer.h"
#include "display/x11/x11_handles.h"
#include "player/window.h"

namespace display::x11 {

// Frames kept in the X server as they load, where the server takes them as decoded: the
// program keeps no copy of them, and showing one sends no pixels. Runs of them are timed by the
// server itself.
class ServerFrames final : public FrameStore {
public:
    // Null when the server cannot keep the frames as decoded (another depth or pixel layout).
    static std::unique_ptr<ServerFrames> open(SDL_Window* window, Display* display,
                                              ::Window x_window,
                                              const XWindowAttributes& attributes);

    void keep(std::uint32_t index, frames::DecodedFrame& frame) override;
    bool holds(std::uint32_t index) const override;
    void show(std::uint32_t index) override;
    void repaint(std::uint32_t index, bool resized) override;
    FrameTimer* frame_timer() override;

    // The timer's connection, on which the server reports a failed copy; -1 when there is none.
    int timer_connection() const { return timer_ ? timer_->connection_fd() : -1; }
    void read_timer_reports() {
        if (timer_) {
            timer_->read_reports();
        }
    }

private:
    ServerFrames(SDL_Window* window, Display* display, ::Window x_window, Visual* visual,
                 int depth);
    // Paints the picture area's background and border, the background only `around_frame`
    // when a frame is on screen.
    void draw_picture_area(bool around_frame);

    SDL_Window* sdl_window_;
    Display* display_;  // SDL's
    ::Window window_;
    Visual* visual_;
    int depth_;
    // Draws the picture area and copies frames into the window.
    GcHandle gc_;
    // The frames kept in the server; empty for a frame not loaded yet.
    std::array<PixmapHandle, player::kFrameCount> pixmaps_;
    // Names the GC and pixmaps above, so it goes first.
    std::unique_ptr<ServerFrameTimer> timer_;
    bool timer_tried_ = false;
};

}  // namespace display::x11
