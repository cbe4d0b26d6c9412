// Pacing as a user sees it: runs the player in a PlayerWindow exactly as the program runs it (runs
// of frames timed by the X server where the window offers them, a pass at a time otherwise), steers
// it the way a user would, with pointer moves and a click sent through the X server (XTest), and
// watches the window from a connection and a thread of its own, grabbing it over MIT-SHM about
// every 0.5 ms and telling the frames apart. Prints for each wait k: who timed the frames (the
// server when the window offered to play more than one pass alone at that wait, else the
// program); the mean, median, shortest and longest period between frame changes seen on screen
// against (floor(k) + 1) x 100 ns plus, where the program shows each frame itself, the median
// time a show takes; the frames that went by on screen; the changes the grabs caught (fewer when
// frames last less than the time between grabs); the gaps left out because a grab came too late
// to count the frames; and the frame changes the program sent meanwhile. The grabs compete with
// the program and the X server for the processor. Runs on a private Xvfb of its own.
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/backend_choice.h"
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

struct Answer {
    std::chrono::nanoseconds delay;
    bool timed;  // whether the window times the frames itself
};

// Passes everything to the real window, its own playback of runs included, and notes how long
// each show the program makes takes and whether the window offered to time the frames itself.
class TimedWindow final : public player::BlockingWindow, private player::TimedPlayback {
public:
    explicit TimedWindow(player::BlockingWindow& inner) : inner_(inner) {
        shows_.reserve(1 << 20);
        answers_.reserve(1 << 20);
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
    player::WaitOutcome wait(std::chrono::nanoseconds duration) override {
        return inner_.wait(duration);
    }
    player::TimedPlayback* timed_playback() override {
        inner_timed_ = inner_.timed_playback();
        return inner_timed_ != nullptr ? this : nullptr;
    }

    std::size_t shows() { return size_of(shows_); }
    std::vector<Shown> shows_since(std::size_t from) { return entries_since(shows_, from); }
    std::size_t answers() { return size_of(answers_); }
    std::vector<Answer> answers_since(std::size_t from) { return entries_since(answers_, from); }

private:
    // The logs grow on the player's thread while the driver reads them.
    template <typename Entry>
    std::size_t size_of(const std::vector<Entry>& log) {
        const std::lock_guard lock(mutex_);
        return log.size();
    }
    template <typename Entry>
    std::vector<Entry> entries_since(const std::vector<Entry>& log, std::size_t from) {
        const std::lock_guard lock(mutex_);
        return {log.begin() + static_cast<std::ptrdiff_t>(from), log.end()};
    }

    bool can_time(std::chrono::nanoseconds delay) override {
        const bool timed = inner_timed_->can_time(delay);
        const std::lock_guard lock(mutex_);
        answers_.push_back({delay, timed});
        return timed;
    }
    player::PlayedRun play(player::PassPlan& plan, std::chrono::nanoseconds delay) override {
        return inner_timed_->play(plan, delay);
    }

    player::BlockingWindow& inner_;
    player::TimedPlayback* inner_timed_ = nullptr;
    std::mutex mutex_;
    std::vector<Shown> shows_;
    std::vector<Answer> answers_;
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
    std::vector<Answer> answers;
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
    const std::chrono::nanoseconds wait = player::duration_of(player::count_for(c.k));
    const bool server_timed = std::any_of(o.answers.begin(), o.answers.end(), [&](const Answer& a) {
        return a.delay == wait && a.timed;
    });
    const ScreenPace pace = pace_on_screen(o.changes);
    std::vector<double> show_costs;
    int changes_sent = 0;
    for (std::size_t i = 0; i < o.shows.size(); ++i) {
        show_costs.push_back(ms(o.shows[i].end - o.shows[i].start));
        changes_sent += i > 0 && o.shows[i].picture != o.shows[i - 1].picture ? 1 : 0;
    }
    const double wait_ms = ms(wait);
    const double show_ms = server_timed ? 0.0 : median(show_costs);
    const double expected = wait_ms + show_ms;
    const auto [lo, hi] = std::minmax_element(pace.periods.begin(), pace.periods.end());
    char show_column[16] = "-";
    char sent_column[16] = "-";
    if (!server_timed) {
        std::snprintf(show_column, sizeof show_column, "%.4f", show_ms);
        std::snprintf(sent_column, sizeof sent_column, "%d", changes_sent);
    }
    std::printf(
        "%-24s %8.0f %-7s %9.4f %7s %9.4f %9.4f %9.4f %8.4f %8.4f %+7.2f%% %6d %5zu %4d %6s\n",
        c.what.c_str(), c.k, server_timed ? "server" : "program", wait_ms, show_column, expected,
        pace.mean_ms, median(pace.periods), pace.periods.empty() ? 0.0 : *lo,
        pace.periods.empty() ? 0.0 : *hi, 100.0 * (pace.mean_ms - expected) / expected, pace.frames,
        o.changes.size(), pace.gaps, sent_column);
    if (pace.unknown > 0) {
        std::fprintf(stderr, "pacing-probe: %s: %d pictures seen matched no frame\n",
                     c.what.c_str(), pace.unknown);
    }
}

void drive(TimedWindow& timed, const std::string& display_name, double seconds_per_case) {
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
        const std::size_t shows_from = timed.shows();
        const std::size_t answers_from = timed.answers();
        const Clock::time_point start = Clock::now();
        const Clock::time_point stop = start + std::chrono::duration_cast<Clock::duration>(span);
        while (Clock::now() < stop) {
            during();
        }
        report(c, {watcher.changes_between(start, Clock::now()), timed.shows_since(shows_from),
                   timed.answers_since(answers_from)});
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

    std::printf("%-24s %8s %-7s %9s %7s %9s %9s %9s %8s %8s %8s %6s %5s %4s %6s\n", "case", "k",
                "timed", "wait_ms", "show_ms", "expect_ms", "mean_ms", "median_ms", "min_ms",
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
        unsetenv("WAYLAND_DISPLAY");
        display::PlayerWindow window(app::window_backends());
        window.take_frames_from(std::make_unique<frames::FrameLoader>(frames::embedded_frames()));
        window.show_window();
        TimedWindow timed(window);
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
