// A program stopped (SIGSTOP: a debugger, a suspended job) and let go on (SIGCONT) goes on with
// the cycle at once: the picture does not stay frozen for what is left of the wait it was
// stopped in.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "viewer.h"

namespace window_test {
namespace {

TEST(Stall, AfterAStopTheCycleGoesOnAtOnce) {
    const std::string failure = with_retries(3, [](int) -> std::string {
        Viewer viewer(shared_server().display_name());
        if (viewer.next_frames(-1, 3, 2s).size() != 3u) {
            return "the start-up cycle did not run";
        }
        viewer.app().suspend();
        // Longer than the runs of frames the X server times on its own: they have all been
        // shown, and the picture is still.
        std::this_thread::sleep_for(4s);
        const auto held = viewer.frame_now();
        if (!held) {
            return "no frame was recognised while the program was stopped";
        }
        std::string why;
        if (!viewer.stays(*held, 200ms, &why)) {
            return "the picture changed while the program was stopped: " + why;
        }
        const auto resumed = Clock::now();
        viewer.app().resume();
        const auto seen = viewer.next_frame(*held, 3s);
        if (!seen) {
            return "the cycle did not go on within 3 s of SIGCONT";
        }
        const std::chrono::duration<double> took = seen->at - resumed;
        std::cout << "the frame changed " << took.count() * 1000 << " ms after SIGCONT"
                  << std::endl;
        if (took > patience(300ms)) {
            std::ostringstream text;
            text << "the picture stayed on frame " << *held << " for " << took.count() * 1000
                 << " ms after SIGCONT";
            return text.str();
        }
        return viewer.end_cleanly();
    });
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace window_test
