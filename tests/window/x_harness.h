#pragma once

// What the window tests need to meet the real program as a user does: their own X server, the
// program started as a separate process, real input through the XTest extension, and the
// picture read back from the server and told apart against the built-in frames.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace window_test {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Bounds for waiting on the program; stretched by ENGINE_CYCLE_TEST_SLOWDOWN (a whole number,
// e.g. 4 for the sanitizer build) where the program and the harness run slower.
std::chrono::milliseconds patience(std::chrono::milliseconds normal);

// An Xvfb server of its own, started with -displayfd so it picks a free display number.
// Stopped when destroyed, and by the kernel if the test process dies first.
class XvfbServer {
public:
    explicit XvfbServer(const std::string& screen = "1280x1024x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display_name() const { return display_; }
    // Ends the server at once, as a crashed or closed X session does.
    void kill_now();

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The shared server of this test process, started on first use (1280 x 1024, 24 bits).
XvfbServer& shared_server();

struct ExitStatus {
    bool exited = false;  // false: ended by a signal
    int code = -1;        // exit status, or the signal number
    std::string describe() const;
};

// The real program, started with the given DISPLAY (empty: DISPLAY unset) and nothing else of
// the caller's display environment. Its standard error is kept for inspection. Killed when
// destroyed if it is still running.
class AppProcess {
public:
    struct Options {
        std::string display;
        std::vector<std::string> command_prefix;  // e.g. valgrind and its options
        std::vector<std::string> extra_env;       // NAME=value
        std::string program;                      // empty: the engine-cycle under test
    };
    explicit AppProcess(const Options& options);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Waits up to `timeout` for the program to end; nothing if it is still running.
    std::optional<ExitStatus> wait_for_exit(std::chrono::milliseconds timeout);
    bool has_exited();
    std::string stderr_text() const;
    // Suspends and resumes the process (so that input piles up for one round of processing).
    void suspend();
    void resume();

private:
    pid_t pid_ = -1;
    int stderr_fd_ = -1;
    std::optional<ExitStatus> status_;
};

// A client connection to an X server: finds the program's window, sends input through XTest
// and reads pixels back. X protocol errors (a window that just went away) are ignored, not fatal.
class XSession {
public:
    explicit XSession(const std::string& display_name);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    ::Display* display() const { return display_; }
    ::Window root() const;
    int screen_width() const;
    int screen_height() const;

    // The mapped top-level window whose _NET_WM_PID is `pid`; 0 if none appears in time.
    ::Window find_window_of(pid_t pid, std::chrono::milliseconds timeout);
    std::string caption(::Window window);         // _NET_WM_NAME (UTF-8)
    std::string legacy_caption(::Window window);  // WM_NAME, decoded
    struct Size {
        int width;
        int height;
    };
    Size client_size(::Window window);
    // Position of the window's client area on the screen.
    struct Point {
        int x;
        int y;
    };
    Point client_origin(::Window window);

    // Input, as a person at the keyboard and mouse gives it.
    void focus(::Window window);
    void move_pointer_to_screen(int x, int y);
    void move_pointer_to_client(::Window window, int x, int y);
    void press_button(unsigned button = 1);
    void release_button(unsigned button = 1);
    void click(unsigned button = 1);
    // Presses and releases the key that gives `keysym`, holding Shift_L around it when the
    // keysym sits on the key's shifted level (e.g. "plus" on a US keyboard).
    void type(unsigned long keysym);
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void send_close_request(::Window window);

    // Pixels of a client rectangle as 0x00RRGGBB, row by row; empty if the window is gone.
    std::vector<std::uint32_t> capture(::Window window, int x, int y, int width, int height);

    void sync();

private:
    ::Display* display_ = nullptr;
};

// The 24 built-in frames, decoded the way the program decodes them, and the matching of a
// captured picture area against them.
class FrameCatalog {
public:
    static constexpr int kVisibleWidth = 508;
    static constexpr int kVisibleHeight = 382;

    static const FrameCatalog& built_in();

    // The visible part of frame `index` (its left 508 columns and top 382 rows).
    const std::vector<std::uint32_t>& visible(int index) const {
        return visible_[static_cast<std::size_t>(index)];
    }

    struct Match {
        int frame = -1;       // the nearest frame
        double best = 1.0;    // share of sampled pixels that differ from it
        double second = 1.0;  // the same for the next nearest frame
    };
    Match nearest(const std::vector<std::uint32_t>& picture) const;
    // The frame a captured picture area shows: the nearest frame, when it matches nearly
    // exactly and every other frame clearly worse; nothing otherwise.
    std::optional<int> identify(const std::vector<std::uint32_t>& picture) const;

    // Share of sampled pixels that differ between two frames (for calibration and reports).
    double distance(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                    double give_up_above = 1.0) const;

private:
    FrameCatalog();
    std::vector<std::vector<std::uint32_t>> visible_;
};

// Counts the pixels of `a` and `b` whose channels differ by more than `tolerance`.
std::size_t differing_pixels(const std::vector<std::uint32_t>& a,
                             const std::vector<std::uint32_t>& b, int tolerance);

}  // namespace window_test
