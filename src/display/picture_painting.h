#pragma once

#include <cstdint>
#include <vector>

namespace display {

// A rectangle of client pixels.
struct Rect {
    int x, y, w, h;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// One rectangle of the picture area's layout and its colour.
struct AreaFill {
    Rect rect;
    std::uint8_t r, g, b;
};

// The fills that paint the fixed 512 x 384 layout on a `width` x `height` client, in order:
// the background first, then the sunken border over it. The background covers the whole client,
// or with `around_frame` only what a frame leaves uncovered, so that painting never flashes the
// background over a frame on screen. Fills may reach beyond the client: clip them to it.
std::vector<AreaFill> picture_area_fills(int width, int height, bool around_frame);

// The rectangle of a `width` x `height` client that the visible part of a frame covers; empty
// (zero width or height) when the client is too small to show any of it.
Rect frame_rect(int width, int height);

// The rectangles of a `width` x `height` client that the visible part of a frame leaves
// uncovered: the border, and the background beyond the fixed layout. None is empty.
std::vector<Rect> parts_around_frame(int width, int height);

// `a` clipped to `b`; empty (zero width or height) when they do not meet.
Rect intersection(const Rect& a, const Rect& b);

}  // namespace display
