// Input floods no device sends, from another client at the rates that once froze the program
// (30,000 key presses or 150,000 exposures a second): it keeps answering. SIGTERM during the flood
// ends it at once, ESC after it ends it promptly, and the flood does not pile up in memory.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "viewer.h"

namespace window_test {
namespace {

enum class FloodKind { KeyPresses, Exposures };

const char* name_of(FloodKind kind) {
    return kind == FloodKind::KeyPresses ? "KeyPresses" : "Exposures";
}

void PrintTo(FloodKind kind, std::ostream* out) {
    *out << name_of(kind);
}

// Sends a flood to `window` from a connection of its own until destroyed.
class Flood {
public:
    Flood(const std::string& display_name, ::Window window, FloodKind kind)
        : thread_([this, display_name, window, kind] { run(display_name, window, kind); }) {}
    ~Flood() {
        stop_ = true;
        thread_.join();
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    long sent() const { return sent_; }

private:
    void run(const std::string& display_name, ::Window window, FloodKind kind) {
        XSession x(display_name);
        ::Display* display = x.display();
        // A letter: typed text that no command uses.
        const KeyCode key = XKeysymToKeycode(display, XK_a);
        XEvent expose{};
        expose.xexpose.type = Expose;
        expose.xexpose.window = window;
        expose.xexpose.width = 508;
        expose.xexpose.height = 382;
        const int per_second = kind == FloodKind::KeyPresses ? 30'000 : 150'000;
        const auto start = Clock::now();
        while (!stop_) {
            for (int i = 0; i < 100; ++i) {
                if (kind == FloodKind::KeyPresses) {
                    XTestFakeKeyEvent(display, key, True, CurrentTime);
                    XTestFakeKeyEvent(display, key, False, CurrentTime);
                } else {
                    XSendEvent(display, window, False, ExposureMask, &expose);
                }
            }
            // A round trip now and then keeps the flood within what the server takes.
            XSync(display, False);
            sent_ += 100;
            std::this_thread::sleep_until(
                start + std::chrono::microseconds(sent_ * 1'000'000 / per_second));
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<long> sent_{0};
    std::thread thread_;
};

// Resident memory of process `pid`, in kB; 0 if it cannot be read.
long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

class Floods : public ::testing::TestWithParam<FloodKind> {};

TEST_P(Floods, SigtermDuringTheFloodEndsTheProgramAtOnce) {
    Viewer viewer(shared_server().display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    std::optional<ExitStatus> status;
    std::chrono::duration<double> took{};
    {
        Flood flood(shared_server().display_name(), viewer.window(), GetParam());
        std::this_thread::sleep_for(2s);
        ASSERT_FALSE(viewer.app().has_exited()) << viewer.app().stderr_text();
        const auto asked = Clock::now();
        kill(viewer.app().pid(), SIGTERM);
        status = viewer.app().wait_for_exit(patience(10s));
        took = Clock::now() - asked;
        std::cout << name_of(GetParam()) << ": " << flood.sent()
                  << " sent; SIGTERM ended the program " << took.count() * 1000
                  << " ms after it was sent\n";
    }
    ASSERT_TRUE(status) << "SIGTERM did not end the program during the flood";
    EXPECT_TRUE(!status->exited && status->code == SIGTERM) << status->describe();
    EXPECT_LT(took.count(), std::chrono::duration<double>(patience(1000ms)).count());
}

TEST_P(Floods, AfterTheFloodEscapeEndsTheProgramAndMemoryStaysNearItsStart) {
    Viewer viewer(shared_server().display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    // A whole round of the cycle first: frames still loading or shown the first time take
    // memory of their own.
    ASSERT_EQ(viewer.next_frames(viewer.frame_now().value_or(-1), 24, 2s).size(), 24u);
    const long before = resident_kb(viewer.app().pid());
    long during = 0;
    {
        Flood flood(shared_server().display_name(), viewer.window(), GetParam());
        for (int i = 0; i < 6; ++i) {
            std::this_thread::sleep_for(500ms);
            during = std::max(during, resident_kb(viewer.app().pid()));
        }
    }
    // Caught up: the cycle runs on.
    const auto caught_up = viewer.next_frames(viewer.frame_now().value_or(-1), 2, patience(5s));
    EXPECT_EQ(caught_up.size(), 2u) << "the cycle did not run on after the flood";
    const long after = resident_kb(viewer.app().pid());
    std::cout << name_of(GetParam()) << ": resident memory " << before << " kB before, up to "
              << during << " kB during, " << after << " kB after the flood\n";
    // Unbounded queues took hundreds of megabytes in a few seconds of flood. A cut queue grows
    // by what one read from a loaded server brings, and Xlib keeps what it once queued for reuse.
    constexpr long kMaxGrowthKb = 64 * 1024;
    EXPECT_LT(after - before, kMaxGrowthKb) << "the flood's events piled up in memory";

    const auto asked = Clock::now();
    const auto ended = viewer.end_with_escape(patience(5s));
    const std::chrono::duration<double> took = Clock::now() - asked;
    ASSERT_TRUE(ended) << "ESC did not end the program after the flood";
    EXPECT_TRUE(ended->exited && ended->code == 0) << ended->describe();
    EXPECT_LT(took.count(), std::chrono::duration<double>(patience(1000ms)).count());
}

INSTANTIATE_TEST_SUITE_P(Input, Floods,
                         ::testing::Values(FloodKind::KeyPresses, FloodKind::Exposures),
                         [](const ::testing::TestParamInfo<FloodKind>& param) {
                             return name_of(param.param);
                         });

// What a busy user and desktop send together, well above what a person does: keys, pointer
// movement over the picture and exposures, 5,000 a second. The cycle runs on throughout.
TEST(RealisticInput, FiveThousandMixedActionsASecondKeepTheCycleRunning) {
    Viewer viewer(shared_server().display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    // The pace in the middle of where the pointer will move, with no other input.
    viewer.move_to(250, 175);
    viewer.next_frame(viewer.frame_now().value_or(-1), 3s);
    const double quiet_rate = viewer.change_rate(2s);
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::thread sender([&] {
        XSession x(shared_server().display_name());
        ::Display* display = x.display();
        const KeyCode key = XKeysymToKeycode(display, XK_a);
        const XSession::Point origin = x.client_origin(viewer.window());
        XEvent expose{};
        expose.xexpose.type = Expose;
        expose.xexpose.window = viewer.window();
        expose.xexpose.width = 508;
        expose.xexpose.height = 382;
        const auto start = Clock::now();
        for (long i = 0; !stop; ++i) {
            switch (i % 3) {
            case 0:
                XTestFakeKeyEvent(display, key, True, CurrentTime);
                XTestFakeKeyEvent(display, key, False, CurrentTime);
                break;
            case 1:
                // Over the picture's middle, where the pace stays near the start-up one.
                XTestFakeMotionEvent(display, DefaultScreen(display),
                                     origin.x + 150 + static_cast<int>(i % 200),
                                     origin.y + 100 + static_cast<int>(i % 150), CurrentTime);
                break;
            default:
                XSendEvent(display, viewer.window(), False, ExposureMask, &expose);
                break;
            }
            XFlush(display);
            sent = i + 1;
            std::this_thread::sleep_until(start + std::chrono::microseconds((i + 1) * 200));
        }
    });
    std::this_thread::sleep_for(1s);
    const double rate = viewer.change_rate(3s);
    stop = true;
    sender.join();
    std::cout << sent << " actions sent; " << rate << " frame changes a second meanwhile, "
              << quiet_rate << " without them\n";
    EXPECT_GT(rate, quiet_rate / 3) << "the cycle did not keep running";
    const auto ended = viewer.end_with_escape(patience(5s));
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->exited && ended->code == 0) << ended->describe();
}

}  // namespace
}  // namespace window_test
