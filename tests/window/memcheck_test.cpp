// The program under valgrind's memcheck for a few seconds of real use on Xvfb: keys, pace,
// scrub mode, then ESC. Any invalid read or write, use of uninitialised memory or definite
// leak fails it, in the program and the system libraries under it alike.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <initializer_list>

#include "viewer.h"

namespace window_test {
namespace {

TEST(Memcheck, AFewSecondsOfUseEndWithNoErrorsAndNoDefiniteLeaks) {
    AppProcess::Options options;
    options.command_prefix = {VALGRIND_PROGRAM,
                              "--tool=memcheck",
                              "--leak-check=full",
                              "--show-leak-kinds=definite",
                              "--errors-for-leak-kinds=definite",
                              "--track-origins=yes",
                              "--num-callers=40",
                              "--error-exitcode=99"};
    Viewer viewer(shared_server().display_name(), options, 120s);
    ASSERT_TRUE(viewer.next_frame(-1, 60s)) << viewer.app().stderr_text();
    EXPECT_GE(viewer.next_frames(viewer.frame_now().value_or(-1), 5, 10s).size(), 3u);

    for (const unsigned long key : std::initializer_list<unsigned long>{
             XK_plus, XK_KP_Subtract, XK_slash, XK_space, XK_a, XK_KP_Add, XK_asterisk}) {
        viewer.x().type(key);
        viewer.next_frame(viewer.frame_now().value_or(-1), 1s);
    }
    viewer.move_to(200, 150);  // pace
    viewer.x().click();        // scrub mode on
    for (int y : {160, 170, 150, 150, 120}) {
        viewer.move_to(200, y);
        viewer.settled_frame(200ms, 3s);
    }
    viewer.move_to(1, 100);  // the border
    viewer.move_to(400, 300);
    viewer.x().click();  // scrub mode off
    viewer.move_to(9000, 9000);
    viewer.next_frames(viewer.frame_now().value_or(-1), 3, 5s);

    const auto status = viewer.end_with_escape(120s);
    const std::string report = viewer.app().stderr_text();
    ASSERT_TRUE(status) << "the program did not end under valgrind\n" << report;
    EXPECT_TRUE(status->exited && status->code == 0) << status->describe() << "\n" << report;
    EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
}

}  // namespace
}  // namespace window_test
