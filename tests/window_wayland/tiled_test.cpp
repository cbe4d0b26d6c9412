// The native Wayland window given another size by the compositor, as a tiling desktop does:
// the picture stays at the top-left of the content, the background colour fills the rest, and
// the cycle plays on.
#include <gtest/gtest.h>

#include "wayland_viewer.h"

namespace window_test {
namespace {

TEST(WaylandTiled, KeepsThePictureAtTheTopLeftOnTheBackgroundAndPlaysOn) {
    WaylandViewer viewer(shared_wayland_desktop());
    ASSERT_TRUE(viewer.next_frame(-1, 5s)) << "no built-in frame appeared";
    const std::string pid = std::to_string(viewer.app().pid());
    ASSERT_EQ(viewer.session().command("[pid=" + pid + "] floating disable"), "");
    const auto tiled = viewer.session().wait_for_view(viewer.app().pid(), patience(5s), 300ms);
    ASSERT_TRUE(tiled && !tiled->floating) << "sway did not tile the window";
    ASSERT_TRUE(viewer.refresh_view());
    const SwayView& view = viewer.view();
    std::cout << "tiled content: " << view.width << " x " << view.height << std::endl;
    ASSERT_GT(view.width, 512);
    ASSERT_GT(view.height, 384);

    // Every frame the cycle passes is drawn the same way; a few are checked.
    int checked = 0;
    for (int frame : viewer.next_frames(viewer.frame_now().value_or(-1), 3, 2s)) {
        const std::string problem =
            content_problem(viewer.capture(0, 0, view.width, view.height), view.width, view.height);
        EXPECT_EQ(problem, "") << "around frame " << frame;
        ++checked;
    }
    EXPECT_EQ(checked, 3) << "the cycle stopped in the tiled window";
    EXPECT_EQ(viewer.end_cleanly(), "");
}

}  // namespace
}  // namespace window_test
