// A button pressed on the picture and released outside the window: what the pointer does after
// the release, no button held, reaches the picture no more, whatever the window system reports
// for it.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "viewer.h"

namespace window_test {
namespace {

// In scrub mode every reported movement steps once, so a movement that only reports where the
// pointer left shows as a step.
TEST(ReleaseOutside, MovingOnAfterAReleaseBelowTheWindowMakesNoStep) {
    const std::string failure = with_retries(3, [](int) -> std::string {
        Viewer viewer(shared_server().display_name());
        const Viewer::Stopped stopped = viewer.stop_with_space();
        if (!stopped.problem.empty()) {
            return stopped.problem;
        }
        int s = stopped.frame;
        std::string problem;
        viewer.move_to(100, 100);
        viewer.x().click();  // scrub mode on
        if (!(problem = viewer.settles_at(s, "the click")).empty()) {
            return problem;
        }
        // Far from the click, so that the press is no double-click.
        if (!(problem = viewer.scrub_to(300, 200, s, +1, "a move down")).empty()) {
            return problem;
        }
        viewer.x().press_button();
        // Dragged below the window: one step down.
        if (!(problem = viewer.scrub_to(300, 600, s, +1, "a drag below the window")).empty()) {
            return problem;
        }
        // The pointer moves on before the program handles the release, as when the hand goes on
        // moving while the program is busy.
        viewer.app().suspend();
        viewer.x().release_button();
        for (const auto& [x, y] : {std::pair{300, 620}, std::pair{320, 640}, std::pair{350, 700}}) {
            viewer.move_to(x, y);
        }
        viewer.app().resume();
        if (!(problem = viewer.settles_at(s, "moves after the release")).empty()) {
            return problem;
        }
        return viewer.end_cleanly();
    });
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace window_test
