/*
 * Keeps the window's surface and the frames in its pixel format. retake fetches the surface and
 * repaints the picture area. hold wraps or converts each decoded frame once, so paint and show
 * only copy a held frame into the inner area. show also updates just that rectangle on screen,
 * while put_on_screen updates the whole surface.
 */
#include "display/sdl/window_surface.h"

#include <string>

#include "common/failure.h"
#include "display/picture_geometry.h"
#include "display/picture_painting.h"
#include "display/sdl/surface_painting.h"

namespace display::sdl {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw common::Failure(what + ": " + SDL_GetError());
}

}  // namespace

WindowSurface::WindowSurface(SDL_Window* window) : window_(window) {
    retake();
}

void WindowSurface::retake() {
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) {
        fail("cannot draw into the window");
    }
    paint_picture_area(*surface_);
}

void WindowSurface::hold(std::uint32_t index, frames::DecodedFrame& frame) {
    // Each index is held at most once, and an index at or past kFrameCount fails with the same
    // message.
    if (index >= frames_.size() || frames_[index]) {
        throw common::Failure("cannot hold frame " + std::to_string(index) + " twice");
    }
    SurfacePtr wrapped{SDL_CreateRGBSurfaceWithFormatFrom(frame.pixels.data(), kFrameWidth,
                                                          kFrameHeight, 32, kFrameWidth * 4,
                                                          SDL_PIXELFORMAT_RGB888)};
    if (!wrapped) {
        fail("cannot hold frame " + std::to_string(index));
    }
    // With an RGB888 window the wrapper itself is kept, so the decoded pixels must live on in
    // decoded_ for as long as it does. Otherwise the converted surface owns its pixels, and the
    // wrapper is freed when this call returns.
    if (surface_->format->format == SDL_PIXELFORMAT_RGB888) {
        // The moved pixels stay where the surface wraps them.
        decoded_[index] = std::move(frame);
        frames_[index] = std::move(wrapped);
        return;
    }
    // Converted once here, so that showing a frame stays a plain copy.
    frames_[index].reset(SDL_ConvertSurfaceFormat(wrapped.get(), surface_->format->format, 0));
    if (!frames_[index]) {
        fail("cannot convert frame " + std::to_string(index) + " for the window");
    }
}

const SDL_Surface& WindowSurface::frame(std::uint32_t index) const {
    if (!holds(index)) {
        throw common::Failure("picture " + std::to_string(index) + " does not exist");
    }
    return *frames_[index];
}

void WindowSurface::paint(std::uint32_t index) {
    paint_frame(*surface_, frame(index));
}

void WindowSurface::show(std::uint32_t index) {
    paint(index);
    const SDL_Rect visible = to_sdl(frame_rect(surface_->w, surface_->h));
    // A window too small to show any of the inner area gives an empty rectangle, which is not sent
    // to SDL.
    if (visible.w > 0 && visible.h > 0 && SDL_UpdateWindowSurfaceRects(window_, &visible, 1) != 0) {
        fail("cannot show frame " + std::to_string(index));
    }
}

void WindowSurface::put_on_screen() {
    if (SDL_UpdateWindowSurface(window_) != 0) {
        fail("cannot draw into the window");
    }
}

}  // namespace display::sdl
