// The seat's pointer over the native Wayland window: its place over the picture sets the pace,
// also outside the window while a button pressed on the picture is held; a click switches scrub
// mode, in which each movement steps the cycle once.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "wayland_viewer.h"

namespace window_test {
namespace {

// The wait after each frame is floor(X * 20 * Y) + 1 counts of 100 ns with the pointer over
// picture point (X, Y), client pixel (x, y) of the content.
std::chrono::duration<double> wait_at(int x, int y) {
    const double px = (x - 2) * 512.0 / 508;
    const double py = (y - 2) * 384.0 / 764;
    return std::chrono::duration<double>((std::floor(px * 20 * py) + 1) * 100e-9);
}

// "" when `period` is `wait` within 15 % (stretched by the slowdown factor); else what differs.
std::string pace_problem(const std::string& where, std::chrono::duration<double> period,
                         std::chrono::duration<double> wait) {
    const double tolerance = 0.15 * std::chrono::duration<double>(patience(1000ms)).count();
    if (std::abs(period / wait - 1) <= tolerance) {
        return "";
    }
    std::ostringstream text;
    text << where << ": a frame lasted " << period.count() * 1000 << " ms, not the "
         << wait.count() * 1000 << " ms wait; ";
    return text.str();
}

TEST(WaylandPace, FollowsThePointerOverThePicture) {
    const std::string failure = with_retries(3, [](int) -> std::string {
        WaylandViewer viewer(shared_wayland_desktop());
        if (!viewer.next_frame(-1, 5s)) {
            return "no built-in frame appeared";
        }
        const auto start_up = viewer.mean_period(5, 2s);
        std::string off = pace_problem("at start-up", start_up, 100ms);
        struct Place {
            const char* where;
            int x, y, changes;
        };
        for (const Place& place :
             {Place{"at the bottom-right", 509, 383, 4}, Place{"at the centre", 256, 192, 10}}) {
            viewer.move_to(place.x, place.y);
            viewer.next_frame(viewer.frame_now().value_or(-1), 3s);  // the pass that took it
            off += pace_problem(place.where, viewer.mean_period(place.changes, 3s),
                                wait_at(place.x, place.y));
        }
        const double centre = 1 / wait_at(256, 192).count();
        // Near the inner top-left the cycle runs as fast as the compositor shows frames.
        viewer.move_to(3, 3);
        const double top_left = viewer.change_rate(1s);
        std::cout << "frame changes a second near the top-left: " << top_left << std::endl;
        if (!(top_left > 2 * centre)) {
            off += "near the top-left only " + std::to_string(top_left) + " frames a second; ";
        }
        return off.empty() ? viewer.end_cleanly() : off;
    });
    EXPECT_EQ(failure, "");
}

// A button pressed on the picture and held keeps the pointer's movements for the window: dragged
// to the output's far corner, outside the window, the pointer sets the long wait of that place.
// With no button held the same movement leaves the pace as it was.
TEST(WaylandPace, FollowsThePointerOutsideTheWindowWhileAButtonPressedOnThePictureIsHeld) {
    const std::string failure = with_retries(3, [](int) -> std::string {
        WaylandViewer viewer(shared_wayland_desktop());
        if (!viewer.next_frame(-1, 5s)) {
            return "no built-in frame appeared";
        }
        const SwayView& view = viewer.view();
        const int corner_x = SwaySession::kWidth - 1;
        const int corner_y = SwaySession::kHeight - 1;
        if (corner_x < view.x + view.width && corner_y < view.y + view.height) {
            return "the window covers the output's far corner";
        }
        // About 100 frames a second; the start-up pace has 10, the far corner 2.
        viewer.move_to(100, 100);
        viewer.move_to_output(corner_x, corner_y);
        const double left_alone = viewer.change_rate(1s);
        if (!(left_alone > 30)) {
            return "with no button held, leaving the window slowed the cycle to " +
                   std::to_string(left_alone) + " frames a second";
        }
        viewer.move_to(100, 100);
        viewer.pointer().press();
        viewer.move_to_output(corner_x, corner_y);
        viewer.next_frame(viewer.frame_now().value_or(-1), 3s);  // the pass that took the move
        const auto held = viewer.mean_period(3, 3s);
        viewer.pointer().release();  // outside the picture: no click
        const std::string off = pace_problem("dragged to the far corner", held,
                                             wait_at(corner_x - view.x, corner_y - view.y));
        return off.empty() ? viewer.end_cleanly() : off;
    });
    EXPECT_EQ(failure, "");
}

TEST(WaylandScrubMode, StepsOncePerMovementTheWayItWentAndAClickAgainStopsIt) {
    const std::string failure = with_retries(3, [](int) -> std::string {
        WaylandViewer viewer(shared_wayland_desktop());
        if (!viewer.next_frame(-1, 5s)) {
            return "no built-in frame appeared";
        }
        viewer.type("space");  // stops the start-up run
        auto stopped = viewer.settled_frame(300ms, 3s);
        if (!stopped) {
            return "space did not stop the start-up run";
        }
        int frame = *stopped;
        std::string problem;
        viewer.move_to(100, 100);  // scrub mode off: only the pace changes
        viewer.pointer().click();  // scrub mode on; the click itself steps nothing
        if (!(problem = viewer.settles_at(frame, "a move and the click")).empty()) {
            return problem;
        }
        struct Move {
            const char* what;
            std::vector<std::pair<int, int>> to;  // held back until all have come
            int step;
        };
        for (const Move& move : {
                 Move{"a move down", {{100, 110}}, +1},
                 Move{"a level move", {{140, 110}}, +1},
                 Move{"a move up", {{140, 90}}, -1},
                 Move{"three moves down at once", {{120, 100}, {120, 110}, {120, 120}}, +1},
                 Move{"down, down, then up at once", {{120, 130}, {120, 150}, {120, 140}}, -1},
             }) {
            if (move.to.size() > 1) {
                viewer.app().suspend();  // one round of the program's events takes them all
            }
            for (const auto& [x, y] : move.to) {
                viewer.move_to(x, y);
            }
            viewer.app().resume();
            frame = wrap(frame + move.step);
            if (!(problem = viewer.settles_at(frame, move.what)).empty()) {
                return problem;
            }
        }
        // Outside the window, with no button held, movements reach the picture no more.
        viewer.move_to_output(SwaySession::kWidth - 1, SwaySession::kHeight - 1);
        viewer.move_to_output(SwaySession::kWidth - 1, 0);
        if (!(problem = viewer.settles_at(frame, "moves outside the window")).empty()) {
            return problem;
        }
        // Back onto the picture and on, below the last movement taken: one step forward.
        viewer.app().suspend();
        viewer.move_to(300, 240);
        viewer.move_to(300, 250);
        viewer.app().resume();
        frame = wrap(frame + 1);
        if (!(problem = viewer.settles_at(frame, "moves back onto the picture")).empty()) {
            return problem;
        }
        // The second click, far from the first, ends scrub mode: movements only set the pace.
        viewer.pointer().click();
        if (!(problem = viewer.settles_at(frame, "the second click")).empty()) {
            return problem;
        }
        viewer.move_to(50, 50);
        viewer.move_to(400, 300);
        std::string why;
        if (!viewer.stays(frame, 600ms, &why)) {
            return "after the second click movements still stepped: " + why;
        }
        return viewer.end_cleanly();
    });
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace window_test
