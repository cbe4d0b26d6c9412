// Starts a program on the current X display and watches its window from outside, the way a
// user sees it: how long until the window shows a picture, how much CPU the program uses
// and how often the picture changes during steady playback, and its peak resident memory.
// Prints one line of key=value figures on stdout.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    double settle_s = 2.0;
    double measure_s = 10.0;
    double timeout_s = 30.0;
    int start_poll_us = 500;
    int sample_poll_us = 2000;
    const char* log_path = "/dev/null";
    std::vector<char*> command;
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: window-probe [--settle S] [--measure S] [--timeout S] [--poll-us N]\n"
                 "                    [--log FILE] -- COMMAND [ARGS...]\n");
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
        } else if (a == "--log") {
            o.log_path = v;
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
    o.command.push_back(nullptr);
    return o;
}

bool x_error_seen = false;

int note_x_error(Display*, XErrorEvent*) {
    x_error_seen = true;
    return 0;
}

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Reads the window's pixels through a shared-memory segment: no pixel crosses the socket,
// so polling every half millisecond costs the X server little and the watched program less.
class WindowGrabber {
public:
    explicit WindowGrabber(Display* display) : display_(display) {}
    ~WindowGrabber() { release(); }
    WindowGrabber(const WindowGrabber&) = delete;
    WindowGrabber& operator=(const WindowGrabber&) = delete;

    // Grabs the whole window; false while it is not viewable or has no size yet.
    bool grab(Window window) {
        XWindowAttributes attributes;
        if (window != window_) {
            x_error_seen = false;
            if (XGetWindowAttributes(display_, window, &attributes) == 0 || x_error_seen ||
                attributes.map_state != IsViewable) {
                return false;
            }
            if (!make_image(attributes)) {
                return false;
            }
            window_ = window;
        }
        x_error_seen = false;
        const Bool ok = XShmGetImage(display_, window, image_, 0, 0, AllPlanes);
        XSync(display_, False);
        if (ok == 0 || x_error_seen) {
            // The window may have been resized or unmapped: look at it afresh next time.
            window_ = 0;
            return false;
        }
        return true;
    }

    // Forgets the window's size, e.g. after the window was reconfigured.
    void forget() { window_ = 0; }

    std::uint32_t pixel(int x, int y) const {
        return static_cast<std::uint32_t>(XGetPixel(image_, x, y));
    }
    int width() const { return image_->width; }
    int height() const { return image_->height; }

    // A picture, as opposed to a blank window or bare window decoration: many distinct
    // colours on a coarse grid.
    bool shows_picture() const {
        std::vector<std::uint32_t> samples;
        for (int gy = 0; gy < 48; ++gy) {
            for (int gx = 0; gx < 64; ++gx) {
                samples.push_back(pixel(gx * width() / 64, gy * height() / 48) & 0xFFFFFFu);
            }
        }
        std::sort(samples.begin(), samples.end());
        return std::unique(samples.begin(), samples.end()) - samples.begin() >= 32;
    }

    std::uint64_t hash() const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(image_->data);
        const std::size_t size = static_cast<std::size_t>(image_->bytes_per_line) *
                                 static_cast<std::size_t>(image_->height);
        std::uint64_t h = 1469598103934665603ull;
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            h = (h ^ word) * 1099511628211ull;
        }
        for (; i < size; ++i) {
            h = (h ^ bytes[i]) * 1099511628211ull;
        }
        return h;
    }

private:
    bool make_image(const XWindowAttributes& attributes) {
        release();
        image_ =
            XShmCreateImage(display_, attributes.visual, static_cast<unsigned>(attributes.depth),
                            ZPixmap, nullptr, &shm_, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height));
        if (image_ == nullptr) {
            return false;
        }
        shm_.shmid = shmget(IPC_PRIVATE,
                            static_cast<std::size_t>(image_->bytes_per_line) *
                                static_cast<std::size_t>(image_->height),
                            IPC_CREAT | 0600);
        if (shm_.shmid < 0) {
            throw std::runtime_error("cannot create a shared-memory segment for the window image");
        }
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        XShmAttach(display_, &shm_);
        XSync(display_, False);
        // Marked for removal at once, so that no segment outlives this process.
        shmctl(shm_.shmid, IPC_RMID, nullptr);
        return true;
    }

    void release() {
        if (image_ != nullptr) {
            XShmDetach(display_, &shm_);
            XSync(display_, False);
            shmdt(shm_.shmaddr);
            image_->data = nullptr;
            XDestroyImage(image_);
            image_ = nullptr;
        }
        window_ = 0;
    }

    Display* display_;
    XShmSegmentInfo shm_{};
    XImage* image_ = nullptr;
    Window window_ = 0;
};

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

bool still_running(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

void end_child(pid_t pid) {
    // The whole process group: some players start helper processes.
    kill(-pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != 0) {
            kill(-pid, SIGKILL);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

pid_t start(const Options& o) {
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("cannot fork");
    }
    if (pid == 0) {
        setpgid(0, 0);
        const int log = open(o.log_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            close(log);
        }
        execvp(o.command[0], o.command.data());
        std::fprintf(stderr, "window-probe: cannot start %s\n", o.command[0]);
        _exit(127);
    }
    setpgid(pid, pid);
    watched_group = pid;
    return pid;
}

int run(const Options& o) {
    const std::unique_ptr<Display, int (*)(Display*)> connection{XOpenDisplay(nullptr),
                                                                 XCloseDisplay};
    Display* display = connection.get();
    if (display == nullptr) {
        throw std::runtime_error("cannot open the X display (is DISPLAY set?)");
    }
    if (XShmQueryExtension(display) == 0) {
        throw std::runtime_error("the X server has no MIT-SHM extension");
    }
    XSetErrorHandler(note_x_error);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    WindowGrabber grabber(display);

    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal_number, end_watched_and_exit);
    }
    const Clock::time_point launched = Clock::now();
    const pid_t pid = start(o);

    // Without a window manager, the program's top-level windows are children of the root.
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
        if (!still_running(pid)) {
            throw std::runtime_error(std::string(o.command[0]) + " ended before showing a picture");
        }
        if (Clock::now() > give_up) {
            end_child(pid);
            throw std::runtime_error(std::string(o.command[0]) + " showed no picture in time");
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
    while (Clock::now() < measure_end) {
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
    if (!still_running(pid)) {
        throw std::runtime_error(std::string(o.command[0]) + " ended during playback");
    }
    const double cpu_after = cpu_seconds(pid);
    const double run_after = thread_run_seconds(pid);
    const long peak_kb = peak_resident_kb(pid);
    end_child(pid);

    const double measured_s = std::chrono::duration<double>(measure_stop - measure_start).count();
    std::vector<double> periods;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        periods.push_back(ms_between(changes[i - 1], changes[i]));
    }
    std::sort(periods.begin(), periods.end());
    // The rate between the first and the last change does not depend on where the window
    // of measurement happens to cut the cycle.
    const double rate = changes.size() >= 2 ? static_cast<double>(changes.size() - 1) * 1000.0 /
                                                  ms_between(changes.front(), changes.back())
                                            : 0.0;
    std::printf(
        "first_picture_ms=%.2f cpu_percent=%.3f cpu_ns_percent=%.4f peak_rss_kb=%ld changes=%zu "
        "changes_per_s=%.3f period_median_ms=%.2f period_min_ms=%.2f period_max_ms=%.2f\n",
        ms_between(launched, first_picture), 100.0 * (cpu_after - cpu_before) / measured_s,
        100.0 * (run_after - run_before) / measured_s, peak_kb, changes.size(), rate,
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
