// A screen with 10 bits a colour channel, where the X server does not take the frames as decoded:
// the program converts each to the server's pixels once, and the picture shows the built-in
// frames.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include "viewer.h"

namespace window_test {
namespace {

int shift_of(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The picture's visible inner area as 0x00RRGGBB, whatever the server's pixel layout.
std::vector<std::uint32_t> capture_picture(XSession& x, ::Window window) {
    std::vector<std::uint32_t> pixels;
    XImage* image =
        XGetImage(x.display(), window, kInnerLeft, kInnerTop, 508, 382, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return pixels;
    }
    const unsigned long masks[] = {image->red_mask, image->green_mask, image->blue_mask};
    for (int row = 0; row < 382; ++row) {
        for (int col = 0; col < 508; ++col) {
            const unsigned long pixel = XGetPixel(image, col, row);
            std::uint32_t rgb = 0;
            for (const unsigned long mask : masks) {
                const unsigned long top = mask >> shift_of(mask);
                rgb = (rgb << 8) |
                      static_cast<std::uint32_t>(((pixel & mask) >> shift_of(mask)) * 255 / top);
            }
            pixels.push_back(rgb);
        }
    }
    XDestroyImage(image);
    return pixels;
}

TEST(DeepColour, AThirtyBitScreenShowsTheFrames) {
    XvfbServer server("800x600x30");
    Viewer viewer(server.display_name());
    const FrameCatalog& frames = FrameCatalog::built_in();
    std::vector<std::uint32_t> picture;
    FrameCatalog::Match match;
    const auto until = Clock::now() + patience(5s);
    do {
        picture = capture_picture(viewer.x(), viewer.window());
        match = frames.nearest(picture);
    } while (match.best > 0.01 && Clock::now() < until);
    ASSERT_GE(match.frame, 0);
    EXPECT_LT(match.best, 0.01) << "nearest frame " << match.frame;
    EXPECT_LT(differing_pixels(picture, frames.visible(match.frame), 4), picture.size() / 100);
    EXPECT_EQ(viewer.end_cleanly(), "");
}

}  // namespace
}  // namespace window_test
