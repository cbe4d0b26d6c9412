// The picture area and a frame painted on SDL surfaces in memory, at the window's size and at
// the sizes other clients may force on it, in the window surface's usual pixel formats.
#include "display/sdl/surface_painting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

#include "common/failure.h"

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

SurfacePtr make_surface(int width, int height, Uint32 format = SDL_PIXELFORMAT_RGB888) {
    SurfacePtr surface{SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format)};
    if (!surface) {
        throw std::runtime_error(SDL_GetError());
    }
    return surface;
}

// The colour at (x, y) as 0xRRGGBB, whatever the surface's format.
std::uint32_t colour(const SDL_Surface& surface, int x, int y) {
    const auto* at = static_cast<const unsigned char*>(surface.pixels) + y * surface.pitch +
                     x * surface.format->BytesPerPixel;
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, at, surface.format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(pixel, surface.format, &r, &g, &b);
    return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

// A frame whose every pixel tells where it came from.
SurfacePtr numbered_frame() {
    SurfacePtr frame = make_surface(512, 384);
    for (int y = 0; y < 384; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(frame->pixels) +
                                                     y * frame->pitch);
        for (int x = 0; x < 512; ++x) {
            row[x] = static_cast<std::uint32_t>(x << 12) | static_cast<std::uint32_t>(y);
        }
    }
    return frame;
}

std::uint32_t frame_pixel(int x, int y) {
    return (static_cast<std::uint32_t>(x << 12) | static_cast<std::uint32_t>(y)) & 0xFFFFFFu;
}

constexpr std::uint32_t kBackground = 0xD4D0C8;

TEST(SdlSurfacePainting, TheSunkenBorderFramesTheInnerAreaInEachFormat) {
    const struct {
        int x, y;
        std::uint32_t colour;
    } expected[] = {
        {0, 0, 0x808080},    {100, 0, 0x808080},      {0, 383, 0x808080},  // shadow, top and left
        {1, 1, 0x404040},    {100, 1, 0x404040},      {1, 383, 0x404040},  // dark shadow inside
        {511, 0, 0xFFFFFF},  {511, 383, 0xFFFFFF},                         // highlight on the right
        {510, 1, 0xD4D0C8},  {510, 383, 0xD4D0C8},                         // light inside it
        {2, 2, kBackground}, {509, 383, kBackground},  // inner area before a frame
    };
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888,
                                SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_RGB565}) {
        SurfacePtr surface = make_surface(512, 384, format);
        display::sdl::paint_picture_area(*surface);
        // 16-bit pixels keep 5 or 6 bits of each component.
        const std::uint32_t kept = format == SDL_PIXELFORMAT_RGB565 ? 0xF8FCF8 : 0xFFFFFF;
        for (const auto& e : expected) {
            EXPECT_EQ(colour(*surface, e.x, e.y) & kept, e.colour & kept)
                << SDL_GetPixelFormatName(format) << " at " << e.x << ", " << e.y;
        }
    }
}

TEST(SdlSurfacePainting, AFrameFillsTheInnerAreaAndLeavesTheBorder) {
    SurfacePtr surface = make_surface(512, 384);
    display::sdl::paint_picture_area(*surface);
    display::sdl::paint_frame(*surface, *numbered_frame());
    EXPECT_EQ(colour(*surface, 2, 2), frame_pixel(0, 0));
    EXPECT_EQ(colour(*surface, 509, 383), frame_pixel(507, 381));
    EXPECT_EQ(colour(*surface, 300, 200), frame_pixel(298, 198));
    EXPECT_EQ(colour(*surface, 1, 200), 0x404040u);
    EXPECT_EQ(colour(*surface, 510, 200), 0xD4D0C8u);
    EXPECT_EQ(colour(*surface, 200, 1), 0x404040u);
}

// Another client may resize the window: the layout keeps its size at the top-left, and what
// lies beyond the surface is left out.
TEST(SdlSurfacePainting, OtherWindowSizesKeepTheLayoutAtTheTopLeft) {
    SurfacePtr large = make_surface(800, 600);
    display::sdl::paint_picture_area(*large);
    display::sdl::paint_frame(*large, *numbered_frame());
    EXPECT_EQ(colour(*large, 509, 383), frame_pixel(507, 381));
    EXPECT_EQ(colour(*large, 511, 100), 0xFFFFFFu);
    for (auto [x, y] : {std::pair{512, 0}, std::pair{799, 599}, std::pair{100, 384},
                        std::pair{300, 599}, std::pair{600, 200}}) {
        EXPECT_EQ(colour(*large, x, y), kBackground) << x << ", " << y;
    }

    SurfacePtr small = make_surface(100, 50);
    display::sdl::paint_picture_area(*small);
    display::sdl::paint_frame(*small, *numbered_frame());
    EXPECT_EQ(colour(*small, 0, 0), 0x808080u);
    EXPECT_EQ(colour(*small, 99, 49), frame_pixel(97, 47));

    for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 300}, std::pair{300, 2}}) {
        SurfacePtr tiny = make_surface(w, h);
        EXPECT_NO_THROW(display::sdl::paint_picture_area(*tiny)) << w << " x " << h;
        EXPECT_NO_THROW(display::sdl::paint_frame(*tiny, *numbered_frame())) << w << " x " << h;
    }
}

TEST(SdlSurfacePainting, AFrameInAnotherPixelFormatIsRefused) {
    SurfacePtr surface = make_surface(512, 384, SDL_PIXELFORMAT_RGB565);
    EXPECT_THROW(display::sdl::paint_frame(*surface, *numbered_frame()), common::Failure);
}

}  // namespace
