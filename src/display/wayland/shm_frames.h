#pragma once

#include <array>
#include <memory>

#include "display/frame_store.h"
#include "display/picture_painting.h"
#include "display/wayland/connection.h"
#include "display/wayland/shared_memory.h"
#include "display/wayland/toplevel.h"
#include "player/window.h"

namespace display::wayland {

// The frames kept once, in memory the compositor reads, each a buffer ready to attach: showing
// one is an attach and a commit. They are shown on a surface of their own, placed over the
// picture's inner area of the window's surface, which carries the background and the border and
// changes only when the window's size does. The picture surface takes no input: the pointer
// over it stays over the window.
class ShmFrames final : public FrameStore {
public:
    // Throws common::Failure when the memory cannot be had.
    ShmFrames(Connection& connection, wl_surface* window_surface, const WindowState& window);
    ~ShmFrames() override;
    ShmFrames(const ShmFrames&) = delete;
    ShmFrames& operator=(const ShmFrames&) = delete;

    void keep(std::uint32_t index, frames::DecodedFrame& frame) override;
    bool holds(std::uint32_t index) const override { return kept_[index]; }
    void show(std::uint32_t index) override;
    void repaint(std::uint32_t index, bool resized) override;

    // Puts the window on screen for the first time, with the frame shown last if there is one;
    // returns once the compositor has put it there.
    void show_window();

private:
    // Places the picture for a window of `width` x `height` and cuts each kept frame's buffer to
    // what such a window shows of it.
    void fit_frames(int width, int height);
    // Paints the background and the border on a buffer of the window's size.
    void paint_window();
    // Commits the window's surface, which shows it for the first time, and returns once the
    // compositor has put it on screen: once it reported a frame of the window after the last
    // configuration, as it may configure the window again as it maps it, and show it only once
    // that is acknowledged.
    void show_first_time();

    Connection& connection_;
    wl_surface* window_surface_;
    const WindowState& window_;
    SharedMemory frame_memory_;
    std::array<bool, player::kFrameCount> kept_{};
    std::array<Owned<wl_buffer>, player::kFrameCount> frame_buffers_;
    Rect frame_rect_{};  // where a frame shows in the window, as wide and tall as it shows
    // The frame in the picture area; kFrameCount before the first.
    std::uint32_t on_screen_ = player::kFrameCount;
    Owned<wl_surface> picture_surface_;
    Owned<wl_subsurface> picture_;
    std::unique_ptr<SharedMemory> window_memory_;
    Owned<wl_buffer> window_buffer_;
    int window_width_ = 0;
    int window_height_ = 0;
    bool shown_ = false;
};

}  // namespace display::wayland
