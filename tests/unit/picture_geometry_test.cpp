#include "display/picture_geometry.h"

#include <gtest/gtest.h>

namespace {

using display::is_over_picture;
using display::to_user_scale;

TEST(PictureScale, MapsClientPixelsToPictureUnits) {
    const struct {
        int x, y;
        float ux, uy;
    } cases[] = {
        {2, 2, 0.0f, 0.0f},                    // inner top-left
        {509, 383, 510.992126f, 191.497382f},  // bottom-right inner pixel the window shows
        {256, 194, 256.0f, 96.5026178f},
        {0, 0, -2.015748f, -1.005236f},  // over the border, reachable only while dragging
        {-100, 900, -102.80315f, 451.35079f},
    };
    for (const auto& c : cases) {
        const display::UserPoint p = to_user_scale(c.x, c.y);
        EXPECT_FLOAT_EQ(p.x, c.ux) << c.x;
        EXPECT_FLOAT_EQ(p.y, c.uy) << c.y;
    }
}

TEST(PictureScale, IsRoundedOnceFromTheExactRatio) {
    // 507 * 512 / 508 is not a float; the nearest one is what the handlers must see.
    EXPECT_EQ(to_user_scale(509, 2).x, static_cast<float>(507.0 * 512.0 / 508.0));
    EXPECT_EQ(to_user_scale(2, 383).y, static_cast<float>(381.0 * 384.0 / 764.0));
}

TEST(PictureArea, BorderAndOutsideAreNotPartOfIt) {
    const struct {
        int x, y;
        bool over;
    } cases[] = {
        {2, 2, true},    {509, 383, true},  {256, 200, true},  {1, 100, false},
        {0, 100, false}, {510, 100, false}, {511, 100, false}, {100, 1, false},
        {100, 0, false}, {100, 384, false}, {-1, 100, false},  {512, 100, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_over_picture(c.x, c.y), c.over) << c.x << ", " << c.y;
    }
}

}  // namespace
