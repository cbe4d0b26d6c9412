#include "player/stepping_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using player::PlayerState;

struct Motion {
    const char* name;
    int n, m, mm;
};
constexpr Motion kStartUpRun{"start-up forward run", 1, 0, 0};
constexpr Motion kForwardRun{"forward run after +", 1, 0, 1};
constexpr Motion kBackwardRun{"backward run", 1, 1, 0};
constexpr Motion kStopped{"stopped", 0, 0, 0};

struct Outcome {
    Motion before;
    int command;  // n at the start of the pass; the motion's own n when no command is pending
    int step;     // frame shown next, relative to the last one shown
    Motion after;
};

// Every motion against every command: the frame the pass shows and the motion it leaves.
const Outcome kOutcomes[] = {
    {kStartUpRun, 1, +1, kStartUpRun},
    {kForwardRun, 1, +1, kForwardRun},
    {kBackwardRun, 1, -1, kBackwardRun},
    {kStopped, 0, 0, kStopped},
    // A direction command moves twice in its own pass, from any motion.
    {kStartUpRun, -1, -2, kBackwardRun},
    {kForwardRun, -1, -2, kBackwardRun},
    {kBackwardRun, -1, -2, kBackwardRun},
    {kStopped, -1, -2, kBackwardRun},
    {kStartUpRun, 3, +2, kForwardRun},
    {kForwardRun, 3, +2, kForwardRun},
    {kBackwardRun, 3, +2, kForwardRun},
    {kStopped, 3, +2, kForwardRun},
    // A stop during a run a direction command started stays on the frame reached...
    {kForwardRun, -2, 0, kStopped},
    {kBackwardRun, -2, 0, kStopped},
    {kForwardRun, 2, 0, kStopped},
    {kBackwardRun, 2, 0, kStopped},
    // ...otherwise it steps once first.
    {kStopped, -2, -1, kStopped},
    {kStartUpRun, -2, -1, kStopped},
    {kStopped, 2, +1, kStopped},
    {kStartUpRun, 2, +1, kStopped},
};

TEST(SteppingRules, EveryMotionAndCommandGivesItsFrameAndNextMotion) {
    for (const Outcome& o : kOutcomes) {
        for (int shown_last = 0; shown_last < 24; ++shown_last) {
            PlayerState s;
            s.l = shown_last;
            s.n = o.command;
            s.m = o.before.m;
            s.mm = o.before.mm;
            player::apply_stepping_rules(s);
            const std::string where = std::string(o.before.name) + ", command " +
                                      std::to_string(o.command) + ", from frame " +
                                      std::to_string(shown_last);
            EXPECT_EQ(s.l, (shown_last + o.step + 24) % 24) << where;
            EXPECT_EQ(s.n, o.after.n) << where;
            EXPECT_EQ(s.m, o.after.m) << where;
            EXPECT_EQ(s.mm, o.after.mm) << where;
        }
    }
}

TEST(SteppingRules, WrapsAroundAtBothEnds) {
    struct Case {
        const char* what;
        int from;
        Motion motion;
        int command;
        int shown;
    };
    const Case cases[] = {
        {"running forwards from 23", 23, kStartUpRun, 1, 0},
        {"running backwards from 0", 0, kBackwardRun, 1, 23},
        {"- at frame 1", 1, kStartUpRun, -1, 23},
        {"- at frame 0", 0, kForwardRun, -1, 22},
        {"+ at frame 22", 22, kStartUpRun, 3, 0},
        {"+ at frame 23", 23, kBackwardRun, 3, 1},
        {"step back from 0", 0, kStopped, -2, 23},
        {"step forward from 23", 23, kStopped, 2, 0},
    };
    for (const Case& c : cases) {
        PlayerState s;
        s.l = c.from;
        s.n = c.command;
        s.m = c.motion.m;
        s.mm = c.motion.mm;
        player::apply_stepping_rules(s);
        EXPECT_EQ(s.l, c.shown) << c.what;
    }
}

TEST(SteppingRules, StoppedAtFiveStepsBackThenForward) {
    PlayerState s;
    s.l = 5;
    s.n = -2;
    player::apply_stepping_rules(s);
    EXPECT_EQ(s.l, 4);
    s.n = 2;
    player::apply_stepping_rules(s);
    EXPECT_EQ(s.l, 5);
    player::apply_stepping_rules(s);
    EXPECT_EQ(s.l, 5) << "a stopped player shows the same frame again";
}

}  // namespace
