#pragma once

#include <SDL.h>

#include <vector>

namespace display {

// One rectangle of the picture area's layout and its colour.
struct AreaFill {
    SDL_Rect rect;
    Uint8 r, g, b;
};

// The fills that paint the fixed 512 x 384 layout on a `width` x `height` client, in order:
// the background first, then the sunken border over it. The background covers the whole client,
// or with `around_frame` only what a frame leaves uncovered, so that painting never flashes the
// background over a frame on screen.
std::vector<AreaFill> picture_area_fills(int width, int height, bool around_frame);

// Paints the fixed 512 x 384 layout at the top-left of `surface`, whatever its size: the
// client background everywhere, then the picture area's sunken border over it. Parts of the
// layout beyond the surface are left out. Throws common::Failure when SDL cannot draw.
void paint_picture_area(SDL_Surface& surface);

// Copies the visible part of `frame` (512 x 384, in the pixel format of `surface`) into the
// picture's inner area, clipped to the surface. Throws common::Failure for another format.
void paint_frame(SDL_Surface& surface, const SDL_Surface& frame);

// The rectangle of a `width` x `height` client that the visible part of a frame covers; empty
// (zero width or height) when the client is too small to show any of it.
SDL_Rect frame_rect(int width, int height);

// The rectangles of a `width` x `height` client that the visible part of a frame leaves
// uncovered: the border, and the background beyond the fixed layout. None is empty.
std::vector<SDL_Rect> parts_around_frame(int width, int height);

}  // namespace display
