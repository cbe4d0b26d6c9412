// Two presses of button 1 make a double-click, and end the program, only when the second comes
// within a few pixels of the first, as on common desktops; clicks 20 pixels apart are two clicks.
#include <gtest/gtest.h>

#include "viewer.h"

namespace window_test {
namespace {

TEST(DoubleClick, OnlyTwoClicksAFewPixelsApartEndTheProgram) {
    const struct {
        const char* what;
        int dx, dy;
        bool ends;
    } cases[] = {
        {"20 px across", 20, 0, false},
        {"20 px down", 0, 20, false},
        {"8 px across and down", 8, 8, false},
        {"3 px across and down", 3, 3, true},
    };
    for (const auto& c : cases) {
        Viewer viewer(shared_server().display_name());
        ASSERT_TRUE(viewer.next_frame(-1, 5s)) << c.what;
        // Past start-up, with the cycle running.
        ASSERT_EQ(viewer.next_frames(viewer.frame_now().value_or(-1), 2, 2s).size(), 2u) << c.what;
        viewer.move_to(200, 150);
        viewer.x().click();
        viewer.move_to(200 + c.dx, 150 + c.dy);
        viewer.x().click();
        const auto status = viewer.app().wait_for_exit(c.ends ? patience(5s) : 1s);
        if (!c.ends) {
            EXPECT_FALSE(status) << c.what << ": ended with " << status->describe();
            // Two clicks switched scrub mode on and off again: the cycle runs on.
            EXPECT_EQ(viewer.next_frames(viewer.frame_now().value_or(-1), 2, 2s).size(), 2u)
                << c.what << ": the cycle stopped";
            EXPECT_EQ(viewer.end_cleanly(), "") << c.what;
            continue;
        }
        ASSERT_TRUE(status) << c.what << ": the program did not end; "
                            << viewer.app().stderr_text();
        EXPECT_TRUE(status->exited && status->code == 0) << c.what << ": " << status->describe();
    }
}

}  // namespace
}  // namespace window_test
