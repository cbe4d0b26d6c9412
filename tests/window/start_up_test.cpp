// The window as it opens: caption, fixed size, the sunken border and the running cycle.
// gtest comes before the X headers, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <algorithm>

#include "viewer.h"

namespace window_test {
namespace {

TEST(StartUp, BuiltInFramesAreToldApartWithAClearMargin) {
    const FrameCatalog& frames = FrameCatalog::built_in();
    double closest = 1.0;
    for (int a = 0; a < 24; ++a) {
        EXPECT_EQ(frames.identify(frames.visible(a)), a);
        for (int b = a + 1; b < 24; ++b) {
            closest = std::min(closest, frames.distance(frames.visible(a), frames.visible(b)));
        }
    }
    std::cout << "closest pair of frames differs in " << closest * 100
              << "% of the sampled pixels\n";
    EXPECT_GE(closest, 0.01) << "two built-in frames are too alike to tell apart on screen";
}

TEST(StartUp, WindowHasTheCaptionAFixedClientAreaAndTheSunkenBorder) {
    Viewer viewer(shared_server().display_name());
    XSession& x = viewer.x();
    EXPECT_EQ(x.caption(viewer.window()), kCaption);
    EXPECT_EQ(x.legacy_caption(viewer.window()), kCaption);

    const XSession::Size size = x.client_size(viewer.window());
    EXPECT_EQ(size.width, 512);
    EXPECT_EQ(size.height, 384);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(x.display(), viewer.window(), &hints, &supplied), 0);
    ASSERT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize))
        << "the window can be resized";
    EXPECT_EQ(hints.min_width, 512);
    EXPECT_EQ(hints.min_height, 384);
    EXPECT_EQ(hints.max_width, 512);
    EXPECT_EQ(hints.max_height, 384);

    ASSERT_TRUE(viewer.next_frame(-1, 5s)) << "no built-in frame appeared";
    EXPECT_EQ(viewer.picture_problem(), "");

    const auto status = viewer.end_with_escape(5s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited && status->code == 0) << status->describe();
    EXPECT_EQ(viewer.app().stderr_text(), "");
}

// Frame 0 is shown while the frames load, which takes well under a millisecond after the
// window appears, and the first pass shows frame 1 at once; so the first frame a reader of the
// screen can catch is 0 or 1, or a little later on a slow machine.
TEST(StartUp, OpensEarlyInTheCycleAndRunsForwardOneFrameAtATime) {
    const std::string failure = with_retries(3, [](int) -> std::string {
        Viewer viewer(shared_server().display_name());
        const auto first = viewer.next_frame(-1, 5s);
        if (!first) {
            return "no built-in frame appeared";
        }
        std::cout << "first frame seen: " << first->frame << std::endl;
        if (first->frame > 3) {
            return "the first frame seen is " + std::to_string(first->frame);
        }
        // 26 changes pass 23 -> 0 at least once.
        const std::vector<int> frames = viewer.next_frames(first->frame, 26, 2s);
        if (frames.size() != 26u) {
            return "the cycle stopped after " + std::to_string(frames.size()) + " changes";
        }
        int last = first->frame;
        for (int frame : frames) {
            if (frame != wrap(last + 1)) {
                return "frame " + std::to_string(frame) + " followed frame " + std::to_string(last);
            }
            last = frame;
        }
        return viewer.end_cleanly();
    });
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace window_test
