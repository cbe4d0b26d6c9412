// Pacing of the real frame loop in the real window: runs the player in a Form1 and steers it
// the way a user would, with pointer moves and a click sent through the X server (XTest), and
// times every pass. Prints, for each wait k, the period between frame changes against
// (floor(k) + 1) x 100 ns plus the time a show takes. Runs on a private Xvfb of its own.
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "display/embedded_frames.h"
#include "display/form1.h"
#include "display/frame_loader.h"
#include "display/picture_geometry.h"
#include "input/dispatch.h"
#include "input/mouse_handler.h"
#include "player/frame_delay.h"
#include "player/player.h"
#include "x_harness.h"

namespace {

using window_test::Clock;

struct Shown {
    Clock::time_point start;
    Clock::time_point end;
    std::uint32_t picture;
};

// Passes everything to the real window and notes when each show starts and ends.
class TimedWindow final : public player::Window {
public:
    explicit TimedWindow(player::Window& inner) : inner_(inner) { log_.reserve(1 << 20); }

    player::PictureRef holder_picture(int holder) override { return inner_.holder_picture(holder); }
    void show(player::PictureRef picture) override {
        const Clock::time_point start = Clock::now();
        inner_.show(picture);
        const Clock::time_point end = Clock::now();
        const std::lock_guard lock(mutex_);
        log_.push_back({start, end, picture.id});
    }
    void take_pending_events(std::vector<player::Event>& events) override {
        inner_.take_pending_events(events);
    }
    player::WaitOutcome wait(std::chrono::nanoseconds duration) override {
        return inner_.wait(duration);
    }

    std::size_t shows() {
        const std::lock_guard lock(mutex_);
        return log_.size();
    }
    std::vector<Shown> shows_between(std::size_t from, std::size_t to) {
        const std::lock_guard lock(mutex_);
        return {log_.begin() + static_cast<std::ptrdiff_t>(from),
                log_.begin() + static_cast<std::ptrdiff_t>(to)};
    }

private:
    player::Window& inner_;
    std::mutex mutex_;
    std::vector<Shown> log_;
};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The pace a pointer move to client pixel (x, y) sets outside scrub mode.
double pace_at(int x, int y) {
    const display::UserPoint p = display::to_user_scale(x, y);
    return static_cast<double>(
        static_cast<float>(static_cast<double>(p.x) * 20.0 * static_cast<double>(p.y)));
}

struct Case {
    std::string what;
    double k;
};

void report(const Case& c, const std::vector<Shown>& shown) {
    std::vector<double> change_periods;
    std::vector<double> show_costs;
    const Shown* last_change = nullptr;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        show_costs.push_back(ms(shown[i].end - shown[i].start));
        if (i > 0 && shown[i].picture != shown[i - 1].picture) {
            if (last_change != nullptr) {
                change_periods.push_back(ms(shown[i].end - last_change->end));
            }
            last_change = &shown[i];
        }
    }
    const double wait_ms = ms(player::duration_of(player::count_for(c.k)));
    const double show_ms = median(show_costs);
    const double expected = wait_ms + show_ms;
    const double measured = median(change_periods);
    const auto [lo, hi] = std::minmax_element(change_periods.begin(), change_periods.end());
    std::printf("%-26s %12.0f %10.4f %8.4f %10.4f %10.4f %8.4f %8.4f %+8.2f%% %6zu\n",
                c.what.c_str(), c.k, wait_ms, show_ms, expected, measured,
                change_periods.empty() ? 0.0 : *lo, change_periods.empty() ? 0.0 : *hi,
                100.0 * (measured - expected) / expected, change_periods.size());
}

void drive(TimedWindow& timed, const std::string& display_name, double seconds_per_case) {
    window_test::XSession x(display_name);
    const Window window = x.find_window_of(getpid(), std::chrono::seconds(5));
    if (window == 0) {
        throw std::runtime_error("the window did not appear on the X display");
    }
    auto move_to = [&](int client_x, int client_y) {
        x.move_pointer_to_client(window, client_x, client_y);
    };
    // Long enough for 20 periods of the slowest pace and never shorter than seconds_per_case.
    auto measure = [&](const Case& c, const auto& during) {
        const double period_s =
            std::max(static_cast<double>(player::count_for(c.k)) * 100e-9, 1e-4);
        const auto span = std::chrono::duration<double>(std::max(seconds_per_case, 22 * period_s));
        std::this_thread::sleep_for(std::chrono::duration<double>(3 * period_s + 0.05));
        const std::size_t from = timed.shows();
        const Clock::time_point stop =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(span);
        while (Clock::now() < stop) {
            during();
        }
        report(c, timed.shows_between(from, timed.shows()));
    };
    auto idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };

    std::printf("%-26s %12s %10s %8s %10s %10s %8s %8s %9s %6s\n", "case", "k", "wait_ms",
                "show_ms", "expect_ms", "median_ms", "min_ms", "max_ms", "off", "n");
    measure({"start-up", player::kStartUpCounts}, idle);
    const int positions[][2] = {{500, 380}, {300, 200}, {100, 100}, {30, 30}, {10, 10}};
    for (const auto& p : positions) {
        move_to(p[0], p[1]);
        measure({"pointer at (" + std::to_string(p[0]) + "," + std::to_string(p[1]) + ")",
                 pace_at(p[0], p[1])},
                idle);
    }
    // A click turns scrub mode on; from then on every move downwards steps one frame forward,
    // so the pointer keeps moving down to give each pass a step.
    move_to(250, 10);
    x.click();
    int y = 10;
    measure({"scrub, pointer moving", input::kScrubCounts}, [&] {
        y = y < 370 ? y + 1 : 10;
        move_to(250, y);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    std::fflush(stdout);
    x.type(XK_Escape);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const double seconds_per_case = argc > 1 ? std::atof(argv[1]) : 3.0;
        // No window manager; the pointer starts outside where the window opens.
        const window_test::XvfbServer server;
        {
            window_test::XSession x(server.display_name());
            x.move_pointer_to_screen(x.screen_width() - 1, x.screen_height() - 1);
        }
        setenv("DISPLAY", server.display_name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        display::Form1 form;
        form.take_frames_from(std::make_unique<display::FrameLoader>(display::embedded_frames()));
        form.show_window();
        TimedWindow timed(form);
        player::Player player(timed, input::dispatch);
        std::thread driver([&] {
            try {
                drive(timed, server.display_name(), seconds_per_case);
            } catch (const std::exception& failure) {
                // The player loop only ends on an end request, which the driver can no longer send.
                std::fprintf(stderr, "pacing-probe: %s\n", failure.what());
                std::_Exit(1);
            }
        });
        player.on_activate();
        driver.join();
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "pacing-probe: %s\n", failure.what());
        return 1;
    }
}
