// Starts a program on a headless sway session that bench/compare-wayland started, and watches
// its window from outside, the way a user sees it: how long until the window shows a picture,
// how much CPU the program and the compositor's processes use together during steady playback,
// the program's peak resident memory, and how often the picture changes. The window is found
// through sway's IPC (by the program's pid) and read with grim, one screenshot at a time, both
// through the Wayland test harness. Prints one line of key=value figures on stdout.
//
// The CPU is counted while nothing takes screenshots: each one costs the compositor a copy of
// the output. The picture changes are counted after that, over screenshots taken back to back.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "piped_process.h"
#include "probe_common.h"
#include "screenshot.h"
#include "sway_session.h"

namespace {

using window_test::Clock;
using window_test::SwayView;

struct Options : ProbeOptions {
    Options() : ProbeOptions(3.0) {}

    double idle_s = 3.0;
    double pace_s = 10.0;
    pid_t compositor = 0;
    pid_t x_server = 0;    // the compositor's X server, counted with it
    std::string ipc_path;  // sway's IPC socket (SWAYSOCK)
};

constexpr const char* kUsage =
    "usage: wayland-probe --compositor PID [--x-server PID] [--idle S] [--settle S]\n"
    "                     [--measure S] [--pace S] [--timeout S] [--log FILE]\n"
    "                     [--periods FILE] -- COMMAND [ARGS...]\n"
    "SWAYSOCK names the session's IPC socket; grim finds it through WAYLAND_DISPLAY\n";

Options parse(int argc, char** argv) {
    Options o;
    const auto pid_of = [](const char* value) { return static_cast<pid_t>(std::atol(value)); };
    read_probe_options(argc, argv, kUsage, o,
                       {{"--idle", [&](const char* value) { o.idle_s = std::atof(value); }},
                        {"--pace", [&](const char* value) { o.pace_s = std::atof(value); }},
                        {"--compositor", [&](const char* value) { o.compositor = pid_of(value); }},
                        {"--x-server", [&](const char* value) { o.x_server = pid_of(value); }}});
    const char* ipc_path = std::getenv("SWAYSOCK");
    if (o.compositor <= 0 || ipc_path == nullptr) {
        exit_with_usage(kUsage);
    }
    o.ipc_path = ipc_path;
    return o;
}

// NAME=value of the probe's own settings among `names`: how its children reach the session.
std::vector<std::string> own_settings(std::initializer_list<const char*> names) {
    std::vector<std::string> settings;
    for (const char* name : names) {
        if (const char* value = std::getenv(name)) {
            settings.push_back(std::string(name) + "=" + value);
        }
    }
    return settings;
}

// The visible window of `pid` with a content area, if sway shows one now.
std::optional<SwayView> shown_view(const std::string& ipc_path, pid_t pid) {
    const std::string tree = window_test::sway_request(ipc_path, window_test::SwayMessage::GetTree);
    if (tree.empty()) {
        throw std::runtime_error("sway did not answer on its IPC socket " + ipc_path);
    }
    std::optional<SwayView> view = window_test::find_view(window_test::Json::parse(tree), pid);
    if (!view || !view->visible || view->width <= 0 || view->height <= 0) {
        return std::nullopt;
    }
    return view;
}

// A picture rather than an empty or one-colour window: at least 32 colours on a 64 x 48 grid
// of samples, as the X11 probe decides.
bool shows_picture(const std::vector<std::uint32_t>& pixels, const SwayView& view) {
    std::vector<std::uint32_t> samples;
    for (int gy = 0; gy < 48; ++gy) {
        for (int gx = 0; gx < 64; ++gx) {
            const int x = gx * view.width / 64;
            const int y = gy * view.height / 48;
            const int at = y * view.width + x;
            samples.push_back(pixels[static_cast<std::size_t>(at)]);
        }
    }
    std::sort(samples.begin(), samples.end());
    return std::unique(samples.begin(), samples.end()) - samples.begin() >= 32;
}

// FNV-1a over the red, green and blue bytes of each pixel, as grim gives them. Byte by byte on
// purpose: a screenshot waits for the output's next frame, so the time spent here between two
// shows in shot_median_ms.
std::uint64_t hash(const std::vector<std::uint32_t>& pixels) {
    std::uint64_t h = 1469598103934665603ull;
    for (const std::uint32_t pixel : pixels) {
        for (const int shift : {16, 8, 0}) {
            h = (h ^ ((pixel >> shift) & 0xFFu)) * 1099511628211ull;
        }
    }
    return h;
}

double x_server_run_seconds(const Options& o) {
    return o.x_server > 0 ? thread_run_seconds(o.x_server) : 0.0;
}

int run(const Options& o) {
    const std::vector<std::string> grim_environment =
        window_test::session_environment(own_settings({"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY"}));
    const auto screenshot = [&](const SwayView& view) {
        return window_test::try_screenshot(grim_environment, view.x, view.y, view.width,
                                           view.height);
    };

    // What the compositor spends with no window at all: the headless output still ticks at its
    // refresh rate, which a compositor driving a screen would not do without a change to show.
    const double idle_before = thread_run_seconds(o.compositor) + x_server_run_seconds(o);
    const Clock::time_point idle_start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(o.idle_s));
    const double idle_after = thread_run_seconds(o.compositor) + x_server_run_seconds(o);
    const double idle_percent = 100.0 * (idle_after - idle_before) /
                                std::chrono::duration<double>(Clock::now() - idle_start).count();

    // The harness starts a program with none of the probe's display settings: the session's
    // Wayland display is handed on, and each command drops or sets the rest itself.
    window_test::AppProcess::Options process;
    process.extra_env = own_settings({"WAYLAND_DISPLAY"});
    WatchedProgram program(o, process);
    const pid_t pid = program.pid();

    // Until the first picture: the window looked for and its area read, a millisecond apart.
    std::optional<SwayView> view;
    const auto first_picture = program.wait_for_picture(std::chrono::milliseconds(1), [&] {
        // Asked again each time: a window may move once it is placed.
        view = shown_view(o.ipc_path, pid);
        if (!view) {
            return false;
        }
        const auto image = screenshot(*view);
        return image && shows_picture(*image, *view);
    });

    // The CPU over steady playback, with nothing else asking the compositor for anything.
    std::this_thread::sleep_for(std::chrono::duration<double>(o.settle_s));
    const double own_before = thread_run_seconds(pid);
    const double compositor_before = thread_run_seconds(o.compositor);
    const double x_server_before = x_server_run_seconds(o);
    const Clock::time_point measure_start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(o.measure_s));
    const double own_after = thread_run_seconds(pid);
    const double compositor_after = thread_run_seconds(o.compositor);
    const double x_server_after = x_server_run_seconds(o);
    const double measured_s = std::chrono::duration<double>(Clock::now() - measure_start).count();

    // The picture changes, over screenshots taken back to back.
    view = shown_view(o.ipc_path, pid);
    if (!view) {
        program.fail("has no window after the first picture");
    }
    ChangeCounter changes;
    std::vector<double> shot_ms;
    const auto pace_end = Clock::now() + std::chrono::duration<double>(o.pace_s);
    while (Clock::now() < pace_end) {
        const Clock::time_point asked = Clock::now();
        const auto image = screenshot(*view);
        const Clock::time_point taken = Clock::now();
        if (!image) {
            program.fail("window could not be read during playback");
        }
        shot_ms.push_back(ms_between(asked, taken));
        changes.see(hash(*image), taken);
    }
    if (program.has_exited()) {
        program.fail("ended during playback");
    }
    const long peak_kb = peak_resident_kb(pid);
    program.end();

    const PictureChanges seen = changes.figures(o.periods_path);
    const double own_percent = 100.0 * (own_after - own_before) / measured_s;
    const double sway_percent = 100.0 * (compositor_after - compositor_before) / measured_s;
    const double x_server_percent = 100.0 * (x_server_after - x_server_before) / measured_s;
    const double compositor_percent = sway_percent + x_server_percent;
    std::printf(
        "first_picture_ms=%.2f cpu_ns_percent=%.4f sway_cpu_percent=%.4f "
        "x_server_cpu_percent=%.4f compositor_cpu_percent=%.4f "
        "total_cpu_percent=%.4f compositor_idle_percent=%.4f above_idle_cpu_percent=%.4f "
        "peak_rss_kb=%ld changes=%zu changes_per_s=%.3f "
        "period_median_ms=%.2f period_min_ms=%.2f period_max_ms=%.2f shot_median_ms=%.2f "
        "shots=%zu window=%dx%d\n",
        ms_between(program.started(), first_picture), own_percent, sway_percent, x_server_percent,
        compositor_percent, own_percent + compositor_percent, idle_percent,
        own_percent + compositor_percent - idle_percent, peak_kb, seen.count, seen.per_second,
        seen.period_median_ms, seen.period_min_ms, seen.period_max_ms, median(shot_ms),
        shot_ms.size(), view->width, view->height);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return run_probe("wayland-probe", [&] { return run(parse(argc, argv)); });
}
