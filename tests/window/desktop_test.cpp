// The window among others on a desktop: covered and uncovered, moved and resized by other
// clients, minimised and restored through the window manager, and the screen saver coming on
// while the cycle plays.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <thread>

#include "viewer.h"

namespace window_test {
namespace {

constexpr std::uint32_t kCoverColour = 0x20A040;

// A rectangle in client coordinates.
struct Area {
    const char* what;
    int x, y, width, height;
};

// Puts a plain window over `area` of the program's window until destroyed.
class Cover {
public:
    Cover(Viewer& viewer, const Area& area) : x_(viewer.x()) {
        viewer.read_from_screen();
        const XSession::Point origin = x_.client_origin(viewer.window());
        window_ =
            x_.cover(origin.x + area.x, origin.y + area.y, area.width, area.height, kCoverColour);
        // Read back where the cover and the client meet, to be sure the cover is on top.
        const int x = std::clamp(area.x + area.width / 2, 0, 511);
        const int y = std::clamp(area.y + area.height / 2, 0, 383);
        const int tolerance = DesktopKind::from_environment().channel_tolerance();
        on_top_ = differing_pixels(x_.capture(x_.root(), origin.x + x, origin.y + y, 1, 1),
                                   {kCoverColour}, tolerance) == 0;
    }
    bool on_top() const { return on_top_; }
    ~Cover() { x_.uncover(window_); }
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;

private:
    XSession& x_;
    ::Window window_;
    bool on_top_ = false;
};

// Waits until the window shows `frame` whole again, and checks it is intact.
std::string expect_back(Viewer& viewer, int frame, const std::string& what) {
    const auto seen = viewer.next_frame(-1, 5s);
    if (!seen || seen->frame != frame) {
        return what + ": expected frame " + std::to_string(frame) + " back, saw " +
               (seen ? "frame " + std::to_string(seen->frame) : std::string("no frame"));
    }
    const std::string problem = viewer.picture_problem();
    return problem.empty() ? "" : what + ": " + problem;
}

TEST(Desktop, ACoveredStoppedPictureIsBackIntactWhenUncovered) {
    const std::string failure = with_retries(3, [](int) -> std::string {
        Viewer viewer(shared_server().display_name());
        const Viewer::Stopped stopped = viewer.stop_with_space();
        if (!stopped.problem.empty()) {
            return stopped.problem;
        }
        for (const Area& area : {Area{"the whole window", 0, 0, 512, 384},
                                 Area{"the right half and beyond", 256, -40, 400, 500},
                                 Area{"a strip across the middle", -60, 150, 700, 40},
                                 Area{"a small square on the border", -5, -5, 30, 30}}) {
            {
                const Cover cover(viewer, area);
                if (!cover.on_top()) {
                    return std::string(area.what) + ": the cover is not seen over the picture";
                }
            }
            if (std::string problem = expect_back(viewer, stopped.frame, area.what);
                !problem.empty()) {
                return problem;
            }
        }
        return viewer.end_cleanly();
    });
    EXPECT_EQ(failure, "");
}

// The picture comes back while the wait still runs: the frame it shows is the one the wait
// started on, not the next one after the wait.
TEST(Desktop, ACoveredPictureIsBackDuringAVeryLongWait) {
    Desktop desktop("8000x6000");
    Viewer viewer(desktop.display_name());
    const Viewer::LongWait wait = viewer.hold_in_a_very_long_wait();
    ASSERT_TRUE(wait.frame) << wait.problem;
    {
        const Cover cover(viewer, {"the whole window", -10, -10, 600, 450});
        ASSERT_TRUE(cover.on_top()) << "the cover is not seen over the picture";
        ASSERT_FALSE(viewer.frame_now());
    }
    EXPECT_EQ(expect_back(viewer, *wait.frame, "uncovered"), "");
    EXPECT_EQ(viewer.end_cleanly(), "");
}

TEST(Desktop, MovedByAnotherClientItKeepsPlayingAndTakesThePointerWhereItIsNow) {
    Viewer viewer(shared_server().display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    XSession& x = viewer.x();
    const XSession::Point before = x.client_origin(viewer.window());
    const XSession::Point target{before.x > 400 ? 100 : 600, before.y > 300 ? 50 : 500};
    x.move_window(viewer.window(), target.x, target.y);
    const auto deadline = Clock::now() + patience(5s);
    XSession::Point now = before;
    while ((now.x == before.x && now.y == before.y) && Clock::now() < deadline) {
        now = x.client_origin(viewer.window());
    }
    ASSERT_FALSE(now.x == before.x && now.y == before.y) << "the window did not move";
    EXPECT_EQ(viewer.next_frames(viewer.frame_now().value_or(-1), 3, 2s).size(), 3u)
        << "the cycle stopped after the move";
    EXPECT_EQ(viewer.picture_problem(), "");
    // A double-click on the picture at its new place ends the program.
    viewer.move_to(200, 150);
    x.click();
    x.click();
    const auto status = viewer.app().wait_for_exit(patience(5s));
    ASSERT_TRUE(status) << "a double-click at the window's new place did not end it";
    EXPECT_TRUE(status->exited && status->code == 0) << status->describe();
}

// A window manager that honours the fixed size refuses the new size; a bare server, a script
// or a tiling window manager that ignores it gives it. Either way the cycle plays on with the
// picture at the top-left and the client background beyond.
TEST(Desktop, ResizedByAnotherClientItKeepsPlayingWithThePictureAtTheTopLeft) {
    Viewer viewer(shared_server().display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    XSession& x = viewer.x();
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{800, 600}, Size{300, 200}, Size{600, 300}, Size{512, 384}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        x.resize_window(viewer.window(), size.width, size.height);
        // A window manager that refuses the size says so at once: no need to wait long.
        const auto deadline =
            Clock::now() + patience(shared_server().has_window_manager() ? 500ms : 2s);
        XSession::Size now = x.client_size(viewer.window());
        while ((now.width != size.width || now.height != size.height) && Clock::now() < deadline) {
            now = x.client_size(viewer.window());
        }
        ASSERT_FALSE(viewer.app().has_exited()) << viewer.app().stderr_text();
        if (!shared_server().has_window_manager()) {
            ASSERT_EQ(now.width, size.width);
            ASSERT_EQ(now.height, size.height);
        }
        // Frames are told apart on the whole picture only; the last size is the full one again.
        if (now.width >= 512 && now.height >= 384) {
            ASSERT_TRUE(viewer.next_frame(viewer.frame_now().value_or(-1), 2s))
                << "the cycle stopped";
        }
        // The repaint at the new size comes with the next frame at the latest.
        std::string problem;
        const auto settled = Clock::now() + patience(2s);
        do {
            problem = viewer.picture_problem(now.width, now.height);
        } while (!problem.empty() && Clock::now() < settled);
        EXPECT_EQ(problem, "");
    }
    ASSERT_TRUE(viewer.next_frames(viewer.frame_now().value_or(-1), 3, 2s).size() == 3u)
        << "the cycle stopped";
    EXPECT_EQ(viewer.end_cleanly(), "");
}

// An animation left running must not keep an unattended desktop from blanking and locking.
TEST(Desktop, TheScreenSaverComesOnWhileTheCyclePlays) {
    Desktop desktop;  // its own server: the saver must not come on during other tests
    Viewer viewer(desktop.display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    XSession& x = viewer.x();
    x.set_screen_saver_timeout(2);
    const auto deadline = Clock::now() + patience(15s);
    while (!x.screen_saver_on() && Clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(x.screen_saver_on()) << "the screen saver did not come on while the cycle played";
    ASSERT_FALSE(viewer.app().has_exited()) << viewer.app().stderr_text();
    // The user comes back: the saver goes and the cycle is still playing.
    x.set_screen_saver_timeout(0);
    x.move_pointer_to_screen(x.screen_width() - 2, x.screen_height() - 2);
    EXPECT_FALSE(x.screen_saver_on());
    EXPECT_EQ(viewer.next_frames(viewer.frame_now().value_or(-1), 3, 2s).size(), 3u)
        << "the cycle is not playing after the screen saver";
    EXPECT_EQ(viewer.picture_problem(), "");
    EXPECT_EQ(viewer.end_cleanly(), "");
}

// Minimised, the window is unmapped; restored, it shows the running cycle, or the frame it
// was stopped on, at once, and has the keyboard again.
TEST(UnderAWindowManager, MinimisedAndRestoredTheWindowShowsTheCycleAgain) {
    Viewer viewer(shared_server().display_name());
    XSession& x = viewer.x();
    ASSERT_TRUE(x.framed(viewer.window())) << "no window manager framed the window";
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    auto minimise_and_restore = [&]() -> std::string {
        x.minimise(viewer.window());
        const auto hidden = Clock::now() + patience(5s);
        while (x.viewable(viewer.window()) && Clock::now() < hidden) {
        }
        if (x.viewable(viewer.window())) {
            return "the window was not minimised";
        }
        if (viewer.app().wait_for_exit(300ms)) {
            return "the program ended when minimised: " + viewer.app().stderr_text();
        }
        x.restore(viewer.window());
        const auto shown = Clock::now() + patience(5s);
        while (!x.viewable(viewer.window()) && Clock::now() < shown) {
        }
        return x.viewable(viewer.window()) ? "" : "the window was not restored";
    };
    ASSERT_EQ(minimise_and_restore(), "");
    ASSERT_TRUE(viewer.next_frame(-1, 5s)) << "no frame after the restore";
    EXPECT_EQ(viewer.next_frames(viewer.frame_now().value_or(-1), 3, 2s).size(), 3u)
        << "the cycle is not playing after the restore";

    // Stopped with space (it has the keyboard again), it comes back on the same frame.
    x.type(XK_space);
    const auto stopped = viewer.settled_frame(300ms, 3s);
    ASSERT_TRUE(stopped) << "space did not stop the cycle after the restore";
    ASSERT_EQ(minimise_and_restore(), "");
    EXPECT_EQ(expect_back(viewer, *stopped, "restored"), "");
    EXPECT_EQ(viewer.end_cleanly(), "");
}

}  // namespace
}  // namespace window_test
