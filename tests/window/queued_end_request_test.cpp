// An end request that comes in while the program repaints during a long wait: drawing reads
// the server's replies, and the request with them, into Xlib's own queue, where the sleep on
// the connection does not see it. The wait looks there first, and the program ends at once.
#include <gtest/gtest.h>

#include <thread>

#include "viewer.h"

namespace window_test {
namespace {

TEST(QueuedEndRequest, ACloseRequestReadWhileRepaintingEndsALongWaitAtOnce) {
    // The pointer dragged to the far corner of a large screen makes a wait of about 49 s (see
    // the ending tests).
    Desktop desktop("8000x6000");
    Viewer viewer(desktop.display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    viewer.move_to(100, 100);
    ASSERT_EQ(viewer.next_frames(viewer.frame_now().value_or(-1), 3, 2s).size(), 3u);
    viewer.x().press_button();
    viewer.x().move_pointer_to_screen(7999, 5999);
    const auto waiting_on = viewer.settled_frame(1s, 5s);
    ASSERT_TRUE(waiting_on) << "the cycle did not slow down to the long wait";
    viewer.x().release_button();
    ASSERT_FALSE(viewer.app().has_exited());

    // While this client holds the server, the program's repaint after the exposure waits for
    // its reply, and the close request reaches it before that reply does.
    ::Display* display = viewer.x().display();
    XGrabServer(display);
    XEvent expose{};
    expose.xexpose.type = Expose;
    expose.xexpose.window = viewer.window();
    expose.xexpose.width = 512;
    expose.xexpose.height = 384;
    XSendEvent(display, viewer.window(), False, ExposureMask, &expose);
    XSync(display, False);
    std::this_thread::sleep_for(patience(500ms));
    viewer.x().send_close_request(viewer.window());
    const auto asked = Clock::now();
    XUngrabServer(display);
    XSync(display, False);

    const auto status = viewer.app().wait_for_exit(patience(10s));
    const std::chrono::duration<double> took = Clock::now() - asked;
    ASSERT_TRUE(status) << "the close request waited out the long wait";
    std::cout << "the close request ended the program " << took.count() * 1000
              << " ms after it was sent\n";
    EXPECT_LT(took.count(), std::chrono::duration<double>(patience(1000ms)).count());
    EXPECT_TRUE(status->exited && status->code == 0) << status->describe();
}

}  // namespace
}  // namespace window_test
