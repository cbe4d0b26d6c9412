// The pointer over the picture: its position sets the pace; a click switches scrub mode, in
// which each movement steps the cycle once.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>
#include <sstream>

#include "viewer.h"

namespace window_test {
namespace {

std::string text_of(const std::vector<int>& frames) {
    std::string text;
    for (int f : frames) {
        text += ' ';
        text += std::to_string(f);
    }
    return text;
}

// The wait after each frame is floor(k) + 1 counts of 100 ns: k is 1,000,000 at start-up and
// X * 20 * Y with the pointer over picture point (X, Y) of client pixel (x, y).
std::chrono::duration<double> wait_at(int client_x, int client_y) {
    const double x = (client_x - kInnerLeft) * 512.0 / 508;
    const double y = (client_y - kInnerTop) * 384.0 / 764;
    return std::chrono::duration<double>((std::floor(x * 20 * y) + 1) * 100e-9);
}

// "" when the mean `period` between frame changes is `wait` within the tolerance; otherwise
// what differs, after `where`.
std::string period_problem(const char* where, std::chrono::duration<double> period,
                           std::chrono::duration<double> wait) {
    // 15 %, stretched by the slowdown factor where the program runs slower (e.g. under Wine).
    const double tolerance = 0.15 * std::chrono::duration<double>(patience(1000ms)).count();
    if (std::abs(period / wait - 1) <= tolerance) {
        return "";
    }
    std::ostringstream text;
    text << where << " a frame lasted " << period.count() * 1000 << " ms on average, not the "
         << wait.count() * 1000 << " ms wait; ";
    return text.str();
}

// Near the inner top-left the cycle runs as fast as the program can, and at the visible
// bottom-right it is about half the start-up rate. The start-up, centre and bottom-right paces
// each follow their wait: a frame shown late at every pass slows the cycle down.
TEST(Pace, FollowsThePointerFastestNearTheTopLeftSlowestAtTheBottomRight) {
    const std::string failure = with_retries(3, [](int) -> std::string {
        Viewer viewer(shared_server().display_name());
        if (!viewer.next_frame(-1, 5s)) {
            return "no built-in frame appeared";
        }
        const auto start_up_period = viewer.mean_period(5, 2s);
        viewer.move_to(kInnerRight, kInnerBottom);
        viewer.next_frame(viewer.frame_now().value_or(-1), 3s);  // the pass that took the move
        const auto bottom_right_period = viewer.mean_period(4, 3s);
        viewer.move_to(256, 192);
        viewer.next_frame(viewer.frame_now().value_or(-1), 3s);
        const auto centre_period = viewer.mean_period(10, 2s);
        viewer.move_to(3, 3);
        const double top_left = viewer.change_rate(1s);
        const double start_up = 1.0 / start_up_period.count();
        const double bottom_right = 1.0 / bottom_right_period.count();
        const double centre = 1.0 / centre_period.count();
        std::ostringstream rates;
        rates << "frame changes per second: start-up " << start_up << ", bottom-right "
              << bottom_right << ", centre " << centre << ", top-left at least " << top_left;
        std::cout << rates.str() << std::endl;
        if (!(top_left > 4 * start_up && top_left > 2 * centre)) {
            return "near the top-left the cycle is not far faster; " + rates.str();
        }
        if (!(centre > 1.3 * start_up)) {
            return "at the centre the cycle is not faster than at start-up; " + rates.str();
        }
        if (!(bottom_right < start_up / 1.3)) {
            return "at the bottom-right the cycle is not slower than at start-up; " + rates.str();
        }
        const std::string off = period_problem("at start-up", start_up_period, 100ms) +
                                period_problem("at the centre", centre_period, wait_at(256, 192)) +
                                period_problem("at the bottom-right", bottom_right_period,
                                               wait_at(kInnerRight, kInnerBottom));
        if (!off.empty()) {
            return off + rates.str();
        }
        return viewer.end_cleanly();
    });
    EXPECT_EQ(failure, "");
}

TEST(ScrubMode, StepsOncePerMovementAndAStoppedPlayerStaysStoppedAfterwards) {
    const std::string failure = with_retries(3, [](int) -> std::string {
        Viewer viewer(shared_server().display_name());
        const Viewer::Stopped stopped = viewer.stop_with_space();
        if (!stopped.problem.empty()) {
            return stopped.problem;
        }
        int s = stopped.frame;
        std::string problem;
        viewer.move_to(100, 100);  // scrub mode off: only the pace changes
        if (!(problem = viewer.settles_at(s, "a move before the click")).empty()) {
            return problem;
        }
        viewer.x().click();  // scrub mode on; the click itself moves nothing
        if (!(problem = viewer.settles_at(s, "the click")).empty()) {
            return problem;
        }
        struct Move {
            const char* what;
            int x, y, step;
        };
        for (const Move& move :
             {Move{"a move down", 100, 110, +1}, Move{"a level move", 140, 110, +1},
              Move{"a move up", 140, 90, -1}, Move{"another move up", 140, 60, -1},
              Move{"a move down", 120, 61, +1}}) {
            if (!(problem = viewer.scrub_to(move.x, move.y, s, move.step, move.what)).empty()) {
                return problem;
            }
        }
        // Several movements between two passes step once, the way the last one went. The
        // program is held still while they arrive, so that one round of event processing sees
        // them all. A system that merges queued movements delivers only the last, which steps
        // once the way it went from the movement handled before the batch.
        struct Batch {
            const char* what;
            std::vector<std::pair<int, int>> moves;
            int step;
            int merged_step;
        };
        for (const Batch& batch :
             {Batch{"three moves down", {{120, 70}, {120, 80}, {120, 90}}, +1, +1},
              Batch{"two moves up", {{120, 80}, {120, 70}}, -1, -1},
              Batch{"down, down, then up", {{120, 90}, {120, 120}, {120, 100}}, -1, +1}}) {
            viewer.app().suspend();
            for (const auto& [x, y] : batch.moves) {
                viewer.move_to(x, y);
            }
            viewer.app().resume();
            s = wrap(s + (system_merges_moves() ? batch.merged_step : batch.step));
            if (!(problem = viewer.settles_at(s, batch.what)).empty()) {
                return problem;
            }
        }
        // Over the border, or outside the window with no button held, movement steps nothing.
        for (const auto& [x, y] : {std::pair{1, 300}, std::pair{0, 200}, std::pair{510, 300},
                                   std::pair{511, 100}, std::pair{200, 1}, std::pair{250, 0}}) {
            viewer.move_to(x, y);
        }
        viewer.x().move_pointer_to_screen(900, 700);
        if (!(problem = viewer.settles_at(s, "moves over the border and outside")).empty()) {
            return problem;
        }
        // Back on the picture, below the last handled movement (y 100): one step forward.
        if (!(problem = viewer.scrub_to(300, 200, s, +1, "a move back onto the picture")).empty()) {
            return problem;
        }
        // The second click, far from the first so it is no double-click, restores the stopped
        // player: movements only change the pace again.
        viewer.x().click();
        for (const auto& [x, y] : {std::pair{300, 250}, std::pair{50, 50}, std::pair{400, 300}}) {
            viewer.move_to(x, y);
        }
        std::string why;
        if (!viewer.stays(s, 600ms, &why)) {
            return "after the second click the player did not stay stopped: " + why;
        }
        return viewer.end_cleanly();
    });
    EXPECT_EQ(failure, "");
}

TEST(ScrubMode, TheSecondClickResumesARunThatPlusStarted) {
    const std::string failure = with_retries(3, [](int) -> std::string {
        Viewer viewer(shared_server().display_name());
        if (!viewer.next_frame(-1, 5s)) {
            return "no built-in frame appeared";
        }
        const auto plus_at = viewer.type_mid_wait(XK_plus);
        if (!plus_at) {
            return "the frame changed while + was typed";
        }
        // Let "+" take effect first: a click in the same round would put it aside still
        // pending, and the second click would replay it as a jump of two frames.
        const auto jumped = viewer.next_frame(*plus_at, 2s);
        if (!jumped || jumped->frame != wrap(*plus_at + 2)) {
            return "+ did not jump two frames on";
        }
        // About the start-up pace: X = 400, Y = 125 in picture units.
        viewer.move_to(399, 251);
        viewer.x().click();  // scrub mode on; the run goes on until the pointer moves
        if (!viewer.next_frames(viewer.frame_now().value_or(-1), 2, 2s).size()) {
            return "the run stopped at the click";
        }
        // The first movement stops the run on the frame it reached, the next steps once.
        viewer.move_to(399, 261);
        const auto stopped = viewer.settled_frame(300ms, 3s);
        if (!stopped) {
            return "the first movement in scrub mode did not stop the run";
        }
        viewer.move_to(399, 271);
        std::string problem;
        if (!(problem = viewer.settles_at(wrap(*stopped + 1), "a move down")).empty()) {
            return problem;
        }
        // Second click, far from the first: the + run comes back.
        viewer.move_to(300, 330);
        if (!(problem = viewer.settles_at(wrap(*stopped + 2), "a move down-left")).empty()) {
            return problem;
        }
        // Scrub movements left the short scrub wait in force, so the run comes back at about
        // 500 frames a second until a movement sets the pace. Click and movement reach the
        // program while it is held, so that one round handles both: the run resumes at about
        // the start-up pace, slow enough to see every frame.
        viewer.app().suspend();
        viewer.x().click();
        viewer.move_to(399, 251);
        viewer.app().resume();
        const int from = viewer.frame_now().value_or(-1);
        const std::vector<int> run = viewer.next_frames(from, 4, 2s);
        for (std::size_t i = 0; i < run.size(); ++i) {
            if (run[i] != wrap((i == 0 ? from : run[i - 1]) + 1)) {
                return "after the second click the run went" + text_of(run) + " from frame " +
                       std::to_string(from);
            }
        }
        if (run.size() != 4u) {
            return "after the second click the cycle did not run on:" + text_of(run);
        }
        // It is the run "+" started: "/" stops it on the frame reached instead of stepping back.
        const auto slash_at = viewer.type_mid_wait(XK_slash);
        if (!slash_at) {
            return "the frame changed while / was typed";
        }
        std::string why;
        if (!viewer.stays(*slash_at, 500ms, &why)) {
            return "/ did not stop the resumed + run on frame " + std::to_string(*slash_at) + ": " +
                   why;
        }
        return viewer.end_cleanly();
    });
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace window_test
