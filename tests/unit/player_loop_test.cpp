/*
 * Tests player::Player as a FakeWindow drives it: the player first reads the 24 frames while
 * showing frame 0, then runs one pass per frame, each followed by a wait whose length is the
 * current pace. FakeWindow delivers scripted events at numbered rounds, either during_loading(n)
 * or after_pass(n), and closes after a chosen pass. It records the frames shown, the waits, the
 * rounds and the frames read, and the tests compare these with expected runs. Events are handled
 * through input::dispatch, and the player's own state is checked once the run is over.
 */
#include "player/player.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "common/failure.h"
#include "input/dispatch.h"
#include "support/fake_window.h"

namespace {

using player::Click;
using player::KeyChar;
using player::PointerMove;
using std::chrono::nanoseconds;
using testing_support::FakeWindow;

// Pace after start-up, written as a count plus one, times 100 ns. Every wait in these tests has
// that form. Start-up sets it even if input during loading set another pace.
constexpr nanoseconds kStartUpWait{1000001 * 100};
// Wait that follows the pass where scrub mode stepped back.
constexpr nanoseconds kScrubWait{20001 * 100};

// Runs a player over `window` to its end, as a desktop window drives it: step, wait, step.
std::vector<int> run(FakeWindow& window) {
    // shown_by_passes leaves out the frame 0 shown while loading, so the passes here begin at
    // frame 1.
    player::Player player(window, input::dispatch);
    window.run(player);
    return window.shown_by_passes();
}

TEST(FrameLoop, ShowsFrameZeroWhileLoadingThenRunsForwardForever) {
    FakeWindow window;
    // Closing after pass 25 gives 26 passes: frames 1 to 23, then a wrap to 0, 1 and 2, because
    // there are 24 frames numbered 0 to 23.
    window.close_at(FakeWindow::after_pass(25));
    const std::vector<int> passes = run(window);

    ASSERT_FALSE(window.shown.empty());
    EXPECT_EQ(window.shown.front(), 0);
    EXPECT_EQ(window.shown_at_round.front(), 0) << "frame 0 is shown before any input can act";
    // Each of the 24 frames is read exactly once, whatever number of passes runs.
    EXPECT_EQ(window.holders_read, 24);
    const std::vector<int> expected{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                    14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 0,  1,  2};
    EXPECT_EQ(passes, expected);
    // One wait per pass, each after its frame, none between loading and the first pass.
    ASSERT_EQ(window.waits.size(), passes.size());
    EXPECT_EQ(window.waits.front(), kStartUpWait);
}

TEST(FrameLoop, StartUpOverwritesTheCommandAndPaceSetWhileLoading) {
    FakeWindow window;
    // Without start-up's overwrite, the '-' would make the player run backwards and the zero move
    // would set a new pace. Neither survives, so the passes run forward at the start-up wait.
    window.at(FakeWindow::during_loading(3), {KeyChar{u'-'}, PointerMove{0.0f, 0.0f}});
    window.close_at(FakeWindow::after_pass(3));
    EXPECT_EQ(run(window), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(window.waits.front(), kStartUpWait);
}

TEST(FrameLoop, InputWhileLoadingKeepsScrubModeAndWhatAClickSaved) {
    struct Case {
        const char* what;
        std::vector<player::Event> loading;      // handled during the frame copies, in order
        std::vector<player::Event> after_pass1;  // handled after the loop's second pass
        std::vector<int> passes;
    };
    const Case cases[] = {
        {"a click leaves scrub mode on: a pointer move steps once and stops",
         {Click{}},
         {PointerMove{10.0f, 10.0f}},
         {1, 2, 3, 3, 3}},
        {"a second click finds nothing saved and leaves the player stopped",
         {Click{}},
         {Click{}},
         {1, 2, 2, 2, 2}},
        {"a key typed before the first click is restored by the second",
         {KeyChar{u'+'}, Click{}},
         {Click{}},
         {1, 2, 4, 5, 6}},
        {"a backward command saved while loading runs backwards after the second click",
         {KeyChar{u'-'}, Click{}},
         {Click{}},
         {1, 2, 0, 23, 22}},
    };
    for (const Case& c : cases) {
        FakeWindow window;
        window.at(FakeWindow::during_loading(5), c.loading);
        window.at(FakeWindow::after_pass(1), c.after_pass1);
        // Closing after pass 4 gives five passes per case, two of them before the after_pass(1)
        // events arrive.
        window.close_at(FakeWindow::after_pass(4));
        EXPECT_EQ(run(window), c.passes) << c.what;
    }
}

TEST(FrameLoop, ScrubModeStepsOncePerPassWhateverNumberOfMovesArrived) {
    FakeWindow window;
    // The click turns scrub mode on, yet frames keep advancing until the first move arrives.
    window.at(FakeWindow::after_pass(0), {Click{}});
    // Several moves between two passes: only the last one's direction counts.
    window.at(FakeWindow::after_pass(2),
              {PointerMove{5.0f, 40.0f}, PointerMove{5.0f, 41.0f}, PointerMove{5.0f, 30.0f}});
    // Same y as the last move of the previous batch (30), so the move is level and the pass steps
    // forward from 2 to 3.
    window.at(FakeWindow::after_pass(4), {PointerMove{5.0f, 30.0f}});
    // y falls from 30 to 12, a move up, so the pass steps back from 3 to 2 and stays there.
    window.at(FakeWindow::after_pass(5), {PointerMove{5.0f, 12.0f}});
    window.close_at(FakeWindow::after_pass(7));
    const std::vector<int> passes = run(window);
    // Scrub mode keeps the start-up run going until the first move. The batch after frame 3
    // ends with a move up, so that pass steps back once and stops; a level move steps forward.
    EXPECT_EQ(passes, (std::vector<int>{1, 2, 3, 2, 2, 3, 2, 2}));
    // waits[3] follows the pass that stepped back from 3 to 2.
    EXPECT_EQ(window.waits[3], kScrubWait);
}

TEST(FrameLoop, StopDuringARunAKeyStartedStaysOnTheFrameReached) {
    FakeWindow window;
    window.at(FakeWindow::after_pass(2), {KeyChar{u'+'}});
    window.at(FakeWindow::after_pass(5), {KeyChar{u'*'}});
    window.at(FakeWindow::after_pass(7), {KeyChar{u'-'}});
    window.at(FakeWindow::after_pass(9), {KeyChar{u'/'}});
    window.close_at(FakeWindow::after_pass(11));
    // The pass right after '+' goes from 3 to 5, and the one right after '-' goes from 7 to 5.
    // Later passes move one frame. '*' and '/' hold the frame reached, 7 and 4.
    EXPECT_EQ(run(window), (std::vector<int>{1, 2, 3, 5, 6, 7, 7, 7, 5, 4, 4, 4}));
}

TEST(FrameLoop, PointerSetsThePaceOfEveryFollowingWait) {
    FakeWindow window;
    window.at(FakeWindow::after_pass(0), {PointerMove{256.0f, 95.5f}});
    window.at(FakeWindow::after_pass(1), {PointerMove{-4.0f, 30.0f}});
    window.at(FakeWindow::after_pass(2), {PointerMove{2.5f, 0.05f}});
    window.close_at(FakeWindow::after_pass(3));
    run(window);
    // The pointer at x -4 gives a negative pace, so the pass after it has no wait. Four passes
    // therefore leave three waits.
    ASSERT_EQ(window.waits.size(), 3u) << "a negative pace makes no wait at all";
    EXPECT_EQ(window.waits[0], kStartUpWait);
    // The move to (256, 95.5) sets a pace of 488960 counts, and the wait is one count longer.
    EXPECT_EQ(window.waits[1], nanoseconds{(488960 + 1) * 100});
    EXPECT_EQ(window.waits[2], nanoseconds{(2 + 1) * 100}) << "wait_counts = 2.5 waits 3 counts";
}

TEST(FrameLoop, EndRequestsEndAtOnceAndLaterEventsAreNotHandled) {
    struct Case {
        const char* what;
        int round;
        player::Event ending;
        std::size_t passes;
    };
    const Case cases[] = {
        {"ESC while loading", FakeWindow::during_loading(2), KeyChar{27}, 0},
        {"close while loading", FakeWindow::during_loading(22), player::CloseRequest{}, 0},
        {"double-click while running", FakeWindow::after_pass(4), player::DoubleClick{}, 5},
        {"ESC while running", FakeWindow::after_pass(0), KeyChar{27}, 1},
    };
    for (const Case& c : cases) {
        FakeWindow window;
        // The '-' queued behind the ending shows whether anything ran after the end request: if it
        // had run, the command would be kRunBackwards.
        window.at(c.round, {c.ending, KeyChar{u'-'}});
        player::Player player(window, input::dispatch);
        window.run(player);
        // An end during loading shows no pass, while a double-click after pass 4 leaves five.
        EXPECT_EQ(window.shown_by_passes().size(), c.passes) << c.what;
        // The round that held the ending is the last round the window runs.
        EXPECT_EQ(window.rounds, c.round + 1) << c.what;
        EXPECT_NE(player.state().command, player::command::kRunBackwards)
            << c.what << ": an event after the end request ran";
    }
}

TEST(FrameLoop, AnEndRequestDuringALongWaitEndsWithoutHandlingAnythingElse) {
    FakeWindow window;
    // This move sets a pace long enough that the end request comes while the player is still
    // waiting.
    window.at(FakeWindow::after_pass(0), {PointerMove{30000.0f, 16000.0f}});
    window.end_request_during_wait_before(FakeWindow::after_pass(1));
    player::Player player(window, input::dispatch);
    window.run(player);
    ASSERT_EQ(window.waits.size(), 2u);
    EXPECT_EQ(window.waits[1], nanoseconds{(9600000000LL + 1) * 100});
    // The run stops at the round reached when the wait ended, so the after_pass(1) round never
    // handles its events.
    EXPECT_EQ(window.rounds, FakeWindow::after_pass(1)) << "no events are handled after it";
}

TEST(FrameLoop, ANonFinitePaceEndsTheProgramWithAFailure) {
    FakeWindow window;
    // A pace built from the float maximum is not finite, and the failure is thrown out of
    // window.run.
    window.at(FakeWindow::after_pass(0), {PointerMove{std::numeric_limits<float>::max(), 10.0f}});
    player::Player player(window, input::dispatch);
    EXPECT_THROW(window.run(player), common::Failure);
}

TEST(FrameLoop, NothingRunsAfterTheEnd) {
    FakeWindow window;
    window.close_at(FakeWindow::after_pass(1));
    player::Player player(window, input::dispatch);
    window.run(player);
    const std::size_t shown = window.shown.size();
    const int rounds = window.rounds;
    // step keeps reporting ended after the end, and it shows, reads and runs rounds no more.
    EXPECT_TRUE(player.step().ended);
    EXPECT_TRUE(player.step().ended);
    EXPECT_EQ(window.shown.size(), shown);
    EXPECT_EQ(window.rounds, rounds);
    EXPECT_EQ(window.holders_read, 24);
}

}  // namespace
