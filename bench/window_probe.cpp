// Starts a program on a private Xvfb server and watches its window from outside, the way a
// user sees it: how long until the window shows a picture, how much CPU the program uses
// and how often the picture changes during steady playback, its peak resident memory and the
// most pixmap memory it holds in the X server meanwhile.
// Prints one line of key=value figures on stdout.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "probe_common.h"
#include "server_pixmaps.h"
#include "x_harness.h"

namespace {

using window_test::Clock;

struct Options : ProbeOptions {
    Options() : ProbeOptions(2.0) {}

    int start_poll_us = 500;
    int sample_poll_us = 2000;
    std::string screen = "1280x1024x24";
};

constexpr const char* kUsage =
    "usage: window-probe [--settle S] [--measure S] [--timeout S] [--poll-us N]\n"
    "                    [--screen WxHxD] [--log FILE] [--periods FILE] -- COMMAND [ARGS...]\n";

Options parse(int argc, char** argv) {
    Options o;
    read_probe_options(
        argc, argv, kUsage, o,
        {{"--poll-us", [&](const char* value) { o.sample_poll_us = std::atoi(value); }},
         {"--screen", [&](const char* value) { o.screen = value; }}});
    return o;
}

int run(const Options& o) {
    // A bare server of its own: no window manager, so the program's window is a child of the
    // root, and no other program's drawing competes with it.
    const window_test::XvfbServer server(o.screen);
    window_test::XSession x(server.display_name());
    Display* display = x.display();
    const Window root = x.root();
    XSelectInput(display, root, SubstructureNotifyMask);
    x.sync();
    window_test::WindowGrabber grabber(display);

    window_test::AppProcess::Options process;
    process.display = server.display_name();
    WatchedProgram program(o, process);
    const pid_t pid = program.pid();

    Window window = 0;
    const auto first_picture =
        program.wait_for_picture(std::chrono::microseconds(o.start_poll_us), [&] {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == MapNotify && event.xmap.event == root &&
                    event.xmap.override_redirect == 0) {
                    window = event.xmap.window;
                    grabber.forget();
                } else if (event.type == ConfigureNotify && event.xconfigure.window == window) {
                    grabber.forget();
                }
            }
            return window != 0 && grabber.grab(window) && grabber.shows_picture();
        });

    std::this_thread::sleep_for(std::chrono::duration<double>(o.settle_s));
    const double cpu_before = cpu_seconds(pid);
    const double run_before = thread_run_seconds(pid);
    const Clock::time_point measure_start = Clock::now();
    const auto measure_end = measure_start + std::chrono::duration<double>(o.measure_s);
    ChangeCounter changes;
    // A round trip each, so asked every 100 ms rather than at every poll.
    long long pixmap_bytes = server_pixmap_bytes(display, window);
    auto next_pixmap_query = measure_start + std::chrono::milliseconds(100);
    while (Clock::now() < measure_end) {
        if (Clock::now() >= next_pixmap_query) {
            pixmap_bytes = std::max(pixmap_bytes, server_pixmap_bytes(display, window));
            next_pixmap_query += std::chrono::milliseconds(100);
        }
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ConfigureNotify && event.xconfigure.window == window) {
                grabber.forget();
            }
        }
        if (grabber.grab(window)) {
            // Hashed first: a change is timed once its picture is known, whatever order a
            // call's arguments are worked out in.
            const std::uint64_t picture_hash = grabber.hash();
            changes.see(picture_hash, Clock::now());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(o.sample_poll_us));
    }
    const Clock::time_point measure_stop = Clock::now();
    if (program.has_exited()) {
        program.fail("ended during playback");
    }
    const double cpu_after = cpu_seconds(pid);
    const double run_after = thread_run_seconds(pid);
    const long peak_kb = peak_resident_kb(pid);
    pixmap_bytes = std::max(pixmap_bytes, server_pixmap_bytes(display, window));
    program.end();

    const double measured_s = std::chrono::duration<double>(measure_stop - measure_start).count();
    const PictureChanges seen = changes.figures(o.periods_path);
    std::printf(
        "first_picture_ms=%.2f cpu_percent=%.3f cpu_ns_percent=%.4f peak_rss_kb=%ld changes=%zu "
        "x_pixmap_kb=%lld changes_per_s=%.3f period_median_ms=%.2f period_min_ms=%.2f "
        "period_max_ms=%.2f\n",
        ms_between(program.started(), first_picture), 100.0 * (cpu_after - cpu_before) / measured_s,
        100.0 * (run_after - run_before) / measured_s, peak_kb, seen.count,
        pixmap_bytes < 0 ? -1 : pixmap_bytes / 1024, seen.per_second, seen.period_median_ms,
        seen.period_min_ms, seen.period_max_ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return run_probe("window-probe", [&] { return run(parse(argc, argv)); });
}
