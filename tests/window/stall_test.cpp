// After a stall the cycle goes on at once: the program stopped (SIGSTOP: a debugger, a suspended
// job) or the X server stopped, then let go on (SIGCONT). The picture does not stay frozen for
// what is left of a wait, and no burst or later hiccup follows: at the start-up pace a new
// picture comes within 0.3 s and the frames then keep coming without a gap of over 0.4 s.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "viewer.h"
#include "xvfb_server.h"

namespace window_test {
namespace {

enum class Stalled { Program, XServer };

struct StallCase {
    const char* name;
    Stalled who;
    std::chrono::milliseconds length;
};

class Stall : public ::testing::TestWithParam<StallCase> {};

// How long the cycle is watched after the stall: longer than any catching-up could hide.
constexpr auto kWatched = 4s;

std::string goes_on_at_once(Viewer& viewer, XvfbServer& server, const StallCase& stall) {
    if (viewer.next_frames(-1, 3, 2s).size() != 3u) {
        return "the start-up cycle did not run";
    }
    const auto held = viewer.frame_now();
    if (!held) {
        return "no frame was recognised before the stall";
    }
    if (stall.who == Stalled::Program) {
        viewer.app().suspend();
    } else {
        server.suspend();
    }
    std::this_thread::sleep_for(stall.length - (stall.who == Stalled::Program ? 200ms : 0ms));
    std::string why;
    if (stall.who == Stalled::Program && !viewer.stays(*held, 200ms, &why)) {
        return "the picture changed while the program was stopped: " + why;
    }
    const auto resumed = Clock::now();
    if (stall.who == Stalled::Program) {
        viewer.app().resume();
    } else {
        server.resume();
    }
    // The first new picture, then every change until the watch ends.
    std::vector<Clock::time_point> changes;
    int shown = stall.who == Stalled::Program ? *held : -1;
    while (Clock::now() - resumed < kWatched) {
        const auto seen = viewer.next_frame(shown, 2s);
        if (!seen) {
            break;
        }
        shown = seen->frame;
        changes.push_back(seen->at);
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

TEST_P(Stall, TheCycleGoesOnAtOnceAndKeepsItsPace) {
    const StallCase stall = GetParam();
    const std::string failure = with_retries(3, [&](int) -> std::string {
        // A server of its own: stopping it stops nothing else.
        XvfbServer server;
        Viewer viewer(server.display_name());
        return goes_on_at_once(viewer, server, stall);
    });
    EXPECT_EQ(failure, "");
}

INSTANTIATE_TEST_SUITE_P(Stalls, Stall,
                         ::testing::Values(StallCase{"ProgramFor4s", Stalled::Program, 4s},
                                           StallCase{"XServerFor2500ms", Stalled::XServer, 2500ms},
                                           StallCase{"XServerFor5s", Stalled::XServer, 5s}),
                         [](const ::testing::TestParamInfo<StallCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace window_test
