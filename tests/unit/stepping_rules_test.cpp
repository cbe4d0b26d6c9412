/*
 * Checks that apply_stepping_rules turns one pass's pending command and run flags into the next
 * frame shown and the motion left behind. Each test fills a PlayerState with the last shown frame,
 * a command and the two run flags taken from a Motion, calls the rules once, and compares the
 * frame (wrapped into 0..23) and the rewritten command and flags. The table covers each listed
 * motion against each listed command from every start frame. The other tests pin down wrap-around
 * at 0 and 23 and a chain of calls on one state.
 */
#include "player/stepping_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using player::PlayerState;
namespace command = player::command;

// A motion is the two run flags plus the command the state settles into while in it; the tests
// copy only the flags from `before` into the state and compare all three fields with `after`.
struct Motion {
    const char* name;
    int command, running_backwards, running_forwards_after_key;
};
// kStartUpRun and kForwardRun both hold kRunning and differ only in running_forwards_after_key;
// the table shows this flag decides whether a stop steps once before stopping.
constexpr Motion kStartUpRun{"start-up forward run", command::kRunning, 0, 0};
constexpr Motion kForwardRun{"forward run after +", command::kRunning, 0, 1};
constexpr Motion kBackwardRun{"backward run", command::kRunning, 1, 0};
constexpr Motion kStopped{"stopped", command::kStopped, 0, 0};

// One row of the table: the state before the pass, the command given, the expected frame offset
// and the state after.
struct Outcome {
    Motion before;
    int command;  // at the start of the pass; the motion's own run flag when none is pending
    int step;     // frame shown next, relative to the last one shown
    Motion after;
};

// Every motion against every command: the frame the pass shows and the motion it leaves.
const Outcome kOutcomes[] = {
    {kStartUpRun, command::kRunning, +1, kStartUpRun},
    {kForwardRun, command::kRunning, +1, kForwardRun},
    {kBackwardRun, command::kRunning, -1, kBackwardRun},
    {kStopped, command::kStopped, 0, kStopped},
    // A direction command moves twice in its own pass, from any motion.
    {kStartUpRun, command::kRunBackwards, -2, kBackwardRun},
    {kForwardRun, command::kRunBackwards, -2, kBackwardRun},
    {kBackwardRun, command::kRunBackwards, -2, kBackwardRun},
    {kStopped, command::kRunBackwards, -2, kBackwardRun},
    {kStartUpRun, command::kRunForwards, +2, kForwardRun},
    {kForwardRun, command::kRunForwards, +2, kForwardRun},
    {kBackwardRun, command::kRunForwards, +2, kForwardRun},
    {kStopped, command::kRunForwards, +2, kForwardRun},
    // A stop during a run a direction command started stays on the frame reached...
    {kForwardRun, command::kStopOrStepBack, 0, kStopped},
    {kBackwardRun, command::kStopOrStepBack, 0, kStopped},
    {kForwardRun, command::kStopOrStepForward, 0, kStopped},
    {kBackwardRun, command::kStopOrStepForward, 0, kStopped},
    // ...otherwise it steps once first.
    {kStopped, command::kStopOrStepBack, -1, kStopped},
    {kStartUpRun, command::kStopOrStepBack, -1, kStopped},
    {kStopped, command::kStopOrStepForward, +1, kStopped},
    {kStartUpRun, command::kStopOrStepForward, +1, kStopped},
};

// For every row and every frame 0..23, the frame must end up `step` away, wrapped. Example: a
// backward run from 0 with step -1 expects (0 - 1 + 24) % 24 = 23. Adding 24 keeps the left
// operand non-negative, because no step is below -2.
TEST(SteppingRules, EveryMotionAndCommandGivesItsFrameAndNextMotion) {
    for (const Outcome& o : kOutcomes) {
        for (int shown_last = 0; shown_last < 24; ++shown_last) {
            // A fresh state each time, so fields left by one case cannot feed the next.
            PlayerState s;
            s.frame = shown_last;
            s.command = o.command;
            s.running_backwards = o.before.running_backwards;
            s.running_forwards_after_key = o.before.running_forwards_after_key;
            player::apply_stepping_rules(s);
            // Names the motion, command and start frame in any failure message, since one loop
            // runs 24 times for each row.
            const std::string where = std::string(o.before.name) + ", command " +
                                      std::to_string(o.command) + ", from frame " +
                                      std::to_string(shown_last);
            EXPECT_EQ(s.frame, (shown_last + o.step + 24) % 24) << where;
            EXPECT_EQ(s.command, o.after.command) << where;
            EXPECT_EQ(s.running_backwards, o.after.running_backwards) << where;
            EXPECT_EQ(s.running_forwards_after_key, o.after.running_forwards_after_key) << where;
        }
    }
}

// Gives the wrapped frames literally rather than through the modulo formula of the table test.
// Example: + at frame 23 from a backward run shows 23 + 2 = 25, which wraps to 1.
TEST(SteppingRules, WrapsAroundAtBothEnds) {
    struct Case {
        const char* what;
        int from;
        Motion motion;
        int command;
        int shown;
    };
    const Case cases[] = {
        {"running forwards from 23", 23, kStartUpRun, command::kRunning, 0},
        {"running backwards from 0", 0, kBackwardRun, command::kRunning, 23},
        {"- at frame 1", 1, kStartUpRun, command::kRunBackwards, 23},
        {"- at frame 0", 0, kForwardRun, command::kRunBackwards, 22},
        {"+ at frame 22", 22, kStartUpRun, command::kRunForwards, 0},
        {"+ at frame 23", 23, kBackwardRun, command::kRunForwards, 1},
        {"step back from 0", 0, kStopped, command::kStopOrStepBack, 23},
        {"step forward from 23", 23, kStopped, command::kStopOrStepForward, 0},
    };
    for (const Case& c : cases) {
        PlayerState s;
        s.frame = c.from;
        s.command = c.command;
        s.running_backwards = c.motion.running_backwards;
        s.running_forwards_after_key = c.motion.running_forwards_after_key;
        player::apply_stepping_rules(s);
        EXPECT_EQ(s.frame, c.shown) << c.what;
    }
}

// Calls on one state in a row: the step back leaves the command at kStopped, the step forward then
// moves one frame from 4 to 5, and the third call, with no new command, leaves the frame at 5.
TEST(SteppingRules, StoppedAtFiveStepsBackThenForward) {
    PlayerState s;
    s.frame = 5;
    s.command = command::kStopOrStepBack;
    player::apply_stepping_rules(s);
    EXPECT_EQ(s.frame, 4);
    s.command = command::kStopOrStepForward;
    player::apply_stepping_rules(s);
    EXPECT_EQ(s.frame, 5);
    player::apply_stepping_rules(s);
    EXPECT_EQ(s.frame, 5) << "a stopped player shows the same frame again";
}

}  // namespace
