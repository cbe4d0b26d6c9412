// The native Wayland window as it opens: one fixed size asked of the compositor, the caption,
// the picture in its sunken border, and the cycle running forward from frame 0 at the start-up
// pace of 10 frames a second.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// The frames the program put in the picture, in order, and when, from libwayland's trace of
// its requests: each attach to the picture's surface of a buffer cut from the frames' memory.
struct Attached {
    int frame;
    std::uint32_t at_us;  // the trace's clock: microseconds, wrapping at 2^32
};
struct PictureTrace {
    std::optional<std::uint32_t> window_shown_us;  // the window's first frame callback, done
    std::vector<Attached> frames;
};

PictureTrace picture_trace(const std::string& trace) {
    // The frames' memory holds the 24 frames of 512 x 384 pixels of 4 bytes, one after another.
    constexpr std::uint64_t kFrameBytes = 512 * 384 * 4;
    // A line's time, and the name of its queue where the Wayland library gives one.
    const std::string stamp = R"(^\[ *(\d+\.\d+)\] +(?:\{[^}]*\} +)?)";
    const std::regex pool(
        stamp + R"(-> wl_shm@\d+\.create_pool\(new id wl_shm_pool@(\d+), fd \d+, (\d+)\))");
    const std::regex buffer(
        stamp + R"(-> wl_shm_pool@(\d+)\.create_buffer\(new id wl_buffer@(\d+), (\d+),)");
    const std::regex picture(
        stamp +
        R"(-> wl_subcompositor@\d+\.get_subsurface\(new id wl_subsurface@\d+, wl_surface@(\d+), wl_surface@(\d+)\))");
    const std::regex callback(stamp + R"(-> wl_surface@(\d+)\.frame\(new id wl_callback@(\d+)\))");
    const std::regex done(stamp + R"(wl_callback@(\d+)\.done\()");
    const std::regex attach(stamp + R"(-> wl_surface@(\d+)\.attach\(wl_buffer@(\d+),)");

    PictureTrace out;
    std::string frames_pool, picture_surface, window_surface, window_callback;
    std::map<std::string, int> frame_of_buffer;  // ids are used again once their object is gone
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        // Milliseconds with three decimals: the microseconds, wrapped as the trace's clock wraps.
        const auto at = [&] {
            const std::string time = m[1].str();
            const std::size_t point = time.find('.');
            return static_cast<std::uint32_t>(std::stoull(time.substr(0, point)) * 1000 +
                                              std::stoull(time.substr(point + 1)));
        };
        if (std::regex_search(line, m, pool)) {
            if (std::stoull(m[3].str()) == 24 * kFrameBytes) {
                frames_pool = m[2].str();
            }
        } else if (std::regex_search(line, m, buffer)) {
            frame_of_buffer[m[3].str()] =
                m[2].str() == frames_pool ? static_cast<int>(std::stoull(m[4].str()) / kFrameBytes)
                                          : -1;
        } else if (std::regex_search(line, m, picture)) {
            picture_surface = m[2].str();
            window_surface = m[3].str();
        } else if (std::regex_search(line, m, callback)) {
            if (m[2].str() == window_surface && window_callback.empty()) {
                window_callback = m[3].str();
            }
        } else if (std::regex_search(line, m, done)) {
            if (m[2].str() == window_callback && !out.window_shown_us) {
                out.window_shown_us = at();
            }
        } else if (std::regex_search(line, m, attach)) {
            const auto found = frame_of_buffer.find(m[3].str());
            if (m[2].str() == picture_surface && found != frame_of_buffer.end() &&
                found->second >= 0) {
                out.frames.push_back({found->second, at()});
            }
        }
    }
    return out;
}

// Frame 0 goes in the picture once the window's first showing is on screen (the compositor's
// next frame), while the other frames load; then the cycle runs forward from it, one frame a
// pass, at the start-up pace. Judged from what the program asked of the compositor, and when,
// so that a slow screenshot on a busy machine misses nothing.
TEST(WaylandStartUp, RunsForwardFromFrameZeroAtTheStartUpPace) {
    AppProcess::Options options;
    options.extra_env = {"WAYLAND_DEBUG=client"};
    WaylandViewer viewer(shared_wayland_desktop(), options, WaylandViewer::Wait::Shown);
    // 26 changes pass 23 -> 0 at least once; 10 s is many times what 27 frames take.
    constexpr std::size_t kFramesWatched = 27;
    PictureTrace seen;
    const auto deadline = Clock::now() + patience(10s);
    while (seen.frames.size() < kFramesWatched && Clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        seen = picture_trace(viewer.app().stderr_text());
    }
    viewer.type("Escape");
    const auto status = viewer.app().wait_for_exit(patience(5s));
    ASSERT_TRUE(status) << "ESC did not end the program";
    EXPECT_TRUE(status->exited && status->code == 0) << status->describe();

    ASSERT_TRUE(seen.window_shown_us) << "the window's first showing was never on screen";
    ASSERT_GE(seen.frames.size(), kFramesWatched)
        << "the cycle stopped after " << seen.frames.size() << " frames";
    EXPECT_EQ(seen.frames[0].frame, 0) << "the first frame shown";
    // Differences of the wrapping clock, as signed numbers.
    const auto us_between = [](std::uint32_t from, std::uint32_t to) {
        return static_cast<std::int32_t>(to - from);
    };
    EXPECT_GE(us_between(*seen.window_shown_us, seen.frames[0].at_us), 0)
        << "frame 0 was put in before the window's first showing was on screen";
    for (std::size_t i = 1; i < kFramesWatched; ++i) {
        EXPECT_EQ(seen.frames[i].frame, wrap(seen.frames[i - 1].frame + 1))
            << "frame " << seen.frames[i].frame << " followed frame " << seen.frames[i - 1].frame;
    }
    const double period_ms =
        us_between(seen.frames[1].at_us, seen.frames[kFramesWatched - 1].at_us) / 1000.0 /
        static_cast<double>(kFramesWatched - 2);
    EXPECT_LE(std::abs(period_ms / 100 - 1), 0.15 * static_cast<double>(patience(1ms).count()))
        << "a frame lasted " << period_ms << " ms on average, not the 100 ms of the start-up pace";
}

}  // namespace
}  // namespace window_test
