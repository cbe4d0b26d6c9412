#include "display/sdl/surface_painting.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "common/failure.h"

namespace display::sdl {

void paint_picture_area(SDL_Surface& surface) {
    for (const AreaFill& fill : picture_area_fills(surface.w, surface.h, false)) {
        // SDL clips the rectangle to the surface.
        const SDL_Rect rect = to_sdl(fill.rect);
        if (SDL_FillRect(&surface, &rect, SDL_MapRGB(surface.format, fill.r, fill.g, fill.b)) !=
            0) {
            throw common::Failure(std::string("cannot draw the picture area: ") + SDL_GetError());
        }
    }
}

void paint_frame(SDL_Surface& surface, const SDL_Surface& frame) {
    if (frame.format->format != surface.format->format) {
        throw common::Failure(std::string("a frame is in pixel format ") +
                              SDL_GetPixelFormatName(frame.format->format) + ", the window in " +
                              SDL_GetPixelFormatName(surface.format->format));
    }
    const Rect to_rect = frame_rect(surface.w, surface.h);
    // Frames are kept in the window's own pixel format, so this is a plain copy of the visible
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

}  // namespace display::sdl
