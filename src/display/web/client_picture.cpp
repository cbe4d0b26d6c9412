/*
 * Composes a canvas picture in three layers painted in order, each overwriting the last. The
 * background covers the whole client area, the border fills go over it, and then the visible part
 * of the frame is copied pixel for pixel at the inner area's offset.
 */
#include "display/web/client_picture.h"

#include <cstddef>

#include "display/picture_geometry.h"
#include "display/picture_layout.h"

namespace display::web {

namespace {

constexpr std::size_t kBytesPerPixel = 4;

void put(std::vector<std::uint8_t>& rgba, int x, int y, std::uint8_t r, std::uint8_t g,
         std::uint8_t b) {
    // Rows are kClientWidth pixels of 4 bytes each, so pixel (2, 1) starts at byte (1 *
    // kClientWidth + 2) * 4.
    const std::size_t at =
        (static_cast<std::size_t>(y) * kClientWidth + static_cast<std::size_t>(x)) * kBytesPerPixel;
    rgba[at] = r;
    rgba[at + 1] = g;
    rgba[at + 2] = b;
    rgba[at + 3] = 255;
}

void fill(std::vector<std::uint8_t>& rgba, const LayoutFill& area) {
    // Fills are cut off at the client area's right and bottom edges.
    for (int y = area.y; y < area.y + area.height && y < kClientHeight; ++y) {
        for (int x = area.x; x < area.x + area.width && x < kClientWidth; ++x) {
            put(rgba, x, y, area.colour.r, area.colour.g, area.colour.b);
        }
    }
}

}  // namespace

std::vector<std::uint8_t> client_picture(const frames::DecodedFrame& frame) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kClientWidth) * kClientHeight *
                                   kBytesPerPixel);
    fill(rgba, {0, 0, kClientWidth, kClientHeight, kBackground});
    for (const LayoutFill& edge : kBorderFills) {
        fill(rgba, edge);
    }
    for (int y = 0; y < kVisibleFrameHeight; ++y) {
        for (int x = 0; x < kVisibleFrameWidth; ++x) {
            // Frame rows are kFrameWidth pixels apart even though only kVisibleFrameWidth of each
            // row are copied. Red, green and blue come from bits 16-23, 8-15 and 0-7, and the top
            // byte is dropped.
            const std::uint32_t pixel = frame.pixels[static_cast<std::size_t>(y) * kFrameWidth +
                                                     static_cast<std::size_t>(x)];
            put(rgba, kInnerLeft + x, kInnerTop + y, static_cast<std::uint8_t>(pixel >> 16),
                static_cast<std::uint8_t>(pixel >> 8), static_cast<std::uint8_t>(pixel));
        }
    }
    return rgba;
}

}  // namespace display::web
