// The picture area painted on in-memory surfaces of the window's size and of the sizes other
// clients may force on it; no display involved.
#include "display/picture_painting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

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

std::uint32_t pixel(const SDL_Surface& surface, int x, int y) {
    const auto* row = static_cast<const unsigned char*>(surface.pixels) + y * surface.pitch;
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
}

// A frame whose every pixel tells where it came from.
SurfacePtr numbered_frame() {
    SurfacePtr frame = make_surface(512, 384);
    for (int y = 0; y < 384; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(frame->pixels) +
                                                     y * frame->pitch);
        for (int x = 0; x < 512; ++x) {
            row[x] =
                0x01000000u | static_cast<std::uint32_t>(x << 12) | static_cast<std::uint32_t>(y);
        }
    }
    return frame;
}

std::uint32_t frame_pixel(int x, int y) {
    return (static_cast<std::uint32_t>(x << 12) | static_cast<std::uint32_t>(y)) & 0xFFFFFFu;
}

constexpr std::uint32_t kBackground = 0xD4D0C8;

TEST(PicturePainting, TheSunkenBorderFramesTheInnerAreaOnTheWindowsOwnSize) {
    SurfacePtr surface = make_surface(512, 384);
    display::paint_picture_area(*surface);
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
    for (const auto& e : expected) {
        EXPECT_EQ(pixel(*surface, e.x, e.y), e.colour) << e.x << ", " << e.y;
    }
}

TEST(PicturePainting, AFrameFillsTheInnerAreaAndLeavesTheBorder) {
    SurfacePtr surface = make_surface(512, 384);
    display::paint_picture_area(*surface);
    display::paint_frame(*surface, *numbered_frame());
    EXPECT_EQ(pixel(*surface, 2, 2), frame_pixel(0, 0));
    EXPECT_EQ(pixel(*surface, 509, 383), frame_pixel(507, 381));
    EXPECT_EQ(pixel(*surface, 300, 200), frame_pixel(298, 198));
    EXPECT_EQ(pixel(*surface, 1, 200), 0x404040u);
    EXPECT_EQ(pixel(*surface, 510, 200), 0xD4D0C8u);
    EXPECT_EQ(pixel(*surface, 200, 1), 0x404040u);
}

// Another client may resize the window: the layout keeps its size at the top-left.
TEST(PicturePainting, OtherWindowSizesKeepTheLayoutAtTheTopLeft) {
    SurfacePtr large = make_surface(800, 600);
    display::paint_picture_area(*large);
    display::paint_frame(*large, *numbered_frame());
    EXPECT_EQ(pixel(*large, 509, 383), frame_pixel(507, 381));
    EXPECT_EQ(pixel(*large, 511, 100), 0xFFFFFFu);
    for (auto [x, y] : {std::pair{512, 0}, std::pair{799, 599}, std::pair{100, 384},
                        std::pair{300, 599}, std::pair{600, 200}}) {
        EXPECT_EQ(pixel(*large, x, y), kBackground) << x << ", " << y;
    }

    SurfacePtr small = make_surface(100, 50);
    display::paint_picture_area(*small);
    display::paint_frame(*small, *numbered_frame());
    EXPECT_EQ(pixel(*small, 0, 0), 0x808080u);
    EXPECT_EQ(pixel(*small, 99, 49), frame_pixel(97, 47));

    for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 300}, std::pair{300, 2}}) {
        SurfacePtr tiny = make_surface(w, h);
        display::paint_picture_area(*tiny);
        EXPECT_NO_THROW(display::paint_frame(*tiny, *numbered_frame())) << w << " x " << h;
    }
}

TEST(PicturePainting, AFrameInAnotherPixelFormatIsRefused) {
    SurfacePtr surface = make_surface(512, 384, SDL_PIXELFORMAT_RGB565);
    EXPECT_THROW(display::paint_frame(*surface, *numbered_frame()), common::Failure);
}

// A repaint puts on screen only what lies around the frame, so that the picture never shows the
// background; together with the frame's rectangle those parts cover the client exactly once.
TEST(PicturePainting, ThePartsAroundTheFrameAndTheFrameTileTheClient) {
    for (const auto& size :
         {std::pair{512, 384}, std::pair{800, 600}, std::pair{100, 50}, std::pair{2, 2},
          std::pair{1, 500}, std::pair{700, 1}, std::pair{509, 384}}) {
        // Plain variables: clang before 16 cannot capture structured bindings in a lambda.
        const int w = size.first;
        const int h = size.second;
        std::vector<int> cover(static_cast<std::size_t>(w * h), 0);
        auto add = [&](const SDL_Rect& r) {
            ASSERT_GE(r.x, 0);
            ASSERT_GE(r.y, 0);
            ASSERT_LE(r.x + r.w, w);
            ASSERT_LE(r.y + r.h, h);
            for (int y = r.y; y < r.y + r.h; ++y) {
                for (int x = r.x; x < r.x + r.w; ++x) {
                    ++cover[static_cast<std::size_t>(y * w + x)];
                }
            }
        };
        const std::vector<SDL_Rect> around = display::parts_around_frame(w, h);
        for (const SDL_Rect& r : around) {
            EXPECT_TRUE(r.w > 0 && r.h > 0) << w << " x " << h;
            add(r);
        }
        const SDL_Rect frame = display::frame_rect(w, h);
        if (frame.w > 0 && frame.h > 0) {
            add(frame);
        }
        EXPECT_EQ(std::count(cover.begin(), cover.end(), 1), w * h) << w << " x " << h;
    }
    const SDL_Rect own = display::frame_rect(512, 384);
    EXPECT_TRUE(own.x == 2 && own.y == 2 && own.w == 508 && own.h == 382);
}

}  // namespace
