// Ways to end the program: ESC, a double-click on the picture, the window's close request and,
// under a window manager, its close button; each with status 0, at once even in the middle of
// a very long wait.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>

#include "viewer.h"

namespace window_test {
namespace {

// CloseRequest is sent to the window itself; WindowManagerClose asks the window manager, as its
// close button does, and only a window manager turns it into a close request.
enum class Ending { Escape, DoubleClick, CloseRequest, WindowManagerClose };

const char* name_of(Ending ending) {
    switch (ending) {
    case Ending::Escape:
        return "Escape";
    case Ending::DoubleClick:
        return "DoubleClick";
    case Ending::CloseRequest:
        return "CloseRequest";
    case Ending::WindowManagerClose:
        return "WindowManagerClose";
    }
    return "?";
}

void PrintTo(Ending ending, std::ostream* out) {
    *out << name_of(ending);
}

// Sends the end request; the pointer is over the picture at (x, y) for a double-click.
void request_end(Viewer& viewer, Ending ending, int x = 200, int y = 150) {
    switch (ending) {
    case Ending::Escape:
        viewer.x().type(XK_Escape);
        break;
    case Ending::DoubleClick:
        viewer.move_to(x, y);
        viewer.x().click();
        viewer.x().click();
        break;
    case Ending::CloseRequest:
        viewer.x().send_close_request(viewer.window());
        break;
    case Ending::WindowManagerClose:
        viewer.x().close_through_window_manager(viewer.window());
        break;
    }
}

class Ends : public ::testing::TestWithParam<Ending> {};

TEST_P(Ends, WithStatusZeroWhileRunning) {
    Viewer viewer(shared_server().display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    ASSERT_TRUE(viewer.next_frames(viewer.frame_now().value_or(-1), 2, 2s).size() == 2u);
    request_end(viewer, GetParam());
    const auto status = viewer.app().wait_for_exit(patience(5s));
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_TRUE(status->exited && status->code == 0) << status->describe();
    EXPECT_EQ(viewer.app().stderr_text(), "");
}

std::string param_name(const ::testing::TestParamInfo<Ending>& param) {
    return name_of(param.param);
}

INSTANTIATE_TEST_SUITE_P(Ending, Ends,
                         ::testing::Values(Ending::Escape, Ending::DoubleClick,
                                           Ending::CloseRequest),
                         param_name);
INSTANTIATE_TEST_SUITE_P(UnderAWindowManager, Ends, ::testing::Values(Ending::WindowManagerClose),
                         param_name);

TEST(Ending, ADoubleClickOnTheBorderDoesNotEndTheProgram) {
    Viewer viewer(shared_server().display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    viewer.move_to(1, 200);
    viewer.x().click();
    viewer.x().click();
    const auto status = viewer.app().wait_for_exit(500ms);
    EXPECT_FALSE(status) << "ended with " << status->describe();
    EXPECT_EQ(viewer.next_frames(viewer.frame_now().value_or(-1), 2, 2s).size(), 2u)
        << "the cycle stopped";
    const auto ended = viewer.end_with_escape(5s);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->exited && ended->code == 0) << ended->describe();
}

// A button pressed on the picture and held while the pointer goes far outside the window makes
// the pace product huge. On an 8000 x 6000 screen the far corner is client (7999, 5999), that is
// X = 7997 * 512 / 508 and Y = 5997 * 384 / 764 in picture units, and X * 20 * Y counts of
// 100 ns make a wait of about 49 s. An end request in that wait ends the program at once.
class EndsDuringAVeryLongWait : public ::testing::TestWithParam<Ending> {};

TEST_P(EndsDuringAVeryLongWait, WithinASecond) {
    Desktop desktop("8000x6000");
    Viewer viewer(desktop.display_name());
    const double x = 7997.0 * 512 / 508;
    const double y = 5997.0 * 384 / 764;
    const double wait_seconds = x * 20 * y * 100e-9;
    ASSERT_GT(wait_seconds, 40.0);

    const Viewer::LongWait wait = viewer.hold_in_a_very_long_wait();
    ASSERT_TRUE(wait.frame) << wait.problem;
    ASSERT_FALSE(viewer.app().has_exited());

    const auto asked = Clock::now();
    request_end(viewer, GetParam());
    const auto status = viewer.app().wait_for_exit(patience(5s));
    const auto took = std::chrono::duration<double>(Clock::now() - asked).count();
    ASSERT_TRUE(status) << "the program did not end within 5 s of the request";
    std::cout << name_of(GetParam()) << " ended the program " << took * 1000
              << " ms after it was sent\n";
    EXPECT_LT(took, std::chrono::duration<double>(patience(1000ms)).count());
    EXPECT_TRUE(status->exited && status->code == 0) << status->describe();
    EXPECT_EQ(viewer.app().stderr_text(), "");
}

INSTANTIATE_TEST_SUITE_P(Ending, EndsDuringAVeryLongWait,
                         ::testing::Values(Ending::Escape, Ending::DoubleClick,
                                           Ending::CloseRequest),
                         param_name);
INSTANTIATE_TEST_SUITE_P(UnderAWindowManager, EndsDuringAVeryLongWait,
                         ::testing::Values(Ending::WindowManagerClose), param_name);

}  // namespace
}  // namespace window_test
