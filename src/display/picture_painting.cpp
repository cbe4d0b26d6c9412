#include "display/picture_painting.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "common/failure.h"
#include "display/picture_geometry.h"
#include "display/picture_layout.h"

namespace display {

namespace {

AreaFill area_fill(SDL_Rect rect, LayoutColour colour) {
    return {rect, colour.r, colour.g, colour.b};
}

}  // namespace

std::vector<AreaFill> picture_area_fills(int width, int height, bool around_frame) {
    std::vector<AreaFill> fills;
    if (around_frame) {
        for (const SDL_Rect& part : parts_around_frame(width, height)) {
            fills.push_back(area_fill(part, kBackground));
        }
    } else {
        fills.push_back(area_fill({0, 0, width, height}, kBackground));
    }
    for (const LayoutFill& edge : kBorderFills) {
        fills.push_back(area_fill({edge.x, edge.y, edge.width, edge.height}, edge.colour));
    }
    return fills;
}

void paint_picture_area(SDL_Surface& surface) {
    for (const AreaFill& fill : picture_area_fills(surface.w, surface.h, false)) {
        // SDL clips the rectangle to the surface.
        if (SDL_FillRect(&surface, &fill.rect,
                         SDL_MapRGB(surface.format, fill.r, fill.g, fill.b)) != 0) {
            throw common::Failure(std::string("cannot draw the picture area: ") + SDL_GetError());
        }
    }
}

SDL_Rect frame_rect(int width, int height) {
    return {kInnerLeft, kInnerTop, std::clamp(width - kInnerLeft, 0, kVisibleFrameWidth),
            std::clamp(height - kInnerTop, 0, kVisibleFrameHeight)};
}

void paint_frame(SDL_Surface& surface, const SDL_Surface& frame) {
    if (frame.format->format != surface.format->format) {
        throw common::Failure(std::string("a frame is in pixel format ") +
                              SDL_GetPixelFormatName(frame.format->format) + ", the window in " +
                              SDL_GetPixelFormatName(surface.format->format));
    }
    const SDL_Rect to_rect = frame_rect(surface.w, surface.h);
    // Holders are in the window's own pixel format, so this is a plain copy of the visible
    // rows, cheaper with the C library's copy than with SDL's general blit.
    const std::ptrdiff_t bytes_per_pixel = surface.format->BytesPerPixel;
    const std::ptrdiff_t to_pitch = surface.pitch;
    const std::ptrdiff_t from_pitch = frame.pitch;
    const auto row_bytes = static_cast<std::size_t>(to_rect.w * bytes_per_pixel);
    const auto* from = static_cast<const unsigned char*>(frame.pixels);
    auto* to = static_cast<unsigned char*>(surface.pixels) + to_rect.y * to_pitch +
               to_rect.x * bytes_per_pixel;
    for (std::ptrdiff_t row = 0; row < to_rect.h; ++row) {
        std::memcpy(to + row * to_pitch, from + row * from_pitch, row_bytes);
    }
}

std::vector<SDL_Rect> parts_around_frame(int width, int height) {
    const SDL_Rect covered = frame_rect(width, height);
    const int right = covered.x + covered.w;
    const int bottom = covered.y + covered.h;
    const SDL_Rect parts[] = {
        {0, 0, width, std::min(covered.y, height)},             // above
        {0, covered.y, std::min(covered.x, width), covered.h},  // left
        {right, covered.y, width - right, covered.h},           // right
        {0, bottom, width, height - bottom},                    // below
    };
    std::vector<SDL_Rect> uncovered;
    for (const SDL_Rect& part : parts) {
        if (part.w > 0 && part.h > 0) {
            uncovered.push_back(part);
        }
    }
    return uncovered;
}

}  // namespace display
