// Floods no device sends, from another client: key presses and exposures at the rates that once
// froze the program (30,000 and 150,000 a second), structure events sent in bulk, and pointer
// movement or wheel clicks that piled up while the program was stopped. It keeps answering:
// SIGTERM during the flood ends it at once, ESC during or after it ends it promptly, and the
// flood does not pile up in memory.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "viewer.h"

namespace window_test {
namespace {

// SentConfigureNotify: structure events any client may send the window, telling it nothing new.
// The ...WhileStopped floods start while the program is held stopped, so that the server keeps
// thousands of events for it to take in at once when it goes on; they go on afterwards.
// MotionWhileStopped: the pointer sweeps in and out of the window. WheelClicksWhileStopped: over
// the picture, where the wheel does nothing.
enum class FloodKind {
    KeyPresses,
    Exposures,
    SentConfigureNotify,
    MotionWhileStopped,
    WheelClicksWhileStopped
};

const char* name_of(FloodKind kind) {
    switch (kind) {
    case FloodKind::KeyPresses:
        return "KeyPresses";
    case FloodKind::Exposures:
        return "Exposures";
    case FloodKind::SentConfigureNotify:
        return "SentConfigureNotify";
    case FloodKind::MotionWhileStopped:
        return "MotionWhileStopped";
    case FloodKind::WheelClicksWhileStopped:
        return "WheelClicksWhileStopped";
    }
    return "?";
}

void PrintTo(FloodKind kind, std::ostream* out) {
    *out << name_of(kind);
}

// Key presses, exposures, sent events, movements or wheel clicks a second, sent in bursts of
// `burst` between round trips. Sent events come as a client sending in bulk sends them:
// thousands reach the program's queue at once.
struct Rate {
    int per_second;
    int burst;
};

Rate rate_of(FloodKind kind) {
    switch (kind) {
    case FloodKind::KeyPresses:
        return {30'000, 100};
    case FloodKind::Exposures:
        return {150'000, 100};
    case FloodKind::SentConfigureNotify:
        return {100'000, 10'000};
    case FloodKind::MotionWhileStopped:
        return {5'000, 100};
    case FloodKind::WheelClicksWhileStopped:
        return {5'000, 20};
    }
    return {0, 1};
}

// How long the program is held stopped at the start of a ...WhileStopped flood, while 7,500
// movements or wheel clicks pile up for it.
constexpr auto kHeldFor = 1500ms;

// Sends a flood to the viewer's window from a connection of its own until destroyed; the
// constructor holds the program stopped for the first kHeldFor of a ...WhileStopped flood.
class Flood {
public:
    Flood(const std::string& display_name, Viewer& viewer, FloodKind kind) {
        const bool holds =
            kind == FloodKind::MotionWhileStopped || kind == FloodKind::WheelClicksWhileStopped;
        if (holds) {
            viewer.app().suspend();
        }
        thread_ = std::thread([this, display_name, window = viewer.window(), kind] {
            run(display_name, window, kind);
        });
        if (holds) {
            std::this_thread::sleep_for(kHeldFor);
            viewer.app().resume();
        }
    }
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
        const int screen = DefaultScreen(display);
        const XSession::Point origin = x.client_origin(window);
        // A letter: typed text that no command uses.
        const KeyCode key = XKeysymToKeycode(display, XK_a);
        XEvent expose{};
        expose.xexpose.type = Expose;
        expose.xexpose.window = window;
        expose.xexpose.width = 508;
        expose.xexpose.height = 382;
        // The window's own place and size, as a window manager sends them: nothing changes.
        XEvent configure{};
        configure.xconfigure.type = ConfigureNotify;
        configure.xconfigure.event = window;
        configure.xconfigure.window = window;
        configure.xconfigure.x = origin.x;
        configure.xconfigure.y = origin.y;
        configure.xconfigure.width = 512;
        configure.xconfigure.height = 384;
        if (kind == FloodKind::WheelClicksWhileStopped) {
            XTestFakeMotionEvent(display, screen, origin.x + 256, origin.y + 192, CurrentTime);
        }
        const Rate rate = rate_of(kind);
        const auto start = Clock::now();
        // Only while the window is there: a window manager takes wheel clicks over the desktop
        // as requests to switch desktops, and would still be busy with them in the next test.
        while (!stop_ && x.viewable(window)) {
            for (int i = 0; i < rate.burst; ++i) {
                switch (kind) {
                case FloodKind::KeyPresses:
                    XTestFakeKeyEvent(display, key, True, CurrentTime);
                    XTestFakeKeyEvent(display, key, False, CurrentTime);
                    break;
                case FloodKind::Exposures:
                    XSendEvent(display, window, False, ExposureMask, &expose);
                    break;
                case FloodKind::SentConfigureNotify:
                    XSendEvent(display, window, False, StructureNotifyMask, &configure);
                    break;
                case FloodKind::MotionWhileStopped: {
                    // Across the window from 40 pixels left of it to 40 right of it.
                    const long step = sent_ + i;
                    XTestFakeMotionEvent(
                        display, screen, origin.x - 40 + static_cast<int>(step * 7 % 592),
                        origin.y + 40 + static_cast<int>(step * 3 % 300), CurrentTime);
                    break;
                }
                case FloodKind::WheelClicksWhileStopped: {
                    const unsigned button = i % 2 == 0 ? 4 : 5;  // up and down
                    XTestFakeButtonEvent(display, button, True, CurrentTime);
                    XTestFakeButtonEvent(display, button, False, CurrentTime);
                    break;
                }
                }
            }
            // A round trip now and then keeps the flood within what the server takes.
            XSync(display, False);
            sent_ += rate.burst;
            std::this_thread::sleep_until(
                start + std::chrono::microseconds(sent_ * 1'000'000 / rate.per_second));
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<long> sent_{0};
    std::thread thread_;
};

// "" while the program runs; otherwise how it ended and what it wrote.
std::string still_running(Viewer& viewer) {
    const auto status = viewer.app().wait_for_exit(0ms);
    return status ? "the program ended with " + status->describe() +
                        "; its stderr: " + viewer.app().stderr_text()
                  : "";
}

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

// How the program ended when asked during a flood of `kind`, after `settle` of it, and how long
// after the asking. Fails the test at once if the flood alone ended it.
struct EndedDuringFlood {
    std::optional<ExitStatus> status;
    std::chrono::duration<double> took{};
};
EndedDuringFlood end_during_flood(Viewer& viewer, FloodKind kind, std::chrono::milliseconds settle,
                                  std::chrono::milliseconds timeout, const char* asked_how,
                                  const std::function<void()>& ask) {
    EndedDuringFlood ended;
    Flood flood(shared_server().display_name(), viewer, kind);
    std::this_thread::sleep_for(settle);
    const std::string running = still_running(viewer);
    EXPECT_EQ(running, "");
    if (!running.empty()) {
        return ended;
    }
    const auto asked = Clock::now();
    ask();
    ended.status = viewer.app().wait_for_exit(timeout);
    ended.took = Clock::now() - asked;
    std::cout << name_of(kind) << ": " << flood.sent() << " sent; " << asked_how
              << " ended the program " << ended.took.count() * 1000 << " ms after it\n";
    return ended;
}

TEST_P(Floods, SigtermDuringTheFloodEndsTheProgramAtOnce) {
    Viewer viewer(shared_server().display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    const EndedDuringFlood ended =
        end_during_flood(viewer, GetParam(), 2s, patience(10s), "SIGTERM", [&] {
            EXPECT_EQ(viewer.app().stderr_text(), "");
            kill(viewer.app().pid(), SIGTERM);
        });
    ASSERT_TRUE(ended.status) << "SIGTERM did not end the program during the flood";
    EXPECT_TRUE(!ended.status->exited && ended.status->code == SIGTERM) << ended.status->describe();
    EXPECT_LT(ended.took.count(), std::chrono::duration<double>(patience(1000ms)).count());
}

TEST_P(Floods, EscapeDuringTheFloodEndsTheProgramWithinASecond) {
    Viewer viewer(shared_server().display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    const EndedDuringFlood ended = end_during_flood(viewer, GetParam(), 1s, patience(5s), "ESC",
                                                    [&] { viewer.x().type(XK_Escape); });
    ASSERT_TRUE(ended.status) << "ESC did not end the program during the flood";
    EXPECT_TRUE(ended.status->exited && ended.status->code == 0) << ended.status->describe();
    EXPECT_LT(ended.took.count(), std::chrono::duration<double>(patience(1000ms)).count());
    EXPECT_EQ(viewer.app().stderr_text(), "");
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
        Flood flood(shared_server().display_name(), viewer, GetParam());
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
    EXPECT_EQ(viewer.app().stderr_text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Input, Floods,
    ::testing::Values(FloodKind::KeyPresses, FloodKind::Exposures, FloodKind::SentConfigureNotify,
                      FloodKind::MotionWhileStopped, FloodKind::WheelClicksWhileStopped),
    [](const ::testing::TestParamInfo<FloodKind>& param) { return name_of(param.param); });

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
