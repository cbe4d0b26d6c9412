// The picture area painted in memory at the window's size and at the sizes other clients may
// force on it; no display involved.
#include "display/picture_painting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// A client's pixels, 0xRRGGBB, painted the way every window paints the layout: the fills in
// order, clipped to the client, then a frame's visible part in the frame's rectangle.
struct Client {
    int width, height;
    std::vector<std::uint32_t> pixels;

    Client(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), 0) {}

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }

    void paint_picture_area() {
        const display::Rect client{0, 0, width, height};
        for (const display::AreaFill& fill : display::picture_area_fills(width, height, false)) {
            const display::Rect part = display::intersection(fill.rect, client);
            const std::uint32_t colour =
                std::uint32_t{fill.r} << 16 | std::uint32_t{fill.g} << 8 | fill.b;
            for (int y = part.y; y < part.y + part.h; ++y) {
                for (int x = part.x; x < part.x + part.w; ++x) {
                    pixels[static_cast<std::size_t>(y * width + x)] = colour;
                }
            }
        }
    }

    // A frame whose every pixel tells where it came from.
    void paint_numbered_frame() {
        const display::Rect to = display::frame_rect(width, height);
        for (int y = 0; y < to.h; ++y) {
            for (int x = 0; x < to.w; ++x) {
                pixels[static_cast<std::size_t>((to.y + y) * width + to.x + x)] = frame_pixel(x, y);
            }
        }
    }

    static std::uint32_t frame_pixel(int x, int y) {
        return (static_cast<std::uint32_t>(x << 12) | static_cast<std::uint32_t>(y)) & 0xFFFFFFu;
    }
};

std::uint32_t frame_pixel(int x, int y) {
    return Client::frame_pixel(x, y);
}

constexpr std::uint32_t kBackground = 0xD4D0C8;

TEST(PicturePainting, TheSunkenBorderFramesTheInnerAreaOnTheWindowsOwnSize) {
    Client surface(512, 384);
    surface.paint_picture_area();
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
        EXPECT_EQ(surface.at(e.x, e.y), e.colour) << e.x << ", " << e.y;
    }
}

TEST(PicturePainting, AFrameFillsTheInnerAreaAndLeavesTheBorder) {
    Client surface(512, 384);
    surface.paint_picture_area();
    surface.paint_numbered_frame();
    EXPECT_EQ(surface.at(2, 2), frame_pixel(0, 0));
    EXPECT_EQ(surface.at(509, 383), frame_pixel(507, 381));
    EXPECT_EQ(surface.at(300, 200), frame_pixel(298, 198));
    EXPECT_EQ(surface.at(1, 200), 0x404040u);
    EXPECT_EQ(surface.at(510, 200), 0xD4D0C8u);
    EXPECT_EQ(surface.at(200, 1), 0x404040u);
}

// Another client may resize the window: the layout keeps its size at the top-left.
TEST(PicturePainting, OtherWindowSizesKeepTheLayoutAtTheTopLeft) {
    Client large(800, 600);
    large.paint_picture_area();
    large.paint_numbered_frame();
    EXPECT_EQ(large.at(509, 383), frame_pixel(507, 381));
    EXPECT_EQ(large.at(511, 100), 0xFFFFFFu);
    for (auto [x, y] : {std::pair{512, 0}, std::pair{799, 599}, std::pair{100, 384},
                        std::pair{300, 599}, std::pair{600, 200}}) {
        EXPECT_EQ(large.at(x, y), kBackground) << x << ", " << y;
    }

    Client small(100, 50);
    small.paint_picture_area();
    small.paint_numbered_frame();
    EXPECT_EQ(small.at(0, 0), 0x808080u);
    EXPECT_EQ(small.at(99, 49), frame_pixel(97, 47));

    // Fills reach beyond a tiny client; clipped, none paints outside it.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 300}, std::pair{300, 2}}) {
        Client tiny(w, h);
        tiny.paint_picture_area();
        tiny.paint_numbered_frame();
        EXPECT_EQ(tiny.at(0, 0), 0x808080u) << w << " x " << h;
    }
}

TEST(PicturePainting, IntersectionsClipAndNeverGoNegative) {
    const display::Rect client{0, 0, 512, 384};
    EXPECT_EQ(display::intersection({-10, -10, 20, 20}, client), (display::Rect{0, 0, 10, 10}));
    EXPECT_EQ(display::intersection({500, 380, 50, 50}, client), (display::Rect{500, 380, 12, 4}));
    const display::Rect apart = display::intersection({600, 0, 10, 10}, client);
    EXPECT_TRUE(apart.w == 0 || apart.h == 0);
    EXPECT_GE(apart.w, 0);
    EXPECT_GE(apart.h, 0);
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
        auto add = [&](const display::Rect& r) {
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
        const std::vector<display::Rect> around = display::parts_around_frame(w, h);
        for (const display::Rect& r : around) {
            EXPECT_TRUE(r.w > 0 && r.h > 0) << w << " x " << h;
            add(r);
        }
        const display::Rect frame = display::frame_rect(w, h);
        if (frame.w > 0 && frame.h > 0) {
            add(frame);
        }
        EXPECT_EQ(std::count(cover.begin(), cover.end(), 1), w * h) << w << " x " << h;
    }
    const display::Rect own = display::frame_rect(512, 384);
    EXPECT_TRUE(own.x == 2 && own.y == 2 && own.w == 508 && own.h == 382);
}

}  // namespace
