#include "display/window_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>

#include "frames/embedded_frames.h"
#include "frames/frame_decoder.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb rgb_of(std::uint32_t xrgb) {
    return {static_cast<int>((xrgb >> 16) & 0xFF), static_cast<int>((xrgb >> 8) & 0xFF),
            static_cast<int>(xrgb & 0xFF)};
}

bool near(Rgb a, Rgb b) {
    constexpr int kJpegTolerance = 12;
    return std::abs(a.r - b.r) <= kJpegTolerance && std::abs(a.g - b.g) <= kJpegTolerance &&
           std::abs(a.b - b.b) <= kJpegTolerance;
}

TEST(WindowIcon, LoadsAsA48PixelSquare) {
    const display::IconPtr icon = display::load_window_icon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->w, 48);
    EXPECT_EQ(icon->h, 48);
}

// A blank, placeholder or unrelated picture fails here: the icon is a crop of the engine
// pictures, so it shows their background around many-coloured machinery.
TEST(WindowIcon, ShowsTheEngineOnTheFramesBackground) {
    const display::IconPtr loaded = display::load_window_icon();
    ASSERT_TRUE(loaded);
    const display::IconPtr icon{SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0)};
    ASSERT_TRUE(icon) << SDL_GetError();
    const Rgb background =
        rgb_of(frames::decode_frame(0, frames::embedded_frames()[0]).pixels.front());

    int background_pixels = 0;
    std::set<std::uint32_t> colours;
    for (int y = 0; y < icon->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const unsigned char*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < icon->w; ++x) {
            colours.insert(row[x] & 0xFFFFFF);
            background_pixels += near(rgb_of(row[x]), background) ? 1 : 0;
        }
    }
    const int all = icon->w * icon->h;
    EXPECT_GT(background_pixels, all / 5);
    EXPECT_LT(background_pixels, all * 9 / 10);
    EXPECT_GT(colours.size(), 200u);
}

}  // namespace
