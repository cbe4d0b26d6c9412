#pragma once

#include <array>
#include <cstdint>

#include "display/picture_geometry.h"

namespace display {

// The colours and rectangles of the fixed 512 x 384 layout, for every way of painting it.

struct LayoutColour {
    std::uint8_t r, g, b;
};

inline constexpr LayoutColour kBackground{212, 208, 200};

struct LayoutFill {
    int x, y, width, height;
    LayoutColour colour;
};

// The picture area's sunken border, painted over the background: shadow outside and dark shadow
// inside on the top and left edges, highlight outside and light inside on the right edge. The
// bottom edge lies below the client area and is never seen.
inline constexpr std::array<LayoutFill, 6> kBorderFills{{
    {0, 0, kPictureOuterWidth, 1, {128, 128, 128}},
    {0, 0, 1, kClientHeight, {128, 128, 128}},
    {1, 1, kPictureOuterWidth - 2, 1, {64, 64, 64}},
    {1, 1, 1, kClientHeight - 1, {64, 64, 64}},
    {kPictureOuterWidth - 1, 0, 1, kClientHeight, {255, 255, 255}},
    {kPictureOuterWidth - 2, 1, 1, kClientHeight - 1, {212, 208, 200}},
}};

}  // namespace display
