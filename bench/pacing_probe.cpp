// Pacing as a user sees it: runs the player in a PlayerWindow exactly as the program runs it, a
// step and then the window's wait, steers it the way a user would, with pointer moves and a click
// sent through the X server (XTest), and watches the window from a connection and a thread of its
// own, grabbing it over MIT-SHM about every 0.5 ms and telling the frames apart. Prints for each
// wait k, against the wait of (floor(k) + 1) x 100 ns: the median time a show takes and the mean
// period between the program's shows, by its own clock; the mean, median, shortest and longest
// period between frame changes seen on screen; the frames that went by on screen, the changes the
// grabs caught (fewer when frames last less than the time between grabs), the gaps left out
// because a grab came too late to count the frames, and the frame changes the program sent
// meanwhile. The grabs compete with the program and the X server for the processor. Runs on a
// private Xvfb of its own.
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/window_systems.h"
#include "display/caption.h"
#include "display/picture_geometry.h"
#include "display/player_window.h"
#include "frames/embedded_frames.h"
#include "frames/frame_loader.h"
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

// Passes everything to the real window and notes when each show the program makes starts and
// ends, and which picture it shows.
class RecordingWindow final : public player::Window {
public:
    explicit RecordingWindow(display::PlayerWindow& inner) : inner_(inner) {
        shows_.reserve(1 << 20);
    }

    player::PictureRef holder_picture(int holder) override { return inner_.holder_picture(holder); }
    void show(player::PictureRef picture) override {
        const Clock::time_point start = Clock::now();
        inner_.show(picture);
        const Clock::time_point end = Clock::now();
        const std::lock_guard lock(mutex_);
        shows_.push_back({start, end, picture.id});
    }
    void take_pending_events(std::vector<player::Event>& events) override {
        inner_.take_pending_events(events);
    }

    // The log grows on the player's thread while the driver reads it.
    std::size_t shows() {
        const std::lock_guard lock(mutex_);
        return shows_.size();
    }
    std::vector<Shown> shows_since(std::size_t from) {
        const std::lock_guard lock(mutex_);
        return {shows_.begin() + static_cast<std::ptrdiff_t>(from), shows_.end()};
    }

private:
    display::PlayerWindow& inner_;
    std::mutex mutex_;
    std::vector<Shown> shows_;
};

using window_test::ScreenWatcher;
using Change = window_test::ScreenChange;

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

// Frames stepped between two pictures seen one after the other: forwards or backwards, the
// shorter way round the cycle; 1 when either picture matched no frame.
int frames_stepped(int from, int to) {
    if (from < 0 || to < 0) {
        return 1;
    }
    const int forwards = (to - from + player::kFrameCount) % player::kFrameCount;
    return std::min(forwards, player::kFrameCount - forwards);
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

struct Observed {
    std::vector<Change> changes;
    std::vector<Shown> shows;
};

// What the grabs saw of a case: the period of each frame on screen, their mean, how many
// frames went by and how many stretches were left out.
struct ScreenPace {
    std::vector<double> periods;
    double mean_ms = 0.0;
    int frames = 0;
    int gaps = 0;
    int unknown = 0;
};

// Frames shown too briefly for a grab to catch still count: a grab that finds the picture
// several frames on spreads the time since the last change over them. A grab so late that half
// the cycle may have passed cannot tell how many frames did: that stretch is left out.
ScreenPace pace_on_screen(const std::vector<Change>& changes) {
    struct Stretch {
        double ms;
        int frames;
    };
    ScreenPace pace;
    std::vector<Stretch> stretches;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        pace.unknown += changes[i].frame < 0 ? 1 : 0;
        const int stepped = i > 0 ? frames_stepped(changes[i - 1].frame, changes[i].frame) : 0;
        if (stepped > 0) {
            stretches.push_back({ms(changes[i].seen - changes[i - 1].seen), stepped});
            pace.periods.push_back(stretches.back().ms / stepped);
        }
    }
    const double typical = median(pace.periods);
    pace.periods.clear();
    double counted_ms = 0.0;
    for (const Stretch& stretch : stretches) {
        if (stretch.ms > typical * player::kFrameCount / 2) {
            ++pace.gaps;
            continue;
        }
        pace.periods.push_back(stretch.ms / stretch.frames);
        counted_ms += stretch.ms;
        pace.frames += stretch.frames;
    }
    pace.mean_ms = pace.frames > 0 ? counted_ms / pace.frames : 0.0;
    return pace;
}

void report(const Case& c, const Observed& o) {
    const double wait_ms = ms(player::duration_of(player::count_for(c.k)));
    const ScreenPace pace = pace_on_screen(o.changes);
    std::vector<double> show_costs;
    int changes_sent = 0;
    for (std::size_t i = 0; i < o.shows.size(); ++i) {
        show_costs.push_back(ms(o.shows[i].end - o.shows[i].start));
        changes_sent += i > 0 && o.shows[i].picture != o.shows[i - 1].picture ? 1 : 0;
    }
    // The program's own pace, from its clock: one show a pass, whether the picture changed or not.
    const double pass_ms = o.shows.size() > 1 ? ms(o.shows.back().start - o.shows.front().start) /
                                                    static_cast<double>(o.shows.size() - 1)
                                              : 0.0;
    const auto [lo, hi] = std::minmax_element(pace.periods.begin(), pace.periods.end());
    std::printf(
        "%-24s %8.0f %9.4f %7.4f %9.4f %+8.3f%% %9.4f %9.4f %8.4f %8.4f %+8.3f%% %6d %5zu %4d "
        "%6d\n",
        c.what.c_str(), c.k, wait_ms, median(show_costs), pass_ms,
        100.0 * (pass_ms - wait_ms) / wait_ms, pace.mean_ms, median(pace.periods),
        pace.periods.empty() ? 0.0 : *lo, pace.periods.empty() ? 0.0 : *hi,
        100.0 * (pace.mean_ms - wait_ms) / wait_ms, pace.frames, o.changes.size(), pace.gaps,
        changes_sent);
    if (pace.unknown > 0) {
        std::fprintf(stderr, "pacing-probe: %s: %d pictures seen matched no frame\n",
                     c.what.c_str(), pace.unknown);
    }
}

void drive(RecordingWindow& recording, const std::string& display_name, double seconds_per_case) {
    window_test::XSession x(display_name);
    const Window window = x.find_window_of(getpid(), std::chrono::seconds(5));
    if (window == 0) {
        throw std::runtime_error("the window did not appear on the X display");
    }
    ScreenWatcher watcher(display_name, window);
    auto move_to = [&](int client_x, int client_y) {
        x.move_pointer_to_client(window, client_x, client_y);
    };
    // Long enough for 20 periods of the slowest pace and never shorter than seconds_per_case.
    auto measure = [&](const Case& c, const auto& during) {
        const double period_s =
            std::max(static_cast<double>(player::count_for(c.k)) * 100e-9, 1e-4);
        const auto span = std::chrono::duration<double>(std::max(seconds_per_case, 22 * period_s));
        std::this_thread::sleep_for(std::chrono::duration<double>(3 * period_s + 0.05));
        const std::size_t shows_from = recording.shows();
        const Clock::time_point start = Clock::now();
        const Clock::time_point stop = start + std::chrono::duration_cast<Clock::duration>(span);
        while (Clock::now() < stop) {
            during();
        }
        report(c,
               {watcher.changes_between(start, Clock::now()), recording.shows_since(shows_from)});
    };
    auto idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };

    // Every frame is told apart once during the first cycle, before any measuring.
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(20);
    while (watcher.frames_known() < static_cast<std::size_t>(player::kFrameCount)) {
        if (Clock::now() > give_up) {
            throw std::runtime_error("only " + std::to_string(watcher.frames_known()) +
                                     " of the 24 frames were seen on screen during start-up");
        }
        idle();
    }

    std::printf("%-24s %8s %9s %7s %9s %9s %9s %9s %8s %8s %9s %6s %5s %4s %6s\n", "case", "k",
                "wait_ms", "show_ms", "pass_ms", "pass_off", "mean_ms", "median_ms", "min_ms",
                "max_ms", "off", "frames", "seen", "gaps", "sent");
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
    watcher.stop();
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
        // The program's own X11 window, whatever else this build has.
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        display::PlayerWindow window(app::open_window(display::kCaption));
        window.take_frames_from(std::make_unique<frames::FrameLoader>(frames::embedded_frames()));
        window.show_window();
        RecordingWindow recording(window);
        player::Player player(recording, input::dispatch);
        std::thread driver([&] {
            try {
                drive(recording, server.display_name(), seconds_per_case);
            } catch (const std::exception& failure) {
                // The player only ends on an end request, which the driver can no longer send.
                std::fprintf(stderr, "pacing-probe: %s\n", failure.what());
                std::_Exit(1);
            }
        });
        // As the window's own run() does: a step with no wait is followed at once by the next.
        player::run_to_end(player, [&](std::chrono::nanoseconds wait) {
            return wait <= std::chrono::nanoseconds::zero() || window.wait(wait);
        });
        driver.join();
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "pacing-probe: %s\n", failure.what());
        return 1;
    }
}
