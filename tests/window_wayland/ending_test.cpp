// The ways to end the program in its native Wayland window: ESC, a double-click on the picture
// and the desktop's close request; each ends it with status 0 and not a word on standard error
// (no library's chatter either).
#include <gtest/gtest.h>

#include "wayland_viewer.h"

namespace window_test {
namespace {

enum class Ending { Escape, DoubleClick, CloseRequest };

std::string name_of(Ending ending) {
    switch (ending) {
    case Ending::Escape:
        return "Escape";
    case Ending::DoubleClick:
        return "DoubleClick";
    case Ending::CloseRequest:
        return "CloseRequest";
    }
    return "?";
}

void PrintTo(Ending ending, std::ostream* out) {
    *out << name_of(ending);
}

class WaylandEnds : public ::testing::TestWithParam<Ending> {};

TEST_P(WaylandEnds, WithStatusZeroAndNothingOnStandardError) {
    WaylandViewer viewer(shared_wayland_desktop());
    ASSERT_TRUE(viewer.next_frame(-1, 5s)) << "no built-in frame appeared";
    ASSERT_EQ(viewer.next_frames(viewer.frame_now().value_or(-1), 2, 2s).size(), 2u)
        << "the cycle does not run";
    switch (GetParam()) {
    case Ending::Escape:
        viewer.type("Escape");
        break;
    case Ending::DoubleClick:
        viewer.move_to(200, 150);
        viewer.pointer().click();
        viewer.pointer().click();
        break;
    case Ending::CloseRequest:
        viewer.request_close();
        break;
    }
    EXPECT_EQ(clean_end(viewer.app(), name_of(GetParam())), "");
}

INSTANTIATE_TEST_SUITE_P(Ending, WaylandEnds,
                         ::testing::Values(Ending::Escape, Ending::DoubleClick,
                                           Ending::CloseRequest),
                         [](const ::testing::TestParamInfo<Ending>& param) {
                             return name_of(param.param);
                         });

}  // namespace
}  // namespace window_test
