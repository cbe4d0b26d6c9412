#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>

#include "frames/frame_decoder.h"
#include "player/window.h"

namespace display::sdl {

// The window's surface in the program's memory, with the picture area painted on it, and the
// frames held in its pixel format, so that showing one is a plain copy.
class WindowSurface {
public:
    // Takes the surface of `window` and paints the picture area on it. Throws common::Failure.
    explicit WindowSurface(SDL_Window* window);

    // Takes the surface again after the window was resized, and paints the picture area on it.
    void retake();

    // Holds frame `index`, converted once into the window's pixel format; takes its pixels
    // where they are in that format already.
    void hold(std::uint32_t index, frames::DecodedFrame& frame);
    bool holds(std::uint32_t index) const { return index < frames_.size() && frames_[index]; }

    // Copies frame `index` into the picture's inner area and puts that area on screen.
    void show(std::uint32_t index);
    // Copies frame `index` into the picture's inner area, for the next put_on_screen.
    void paint(std::uint32_t index);
    // Puts the whole surface on screen.
    void put_on_screen();

private:
    struct SurfaceDeleter {
        void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    };
    using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

    // The held frame `index`; throws when there is none.
    const SDL_Surface& frame(std::uint32_t index) const;

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;  // owned by window_
    // The decoded pixels, kept where the held frames wrap them instead of copying them.
    std::array<frames::DecodedFrame, player::kFrameCount> decoded_;
    std::array<SurfacePtr, player::kFrameCount> frames_;
};

}  // namespace display::sdl
