#include "input/mouse_handler.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/failure.h"

namespace {

using player::PlayerState;
namespace command = player::command;

TEST(PointerPace, IsTheProductRoundedOnceToSinglePrecision) {
    const struct {
        float x, y;
        double wait_counts;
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
        EXPECT_NEAR(s.wait_counts, c.wait_counts, 1.0) << c.x << ", " << c.y;
        EXPECT_EQ(s.wait_counts, static_cast<double>(static_cast<float>(s.wait_counts)))
            << "wait_counts holds a float value";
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
    EXPECT_EQ(s.wait_counts, static_cast<double>(static_cast<float>(exact)));
    const float rounded_each_time = (x * 20.0f) * y;
    EXPECT_NE(s.wait_counts, static_cast<double>(rounded_each_time));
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
    s.scrub_mode = 1;
    s.wait_counts = 1000000;
    const struct {
        float y;
        int command;
    } moves[] = {
        // The first movement compares with 0: level counts as down.
        {0.0f, command::kStopOrStepForward},   {10.0f, command::kStopOrStepForward},  // down
        {10.0f, command::kStopOrStepForward},                                         // level
        {9.5f, command::kStopOrStepBack},                                             // up
        {-20.0f, command::kStopOrStepBack},  // up, dragged above the window
        {-20.0f, command::kStopOrStepForward},
    };
    for (const auto& move : moves) {
        input::on_pointer_move(s, 100.0f, move.y);
        EXPECT_EQ(s.command, move.command) << move.y;
        EXPECT_EQ(s.last_scrub_y, move.y);
        EXPECT_EQ(s.wait_counts, input::kScrubCounts);
    }
}

TEST(Scrubbing, AClickPairBringsBackTheMotionTheFirstClickFound) {
    const struct {
        const char* what;
        int command, running_backwards, running_forwards_after_key;
    } motions[] = {
        {"forward run after +", command::kRunning, 0, 1},
        {"backward run", command::kRunning, 1, 0},
        {"stopped", command::kStopped, 0, 0},
        {"- typed, not yet applied", command::kRunBackwards, 0, 0},
        {"* typed during a backward run", command::kStopOrStepForward, 1, 0},
    };
    for (const auto& motion : motions) {
        PlayerState s;
        s.command = motion.command;
        s.running_backwards = motion.running_backwards;
        s.running_forwards_after_key = motion.running_forwards_after_key;
        s.wait_counts = 7;
        input::on_click(s);
        EXPECT_EQ(s.scrub_mode, 1) << motion.what;
        EXPECT_EQ(s.command, motion.command)
            << motion.what << ": switching scrub mode on changes no motion";

        // Scrubbing and the rules change the motion meanwhile; the second click brings it back.
        input::on_pointer_move(s, 5.0f, 50.0f);
        s.command = command::kStopped;
        s.running_backwards = 0;
        s.running_forwards_after_key = 0;
        input::on_click(s);
        EXPECT_EQ(s.scrub_mode, 0) << motion.what;
        EXPECT_EQ(s.command, motion.command) << motion.what;
        EXPECT_EQ(s.running_backwards, motion.running_backwards) << motion.what;
        EXPECT_EQ(s.running_forwards_after_key, motion.running_forwards_after_key) << motion.what;
        EXPECT_EQ(s.wait_counts, input::kScrubCounts)
            << motion.what << ": the pace is not restored";
        EXPECT_EQ(s.last_scrub_y, 50.0f) << motion.what << ": nor is the last scrub position";
    }
}

}  // namespace
