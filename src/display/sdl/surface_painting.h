#pragma once

#include <SDL.h>

#include "display/picture_painting.h"

namespace display::sdl {

// Paints the fixed 512 x 384 layout at the top-left of `surface`, whatever its size: the
// client background everywhere, then the picture area's sunken border over it. Parts of the
// layout beyond the surface are left out. Throws common::Failure when SDL cannot draw.
void paint_picture_area(SDL_Surface& surface);

// Copies the visible part of `frame` (512 x 384, in the pixel format of `surface`) into the
// picture's inner area, clipped to the surface. Throws common::Failure for another format.
void paint_frame(SDL_Surface& surface, const SDL_Surface& frame);

// The same rectangle in SDL's terms.
inline SDL_Rect to_sdl(const Rect& rect) {
    return {rect.x, rect.y, rect.w, rect.h};
}

}  // namespace display::sdl
