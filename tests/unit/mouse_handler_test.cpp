#include "input/mouse_handler.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/failure.h"

namespace {

using player::PlayerState;

TEST(PointerPace, IsTheProductRoundedOnceToSinglePrecision) {
    const struct {
        float x, y;
        double k;
    } cases[] = {
        {0.0f, 150.0f, 0.0},        // left edge: fastest
        {300.0f, 0.0f, 0.0},        // top edge: fastest
        {256.0f, 95.5f, 488960.0},  // centre of the visible area: about half the start-up pace
        {510.99f, 191.5f,
         1957091.6},                 // visible bottom-right: about twice it (checked loosely below)
        {-10.0f, 100.0f, -20000.0},  // dragged outside to the left: no wait at all
        {-3.0f, -4.0f, 240.0},
    };
    for (const auto& c : cases) {
        PlayerState s;
        input::on_pointer_move(s, c.x, c.y);
        EXPECT_NEAR(s.k, c.k, 1.0) << c.x << ", " << c.y;
        EXPECT_EQ(s.k, static_cast<double>(static_cast<float>(s.k))) << "k holds a float value";
    }
}

TEST(PointerPace, RoundsTheExactProductNotEachFactor) {
    // 16777215 * 20 is exact in a double; rounding it to float first would give 335544320,
    // and the product of that with 3 differs from the once-rounded exact result.
    const float x = 16777215.0f;
    const float y = 3.0f;
    PlayerState s;
    input::on_pointer_move(s, x, y);
    const double exact = 16777215.0 * 20.0 * 3.0;
    EXPECT_EQ(s.k, static_cast<double>(static_cast<float>(exact)));
    const float rounded_each_time = (x * 20.0f) * y;
    EXPECT_NE(s.k, static_cast<double>(rounded_each_time));
}

TEST(PointerPace, ANonFinitePaceIsAFailure) {
    const float huge = std::numeric_limits<float>::max();
    for (auto [x, y] :
         {std::pair{huge, 2.0f}, std::pair{std::numeric_limits<float>::quiet_NaN(), 1.0f},
          std::pair{std::numeric_limits<float>::infinity(), 0.0f}}) {
        PlayerState s;
        EXPECT_THROW(input::on_pointer_move(s, x, y), common::Failure) << x << ", " << y;
    }
}

TEST(Scrubbing, DownOrLevelStepsForwardUpStepsBack) {
    PlayerState s;
    s.nm = 1;
    s.k = 1000000;
    const struct {
        float y;
        int command;
    } moves[] = {
        {0.0f, 2},     // the first movement compares with 0: level counts as down
        {10.0f, 2},    // down
        {10.0f, 2},    // level
        {9.5f, -2},    // up
        {-20.0f, -2},  // up, dragged above the window
        {-20.0f, 2},
    };
    for (const auto& move : moves) {
        input::on_pointer_move(s, 100.0f, move.y);
        EXPECT_EQ(s.n, move.command) << move.y;
        EXPECT_EQ(s.yyy, move.y);
        EXPECT_EQ(s.k, input::kScrubCounts);
    }
}

TEST(Scrubbing, AClickPairBringsBackTheMotionTheFirstClickFound) {
    const struct {
        const char* what;
        int n, m, mm;
    } motions[] = {
        {"forward run after +", 1, 0, 1},
        {"backward run", 1, 1, 0},
        {"stopped", 0, 0, 0},
        {"- typed, not yet applied", -1, 0, 0},
        {"* typed during a backward run", 2, 1, 0},
    };
    for (const auto& motion : motions) {
        PlayerState s;
        s.n = motion.n;
        s.m = motion.m;
        s.mm = motion.mm;
        s.k = 7;
        input::on_click(s);
        EXPECT_EQ(s.nm, 1) << motion.what;
        EXPECT_EQ(s.n, motion.n) << motion.what << ": switching scrub mode on changes no motion";

        // Scrubbing and the rules change the motion meanwhile; the second click brings it back.
        input::on_pointer_move(s, 5.0f, 50.0f);
        s.n = 0;
        s.m = 0;
        s.mm = 0;
        input::on_click(s);
        EXPECT_EQ(s.nm, 0) << motion.what;
        EXPECT_EQ(s.n, motion.n) << motion.what;
        EXPECT_EQ(s.m, motion.m) << motion.what;
        EXPECT_EQ(s.mm, motion.mm) << motion.what;
        EXPECT_EQ(s.k, input::kScrubCounts) << motion.what << ": the pace is not restored";
        EXPECT_EQ(s.yyy, 50.0f) << motion.what << ": nor is the last scrub position";
    }
}

}  // namespace
