// After a stall the cycle goes on at once in the Wayland window: the compositor stopped (a
// stalled or debugged compositor) or the program stopped, then let go on. At the start-up pace a
// new picture comes within 0.3 s and the frames then keep coming without a gap of over 0.4 s.
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

#include "wayland_viewer.h"

namespace window_test {
namespace {

enum class Stalled { Program, Compositor };

struct StallCase {
    const char* name;
    Stalled who;
    std::chrono::milliseconds length;
};

class WaylandStall : public ::testing::TestWithParam<StallCase> {};

// How long the cycle is watched after the stall: longer than any catching-up could hide.
constexpr auto kWatched = 4s;

std::string goes_on_at_once(WaylandViewer& viewer, const StallCase& stall) {
    if (viewer.next_frames(-1, 3, 2s).size() != 3u) {
        return "the start-up cycle did not run";
    }
    const std::optional<int> held = viewer.frame_now();
    if (!held) {
        return "no frame was recognised before the stall";
    }
    if (stall.who == Stalled::Program) {
        viewer.app().suspend();
    } else {
        viewer.session().suspend();
    }
    std::this_thread::sleep_for(stall.length);
    const auto resumed = Clock::now();
    if (stall.who == Stalled::Program) {
        viewer.app().resume();
    } else {
        viewer.session().resume();
    }
    // Each change of picture until the watch ends, the first from the picture before the stall.
    std::vector<Clock::time_point> changes;
    int shown = *held;
    while (Clock::now() - resumed < kWatched) {
        const auto seen = viewer.next_frame(shown, 2s);
        if (!seen) {
            break;
        }
        changes.push_back(seen->at);
        shown = seen->frame;
    }
    if (changes.empty()) {
        return "the cycle did not go on within 2 s of SIGCONT";
    }
    std::ostringstream text;
    const std::chrono::duration<double, std::milli> first = changes.front() - resumed;
    std::cout << "first new picture " << first.count() << " ms after SIGCONT" << std::endl;
    if (first > patience(300ms)) {
        text << "the first new picture came " << first.count() << " ms after SIGCONT";
        return text.str();
    }
    changes.push_back(Clock::now());
    for (std::size_t i = 1; i < changes.size(); ++i) {
        const std::chrono::duration<double, std::milli> gap = changes[i] - changes[i - 1];
        if (gap > patience(400ms)) {
            text << "the picture stood still for " << gap.count() << " ms, "
                 << std::chrono::duration<double, std::milli>(changes[i - 1] - resumed).count()
                 << " ms after SIGCONT";
            return text.str();
        }
    }
    return viewer.end_cleanly();
}

TEST_P(WaylandStall, TheCycleGoesOnAtOnceAndKeepsItsPace) {
    const StallCase stall = GetParam();
    const std::string failure = with_retries(3, [&](int) -> std::string {
        // A desktop of its own: stopping its compositor stops nothing else.
        WaylandDesktop desktop;
        WaylandViewer viewer(desktop);
        return goes_on_at_once(viewer, stall);
    });
    EXPECT_EQ(failure, "");
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, WaylandStall,
    ::testing::Values(StallCase{"ProgramFor4s", Stalled::Program, 4s},
                      StallCase{"CompositorFor2500ms", Stalled::Compositor, 2500ms},
                      StallCase{"CompositorFor5s", Stalled::Compositor, 5s}),
    [](const ::testing::TestParamInfo<StallCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace window_test
