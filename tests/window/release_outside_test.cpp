// A button pressed on the picture and released outside the window: what the pointer does after
// the release, no button held, reaches the picture no more, whatever SDL reports for it.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "viewer.h"

namespace window_test {
namespace {

std::string expect_settles_at(Viewer& viewer, int expected, const std::string& what) {
    const auto settled = viewer.settled_frame(300ms, 3s);
    if (settled != expected) {
        return what + ": expected the picture to settle at frame " + std::to_string(expected) +
               ", saw " +
               (settled ? "frame " + std::to_string(*settled) : std::string("no settled frame"));
    }
    return "";
}

// In scrub mode every reported movement steps once, so a movement that only reports where the
// pointer left shows as a step.
TEST(ReleaseOutside, MovingOnAfterAReleaseBelowTheWindowMakesNoStep) {
    const std::string failure = with_retries(3, [](int) -> std::string {
        Viewer viewer(shared_server().display_name());
        if (!viewer.next_frame(-1, 5s)) {
            return "no built-in frame appeared";
        }
        const auto typed = viewer.type_mid_wait(XK_space);
        if (!typed) {
            return "the frame changed while space was typed";
        }
        int s = wrap(*typed + 1);
        std::string problem;
        if (!(problem = expect_settles_at(viewer, s, "space")).empty()) {
            return problem;
        }
        viewer.move_to(100, 100);
        viewer.x().click();  // scrub mode on
        if (!(problem = expect_settles_at(viewer, s, "the click")).empty()) {
            return problem;
        }
        // Far from the click, so that the press is no double-click.
        viewer.move_to(300, 200);
        s = wrap(s + 1);
        if (!(problem = expect_settles_at(viewer, s, "a move down")).empty()) {
            return problem;
        }
        viewer.x().press_button();
        viewer.move_to(300, 600);  // dragged below the window: one step down
        s = wrap(s + 1);
        if (!(problem = expect_settles_at(viewer, s, "a drag below the window")).empty()) {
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
        if (!(problem = expect_settles_at(viewer, s, "moves after the release")).empty()) {
            return problem;
        }
        return viewer.end_cleanly();
    });
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace window_test
