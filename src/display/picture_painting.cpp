/*
 * Works out the rectangles that paint the fixed layout. frame_rect places the visible frame at the
 * inner top-left, clipped to the client. parts_around_frame cuts the client around that rectangle
 * into up to four bands. picture_area_fills paints the background, over the whole client or only
 * over those bands, and then the border.
 */
#include "display/picture_painting.h"

#include <algorithm>

#include "display/picture_geometry.h"
#include "display/picture_layout.h"

namespace display {

namespace {

AreaFill area_fill(Rect rect, LayoutColour colour) {
    return {rect, colour.r, colour.g, colour.b};
}

}  // namespace

std::vector<AreaFill> picture_area_fills(int width, int height, bool around_frame) {
    std::vector<AreaFill> fills;
    if (around_frame) {
        for (const Rect& part : parts_around_frame(width, height)) {
            fills.push_back(area_fill(part, kBackground));
        }
    } else {
        fills.push_back(area_fill({0, 0, width, height}, kBackground));
    }
    // The border comes after the background so that it paints over it.
    for (const LayoutFill& edge : kBorderFills) {
        fills.push_back(area_fill({edge.x, edge.y, edge.width, edge.height}, edge.colour));
    }
    return fills;
}

Rect frame_rect(int width, int height) {
    // A 512 x 384 client gives {2, 2, 508, 382} and a 300 x 200 client gives {2, 2, 298, 198`}`; a
    // 1 x 1 client clamps both sizes to 0.
    return {kInnerLeft, kInnerTop, std::clamp(width - kInnerLeft, 0, kVisibleFrameWidth),
            std::clamp(height - kInnerTop, 0, kVisibleFrameHeight)};
}

std::vector<Rect> parts_around_frame(int width, int height) {
    const Rect covered = frame_rect(width, height);
    const int right = covered.x + covered.w;
    const int bottom = covered.y + covered.h;
    // For 512 x 384, the bands are above {0,0,512,2}, left {0,2,2,382} and right {510,2,2,382};
    // below has height 0 and is dropped.
    const Rect parts[] = {
        {0, 0, width, std::min(covered.y, height)},             // above
        {0, covered.y, std::min(covered.x, width), covered.h},  // left
        {right, covered.y, width - right, covered.h},           // right
        {0, bottom, width, height - bottom},                    // below
    };
    std::vector<Rect> uncovered;
    for (const Rect& part : parts) {
        if (part.w > 0 && part.h > 0) {
            uncovered.push_back(part);
        }
    }
    return uncovered;
}

Rect intersection(const Rect& a, const Rect& b) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w);
    const int bottom = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that do not meet clamp to zero: {0,0,10,10} and {20,0,5,5} give left 20, right
    // 10, so width 0.
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

}  // namespace display
