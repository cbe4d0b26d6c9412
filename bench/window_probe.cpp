// Starts a program on a private Xvfb server and watches its window from outside, the way a
// user sees it: how long until the window shows a picture, how much CPU the program uses
// and how often the picture changes during steady playback, its peak resident memory and the
// most pixmap memory it holds in the X server meanwhile.
// Prints one line of key=value figures on stdout.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "server_pixmaps.h"
#include "x_harness.h"

namespace {

using window_test::Clock;

struct Options {
    double settle_s = 2.0;
    double measure_s = 10.0;
    double timeout_s = 30.0;
    int start_poll_us = 500;
    int sample_poll_us = 2000;
    const char* log_path = "/dev/null";
    const char* periods_path = nullptr;
    std::string screen = "1280x1024x24";
    std::vector<std::string> command;
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: window-probe [--settle S] [--measure S] [--timeout S] [--poll-us N]\n"
                 "                    [--screen WxHxD] [--log FILE] [--periods FILE] -- COMMAND "
                 "[ARGS...]\n");
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) {
            usage();
        }
        const char* v = argv[++i];
        if (a == "--settle") {
            o.settle_s = std::atof(v);
        } else if (a == "--measure") {
            o.measure_s = std::atof(v);
        } else if (a == "--timeout") {
            o.timeout_s = std::atof(v);
        } else if (a == "--poll-us") {
            o.sample_poll_us = std::atoi(v);
        } else if (a == "--screen") {
            o.screen = v;
        } else if (a == "--log") {
            o.log_path = v;
        } else if (a == "--periods") {
            o.periods_path = v;
        } else {
            usage();
        }
    }
    for (; i < argc; ++i) {
        o.command.push_back(argv[i]);
    }
    if (o.command.empty()) {
        usage();
    }
    return o;
}

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// User plus system time of every thread of `pid`, in seconds.
double cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The command name may hold spaces; the fields after it are plain numbers.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) {
        throw std::runtime_error("cannot read /proc/" + std::to_string(pid) + "/stat");
    }
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    // Fields 3..13 precede utime (14) and stime (15).
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::stoull(field);
        } else if (i == 15) {
            stime = std::stoull(field);
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Run time of every live thread of `pid`, in seconds, to the nanosecond: /proc/<pid>/stat
// counts in ticks of 10 ms, too coarse for a program that needs a few milliseconds a second.
double thread_run_seconds(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::unique_ptr<DIR, int (*)(DIR*)> dir{opendir(tasks.c_str()), closedir};
    if (!dir) {
        throw std::runtime_error("cannot list " + tasks);
    }
    unsigned long long total_ns = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        unsigned long long run_ns = 0;
        if (schedstat >> run_ns) {
            total_ns += run_ns;
        }
    }
    return static_cast<double>(total_ns) * 1e-9;
}

long peak_resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
    throw std::runtime_error("no VmHWM in /proc/" + std::to_string(pid) + "/status");
}

// The program under watch runs in its own process group, out of reach of a terminal's
// interrupt; when the probe is stopped, it takes the program with it.
volatile sig_atomic_t watched_group = 0;

void end_watched_and_exit(int signal_number) {
    if (watched_group > 0) {
        kill(-watched_group, SIGKILL);
    }
    _exit(128 + signal_number);
}

// The program's standard error, kept for a look after a failed run.
void write_log(const Options& o, const window_test::AppProcess& app) {
    std::ofstream log(o.log_path);
    log << app.stderr_text();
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

    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal_number, end_watched_and_exit);
    }
    window_test::AppProcess::Options options;
    options.display = server.display_name();
    options.program = o.command.front();
    options.arguments.assign(o.command.begin() + 1, o.command.end());
    options.own_process_group = true;
    const Clock::time_point launched = Clock::now();
    window_test::AppProcess app(options);
    watched_group = app.pid();
    const pid_t pid = app.pid();
    auto fail = [&](const std::string& what) {
        app.terminate(std::chrono::seconds(2));
        write_log(o, app);
        throw std::runtime_error(o.command.front() + " " + what);
    };

    Window window = 0;
    Clock::time_point first_picture{};
    const auto give_up = launched + std::chrono::duration<double>(o.timeout_s);
    for (;;) {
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
        if (window != 0 && grabber.grab(window) && grabber.shows_picture()) {
            first_picture = Clock::now();
            break;
        }
        if (app.has_exited()) {
            fail("ended before showing a picture");
        }
        if (Clock::now() > give_up) {
            fail("showed no picture in time");
        }
        std::this_thread::sleep_for(std::chrono::microseconds(o.start_poll_us));
    }

    std::this_thread::sleep_for(std::chrono::duration<double>(o.settle_s));
    const double cpu_before = cpu_seconds(pid);
    const double run_before = thread_run_seconds(pid);
    const Clock::time_point measure_start = Clock::now();
    const auto measure_end = measure_start + std::chrono::duration<double>(o.measure_s);
    std::vector<Clock::time_point> changes;
    std::uint64_t last_hash = 0;
    bool have_last = false;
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
            const std::uint64_t h = grabber.hash();
            if (have_last && h != last_hash) {
                changes.push_back(Clock::now());
            }
            last_hash = h;
            have_last = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(o.sample_poll_us));
    }
    const Clock::time_point measure_stop = Clock::now();
    if (app.has_exited()) {
        fail("ended during playback");
    }
    const double cpu_after = cpu_seconds(pid);
    const double run_after = thread_run_seconds(pid);
    const long peak_kb = peak_resident_kb(pid);
    pixmap_bytes = std::max(pixmap_bytes, server_pixmap_bytes(display, window));
    app.terminate(std::chrono::seconds(2));
    write_log(o, app);

    const double measured_s = std::chrono::duration<double>(measure_stop - measure_start).count();
    std::vector<double> periods;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        periods.push_back(ms_between(changes[i - 1], changes[i]));
    }
    if (o.periods_path != nullptr) {
        std::ofstream listed(o.periods_path);
        for (const double period : periods) {
            listed << period << '\n';
        }
    }
    std::sort(periods.begin(), periods.end());
    // The rate between the first and the last change does not depend on where the window
    // of measurement happens to cut the cycle.
    const double rate = changes.size() >= 2 ? static_cast<double>(changes.size() - 1) * 1000.0 /
                                                  ms_between(changes.front(), changes.back())
                                            : 0.0;
    std::printf(
        "first_picture_ms=%.2f cpu_percent=%.3f cpu_ns_percent=%.4f peak_rss_kb=%ld changes=%zu "
        "x_pixmap_kb=%lld changes_per_s=%.3f period_median_ms=%.2f period_min_ms=%.2f "
        "period_max_ms=%.2f\n",
        ms_between(launched, first_picture), 100.0 * (cpu_after - cpu_before) / measured_s,
        100.0 * (run_after - run_before) / measured_s, peak_kb, changes.size(),
        pixmap_bytes < 0 ? -1 : pixmap_bytes / 1024, rate,
        periods.empty() ? 0.0 : periods[periods.size() / 2],
        periods.empty() ? 0.0 : periods.front(), periods.empty() ? 0.0 : periods.back());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(parse(argc, argv));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "window-probe: %s\n", failure.what());
        return 1;
    }
}
