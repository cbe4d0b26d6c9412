/*
 * Checks that client_picture turns decoded frame 5 into a 512 x 384 RGBA picture, opaque
 * throughout: a two-pixel bevel on the left and top, two light columns on the right, and the frame
 * copied unscaled from (2, 2).
 */
#include "display/web/client_picture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frames/embedded_frames.h"
#include "frames/frame_decoder.h"

namespace {

struct Rgb {
    int r, g, b;
    friend bool operator==(Rgb, Rgb) = default;
};

Rgb at(const std::vector<std::uint8_t>& rgba, int x, int y) {
    // Four bytes a pixel, rows 512 pixels wide: pixel (3, 1) starts at byte (512 + 3) * 4 = 2060.
    const std::size_t i = (static_cast<std::size_t>(y) * 512 + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

Rgb frame_pixel(const frames::DecodedFrame& frame, int x, int y) {
    // Decoded frames hold 0x00RRGGBB in rows of 512.
    const std::uint32_t p =
        frame.pixels[static_cast<std::size_t>(y) * 512 + static_cast<std::size_t>(x)];
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
}

TEST(ClientPicture, IsTheWindowsClientAreaWithItsBorderAndTheFrameUnscaledInside) {
    const frames::DecodedFrame frame = frames::decode_frame(5, frames::embedded_frames()[5]);
    const std::vector<std::uint8_t> rgba = display::web::client_picture(frame);
    ASSERT_EQ(rgba.size(), 512u * 384u * 4u);
    struct Case {
        int x, y;
        Rgb expected;
    };
    // Left and top edges: outer 128 grey, inner 64; right edge: outer white, inner (212, 208,
    // 200).
    const Case border[] = {
        {0, 0, {128, 128, 128}},     {0, 383, {128, 128, 128}},   {300, 0, {128, 128, 128}},
        {1, 1, {64, 64, 64}},        {1, 383, {64, 64, 64}},      {300, 1, {64, 64, 64}},
        {511, 0, {255, 255, 255}},   {511, 383, {255, 255, 255}}, {510, 1, {212, 208, 200}},
        {510, 383, {212, 208, 200}},
    };
    for (const Case& c : border) {
        EXPECT_EQ(at(rgba, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    // The frame's visible part: 508 x 382 from its top-left, at (2, 2); nothing of its right
    // and bottom edges.
    for (int y = 0; y < 382; y += 9) {
        // Frame rows 0 to 381 land on picture rows 2 to 383, so there is no bottom border; the
        // steps 9 and 7 only sample this grid.
        for (int x = 0; x < 508; x += 7) {
            ASSERT_EQ(at(rgba, x + 2, y + 2), frame_pixel(frame, x, y)) << x << "," << y;
        }
    }
    // The sampled grid misses the last frame pixel kept, (507, 381), so it is checked apart at
    // (509, 383).
    EXPECT_EQ(at(rgba, 509, 383), frame_pixel(frame, 507, 381));
    // Byte 3 and every fourth after it is alpha.
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        ASSERT_EQ(rgba[i], 255) << "opaque everywhere";
    }
}

}  // namespace
