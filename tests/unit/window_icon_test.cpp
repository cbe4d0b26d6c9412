/*
 * Checks the window icon from load_window_icon: a 48 by 48 square of opaque ARGB pixels, whose
 * colours look like the engine pictures. A good share, but not most, of its pixels match the first
 * pixel of the first decoded frame within a JPEG tolerance, and the icon holds many distinct
 * colours.
 */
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

// Reads the low 24 bits as red, green and blue, ignoring alpha.
Rgb rgb_of(std::uint32_t xrgb) {
    return {static_cast<int>((xrgb >> 16) & 0xFF), static_cast<int>((xrgb >> 8) & 0xFF),
            static_cast<int>(xrgb & 0xFF)};
}

bool near(Rgb a, Rgb b) {
    // Per channel, allowing for JPEG noise in the decoded frame.
    constexpr int kJpegTolerance = 12;
    return std::abs(a.r - b.r) <= kJpegTolerance && std::abs(a.g - b.g) <= kJpegTolerance &&
           std::abs(a.b - b.b) <= kJpegTolerance;
}

TEST(WindowIcon, LoadsAsA48PixelSquare) {
    const display::WindowIcon icon = display::load_window_icon();
    EXPECT_EQ(icon.width, 48);
    EXPECT_EQ(icon.height, 48);
    ASSERT_EQ(icon.argb.size(), 48u * 48u);
    for (const std::uint32_t pixel : icon.argb) {
        ASSERT_EQ(pixel >> 24, 0xFFu) << "every pixel is opaque";
    }
}

// A blank, placeholder or unrelated picture fails here: the icon is a crop of the engine
// pictures, so it shows their background around many-coloured machinery.
TEST(WindowIcon, ShowsTheEngineOnTheFramesBackground) {
    const display::WindowIcon icon = display::load_window_icon();
    // The first pixel of frame 0 is taken as the background colour.
    const Rgb background =
        rgb_of(frames::decode_frame(0, frames::embedded_frames()[0]).pixels.front());

    int background_pixels = 0;
    std::set<std::uint32_t> colours;
    for (const std::uint32_t pixel : icon.argb) {
        colours.insert(pixel & 0xFFFFFF);
        background_pixels += near(rgb_of(pixel), background) ? 1 : 0;
    }
    const int all = icon.width * icon.height;
    // With 48 × 48 = 2304 pixels, this needs more than 460 background pixels and fewer than 2073.
    EXPECT_GT(background_pixels, all / 5);
    EXPECT_LT(background_pixels, all * 9 / 10);
    EXPECT_GT(colours.size(), 200u);
}

}  // namespace
