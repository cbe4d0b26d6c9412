// The window among others on a desktop: it offers nothing it would not use, asks compositors
// for no exception, runs with standard error closed, and says in one line of its own when
// another program destroys its window.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <unistd.h>

#include <climits>

#include "viewer.h"

namespace window_test {
namespace {

// The 32-bit values of property `name` on `window`; empty when it is not set.
std::vector<long> property(XSession& x, ::Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long rest = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(x.display(), window, XInternAtom(x.display(), name, False), 0, 16, False,
                           AnyPropertyType, &type, &format, &count, &rest, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            const auto* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

TEST(WindowManners, NoDropTargetAndNoCompositorBypass) {
    Viewer viewer(shared_server().display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    EXPECT_TRUE(property(viewer.x(), viewer.window(), "XdndAware").empty())
        << "the window offers itself as a drop target";
    const std::vector<long> bypass =
        property(viewer.x(), viewer.window(), "_NET_WM_BYPASS_COMPOSITOR");
    EXPECT_TRUE(bypass.empty() || bypass[0] == 0) << "the window asks compositors to bypass it";
    EXPECT_EQ(viewer.end_cleanly(), "");
}

// With descriptor 2 closed, the X connection would take it, and anything written to standard
// error would go to the server.
TEST(WindowManners, RunsWithStandardErrorClosed) {
    AppProcess::Options options;
    options.display = shared_server().display_name();
    options.command_prefix = {"/bin/sh", "-c", "exec \"$0\" 2>&-"};
    Viewer viewer(shared_server().display_name(), options);
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    char target[PATH_MAX] = "";
    const std::string fd2 = "/proc/" + std::to_string(viewer.app().pid()) + "/fd/2";
    const ssize_t length = readlink(fd2.c_str(), target, sizeof target - 1);
    ASSERT_GT(length, 0);
    EXPECT_EQ(std::string(target, static_cast<std::size_t>(length)), "/dev/null");
    EXPECT_EQ(viewer.next_frames(viewer.frame_now().value_or(-1), 2, 2s).size(), 2u);
    const auto ended = viewer.end_with_escape(patience(5s));
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->exited && ended->code == 0) << ended->describe();
}

TEST(WindowManners, AWindowDestroyedByAnotherProgramIsReportedInOneLine) {
    Viewer viewer(shared_server().display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    XDestroyWindow(viewer.x().display(), viewer.window());
    viewer.x().sync();
    const auto status = viewer.app().wait_for_exit(patience(5s));
    ASSERT_TRUE(status) << "the program ran on without its window";
    EXPECT_TRUE(status->exited && status->code == 1) << status->describe();
    EXPECT_EQ(viewer.app().stderr_text(),
              "engine-cycle: the window was destroyed by another program\n");
}

}  // namespace
}  // namespace window_test
