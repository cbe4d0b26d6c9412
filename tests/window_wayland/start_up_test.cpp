// The native Wayland window as it opens: one fixed size asked of the compositor, the caption,
// the picture in its sunken border, and the cycle running forward from frame 0 at the start-up
// pace of 10 frames a second.
#include <gtest/gtest.h>

#include <regex>

#include "wayland_viewer.h"

namespace window_test {
namespace {

// The last size of `request` ("set_min_size", "set_max_size") the window's toplevel sent, in
// libwayland's trace of the program's requests; "" if it sent none.
std::string last_size_request(const std::string& trace, const std::string& request) {
    const std::regex sent("-> xdg_toplevel@[0-9]+\\." + request + "\\(([0-9]+), ([0-9]+)\\)");
    std::string size;
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), sent);
         it != std::sregex_iterator(); ++it) {
        size = (*it)[1].str() + " x " + (*it)[2].str();
    }
    return size;
}

TEST(WaylandStartUp, WindowAsksForOneFixedSizeAndShowsTheCaptionAndThePicture) {
    AppProcess::Options options;
    options.extra_env = {"WAYLAND_DEBUG=client"};  // the requests, traced to standard error
    WaylandViewer viewer(shared_wayland_desktop(), options);
    const SwayView& view = viewer.view();
    EXPECT_EQ(view.shell, "xdg_shell") << "not a native Wayland window";
    EXPECT_EQ(view.title, kCaption);
    EXPECT_EQ(view.width, 512);
    EXPECT_EQ(view.height, 384);
    ASSERT_TRUE(viewer.next_frame(-1, 5s)) << "no built-in frame appeared";
    EXPECT_EQ(content_problem(viewer.capture(0, 0, 512, 384), 512, 384), "");

    viewer.type("Escape");
    const auto status = viewer.app().wait_for_exit(patience(5s));
    ASSERT_TRUE(status) << "ESC did not end the program";
    EXPECT_TRUE(status->exited && status->code == 0) << status->describe();
    const std::string trace = viewer.app().stderr_text();
    EXPECT_EQ(last_size_request(trace, "set_min_size"), "512 x 384");
    EXPECT_EQ(last_size_request(trace, "set_max_size"), "512 x 384");
}

// Frame 0 is shown while the frames load, and the window's first showing waits for the
// compositor's next frame: frame 0 is on screen for a whole wait of the start-up pace before
// the first pass shows frame 1.
TEST(WaylandStartUp, RunsForwardFromFrameZeroAtTheStartUpPace) {
    const std::string failure = with_retries(3, [](int) -> std::string {
        WaylandViewer viewer(shared_wayland_desktop(), {}, WaylandViewer::Wait::Shown);
        const auto first = viewer.next_frame(-1, 5s);
        if (!first) {
            return "no built-in frame appeared";
        }
        if (first->frame != 0) {
            return "the first frame seen is " + std::to_string(first->frame) + ", not 0";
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
        const auto period = viewer.mean_period(10, 2s);
        if (std::abs(period / 100ms - 1) > 0.15 * static_cast<double>(patience(1ms).count())) {
            return "a frame lasted " + std::to_string(period.count() * 1000) +
                   " ms on average, not the 100 ms of the start-up pace";
        }
        return viewer.end_cleanly();
    });
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace window_test
