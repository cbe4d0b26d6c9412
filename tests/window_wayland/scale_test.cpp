// At an output scale of 2 the window keeps its size on the desktop, 512 x 384 units, and the
// picture fills it, scaled up by the compositor: not a stamp of half the size.
#include <gtest/gtest.h>

#include "screenshot.h"
#include "wayland_viewer.h"

namespace window_test {
namespace {

TEST(WaylandScale, AtAnOutputScaleOfTwoTheWindowKeepsItsSizeAndThePictureFillsIt) {
    WaylandDesktop& desktop = shared_wayland_desktop();
    // Room for the whole window at scale 2: 960 x 540 units.
    ASSERT_EQ(desktop.session.command("output HEADLESS-1 mode 1920x1080@60Hz scale 2"), "");
    struct Restore {
        SwaySession& session;
        ~Restore() { session.command("output HEADLESS-1 mode 1280x720@120Hz scale 1"); }
    } restore{desktop.session};

    WaylandViewer viewer(desktop);
    EXPECT_EQ(viewer.view().width, 512);
    EXPECT_EQ(viewer.view().height, 384);
    // One pixel of the screenshot a unit: the picture, scaled up and back, is still a frame.
    const FrameCatalog::Match match = FrameCatalog::built_in().nearest(viewer.capture(
        kInnerLeft, kInnerTop, FrameCatalog::kVisibleWidth, FrameCatalog::kVisibleHeight));
    EXPECT_LT(match.best, 0.2) << "the window does not show a built-in frame over its whole area";
    EXPECT_LT(match.best, match.second) << "the picture matches no frame better than the others";
    EXPECT_EQ(viewer.end_cleanly(), "");
}

}  // namespace
}  // namespace window_test
