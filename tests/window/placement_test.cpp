// Where the window opens: the window manager places it by its own rules, and a screen smaller
// than the window never gets it above or left of its top-left corner.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include "viewer.h"

namespace window_test {
namespace {

TEST(Placement, ASmallScreenShowsTheWindowsTopLeftAndTheWindowManagerChoosesThePlace) {
    Desktop desktop("400x300");
    Viewer viewer(desktop.display_name());
    const XSession::Point origin = viewer.x().client_origin(viewer.window());
    EXPECT_GE(origin.x, 0);
    EXPECT_GE(origin.y, 0);

    XSizeHints* hints = XAllocSizeHints();
    ASSERT_NE(hints, nullptr);
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(viewer.x().display(), viewer.window(), hints, &supplied), 0);
    const long flags = hints->flags;
    const int min_width = hints->min_width;
    const int max_height = hints->max_height;
    XFree(hints);
    EXPECT_EQ(flags & (USPosition | PPosition), 0)
        << "the window asks to be kept where the program put it";
    // The fixed size is still asked for.
    EXPECT_TRUE((flags & PMinSize) != 0 && (flags & PMaxSize) != 0);
    EXPECT_EQ(min_width, 512);
    EXPECT_EQ(max_height, 384);
    EXPECT_EQ(viewer.end_cleanly(), "");
}

}  // namespace
}  // namespace window_test
