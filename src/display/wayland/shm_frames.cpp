#include "display/wayland/shm_frames.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

#include "display/picture_geometry.h"

namespace display::wayland {

namespace {

constexpr int kFrameStride = kFrameWidth * static_cast<int>(sizeof(std::uint32_t));
constexpr std::size_t kFrameBytes = static_cast<std::size_t>(kFrameStride) * kFrameHeight;

// How long the first showing of the window may take before the frames start all the same: a
// window the compositor keeps out of sight is never shown.
constexpr std::chrono::milliseconds kFirstShowingLimit{1000};
// The configurations a compositor sends as it maps a window: one for its size, one for its
// first activation.
constexpr int kMostFirstCommits = 3;

std::size_t frame_offset(std::uint32_t index) {
    return kFrameBytes * index;
}

void damage_whole(wl_surface* surface) {
    wl_surface_damage(surface, 0, 0, std::numeric_limits<std::int32_t>::max(),
                      std::numeric_limits<std::int32_t>::max());
}

}  // namespace

ShmFrames::ShmFrames(Connection& connection, wl_surface* window_surface, const WindowState& window)
    : connection_(connection),
      window_surface_(window_surface),
      window_(window),
      frame_memory_(connection.shm(), kFrameBytes * player::kFrameCount),
      picture_surface_(wl_compositor_create_surface(connection.compositor())),
      picture_(wl_subcompositor_get_subsurface(connection.subcompositor(), picture_surface_.get(),
                                               window_surface)) {
    // Each frame shows as soon as it is committed, not with the window's next commit.
    wl_subsurface_set_desync(picture_.get());
    // Pointer events over the picture go to the window.
    wl_region* no_input = wl_compositor_create_region(connection.compositor());
    wl_surface_set_input_region(picture_surface_.get(), no_input);
    wl_region_destroy(no_input);
    // The window is configured by now: frames kept before it shows are cut to fit it already.
    fit_frames(std::max(window_.size.width, 1), std::max(window_.size.height, 1));
    wl_surface_commit(picture_surface_.get());
}

ShmFrames::~ShmFrames() {
    picture_.reset();
    picture_surface_.reset();
    connection_.flush();
}

void ShmFrames::keep(std::uint32_t index, frames::DecodedFrame& frame) {
    std::memcpy(frame_memory_.pixels(frame_offset(index)), frame.pixels.data(),
                std::min(kFrameBytes, frame.pixels.size() * sizeof(std::uint32_t)));
    // The compositor reads the shared copy: the decoded one is done with.
    frame.pixels = {};
    kept_[index] = true;
    if (frame_rect_.w > 0 && frame_rect_.h > 0) {
        frame_buffers_[index] =
            frame_memory_.buffer(frame_offset(index), frame_rect_.w, frame_rect_.h, kFrameStride);
    }
}

void ShmFrames::fit_frames(int width, int height) {
    const Rect rect = frame_rect(width, height);
    if (rect.w != frame_rect_.w || rect.h != frame_rect_.h) {
        for (std::uint32_t index = 0; index < player::kFrameCount; ++index) {
            frame_buffers_[index].reset();
            if (kept_[index] && rect.w > 0 && rect.h > 0) {
                frame_buffers_[index] =
                    frame_memory_.buffer(frame_offset(index), rect.w, rect.h, kFrameStride);
            }
        }
    }
    frame_rect_ = rect;
    // Takes effect with the window's next commit.
    wl_subsurface_set_position(picture_.get(), frame_rect_.x, frame_rect_.y);
}

void ShmFrames::show(std::uint32_t index) {
    on_screen_ = index;
    wl_surface_attach(picture_surface_.get(), frame_buffers_[index].get(), 0, 0);
    damage_whole(picture_surface_.get());
    wl_surface_commit(picture_surface_.get());
    connection_.flush();
}

void ShmFrames::paint_window() {
    const auto row_length = static_cast<std::size_t>(window_width_);
    const auto bytes = row_length * static_cast<std::size_t>(window_height_) * 4;
    auto memory = std::make_unique<SharedMemory>(connection_.shm(), bytes);
    std::uint32_t* pixels = memory->pixels(0);
    const Rect window{0, 0, window_width_, window_height_};
    for (const AreaFill& fill : picture_area_fills(window_width_, window_height_, false)) {
        // The layout reaches beyond a window the compositor made smaller.
        const Rect part = intersection(fill.rect, window);
        if (part.w <= 0 || part.h <= 0) {
            continue;
        }
        const std::uint32_t colour =
            (std::uint32_t{fill.r} << 16) | (std::uint32_t{fill.g} << 8) | fill.b;
        for (int y = part.y; y < part.y + part.h; ++y) {
            std::uint32_t* row = pixels + static_cast<std::size_t>(y) * row_length;
            std::fill(row + part.x, row + part.x + part.w, colour);
        }
    }
    window_buffer_ = memory->buffer(0, window_width_, window_height_, window_width_ * 4);
    window_memory_ = std::move(memory);
}

void ShmFrames::repaint(std::uint32_t index, bool resized) {
    const int width = std::max(window_.size.width, 1);
    const int height = std::max(window_.size.height, 1);
    if (!window_buffer_ || resized || width != window_width_ || height != window_height_) {
        window_width_ = width;
        window_height_ = height;
        paint_window();
        fit_frames(width, height);
    }
    // The picture goes first: a window shown for the first time appears with it.
    if (index < player::kFrameCount && kept_[index]) {
        show(index);
    }
    wl_surface_attach(window_surface_, window_buffer_.get(), 0, 0);
    damage_whole(window_surface_);
    if (!shown_) {
        show_first_time();
    } else {
        wl_surface_commit(window_surface_);
    }
    connection_.flush();
}

void ShmFrames::show_window() {
    repaint(on_screen_, false);
}

void ShmFrames::show_first_time() {
    static const wl_callback_listener listener = {
        .done = [](void* shown, wl_callback*, std::uint32_t) {
            *static_cast<bool*>(shown) = true;
        }};
    for (int commit = 0; commit < kMostFirstCommits; ++commit) {
        const unsigned configurations = window_.configurations;
        bool shown = false;
        const Owned<wl_callback> on_screen(wl_surface_frame(window_surface_));
        wl_callback_add_listener(on_screen.get(), &listener, &shown);
        wl_surface_commit(window_surface_);
        connection_.handle_events_until(shown, kFirstShowingLimit);
        if (!shown || window_.configurations == configurations) {
            break;
        }
    }
    shown_ = true;
}

}  // namespace display::wayland
