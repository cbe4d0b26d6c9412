// Where the X server keeps the frames (a 24-bit screen), it times the runs of frames itself: at
// the start-up pace the program sleeps through each run of 2 s instead of waking for every
// frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "viewer.h"

namespace window_test {
namespace {

// Voluntary context switches of every thread of process `pid` so far: each ended a sleep, as a
// wait for a frame's time ends.
long wake_ups(pid_t pid) {
    long total = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                total += std::stol(line.substr(24));
            }
        }
    }
    return total;
}

TEST(ServerTiming, AtTheStartUpPaceTheProgramWakesAboutOncePerRunNotPerFrame) {
    if (DesktopKind::from_environment().depth != 24) {
        GTEST_SKIP() << "at 16 bits SDL's window surface draws the frames: the program times them";
    }
    const std::string failure = with_retries(3, [](int) -> std::string {
        Viewer viewer(shared_server().display_name());
        if (viewer.next_frames(-1, 3, 2s).size() != 3u) {
            return "the start-up cycle did not run";
        }
        const long before = wake_ups(viewer.app().pid());
        const auto from = Clock::now();
        const double changes = viewer.change_rate(4s);
        const long woke = wake_ups(viewer.app().pid()) - before;
        const double per_second =
            static_cast<double>(woke) / std::chrono::duration<double>(Clock::now() - from).count();
        std::ostringstream text;
        text << changes << " frame changes a second, " << per_second
             << " wake-ups of the program a second";
        std::cout << text.str() << std::endl;
        if (changes < 5) {
            return "the cycle did not run at the start-up pace: " + text.str();
        }
        // Timed by the server, the program wakes once a run (0.5 times a second); timing each
        // frame itself, it wakes at least once a frame (10 times a second).
        if (per_second > 3) {
            return "the program woke for the frames: " + text.str();
        }
        return viewer.end_cleanly();
    });
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace window_test
