/*
 * Sets up the X desktop a window test runs on. It is either an XvfbServer started with the size
 * and depth from DesktopKind, optionally with openbox started as a child and waited on until it
 * really frames a probe window, or an X server that is already running.
 * DesktopKind::from_environment reads the two settings and stops the harness on any value it does
 * not know. The window manager is stopped by the destructor, and by kill_now after the server.
 * shared_server builds one Desktop per process on first use and keeps it until exit.
 */
#include "desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "harness_common.h"
#include "x_session.h"

namespace window_test {

namespace {

// An unset variable and an empty one both come back as "", so every caller treats them alike.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A window manager announces itself on the root window with _NET_SUPPORTING_WM_CHECK, set once
// it manages the screen.
bool window_manager_running(::Display* display) {
    // The property must hold exactly one item of type WINDOW; a missing property, another type or
    // a failed read all count as no window manager. Xlib's buffer is freed whenever one was
    // returned, found or not.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool found =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &items, &after, &data) == Success &&
        data != nullptr && items == 1;
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

}  // namespace

DesktopKind DesktopKind::from_environment() {
    DesktopKind kind;
    // Unset, empty and "none" all mean a bare server; any other value besides "openbox" stops the
    // harness.
    const std::string wm = environment("ENGINE_CYCLE_TEST_WM");
    if (wm == "openbox") {
        kind.window_manager = true;
    } else if (!wm.empty() && wm != "none") {
        harness_failure("unknown ENGINE_CYCLE_TEST_WM " + wm + " (openbox or none)");
    }
    const std::string depth = environment("ENGINE_CYCLE_TEST_DEPTH");
    if (!depth.empty()) {
        // atoi gives 0 for text that is not a number, so such a value fails the check below as
        // well.
        kind.depth = std::atoi(depth.c_str());
        if (kind.depth != 16 && kind.depth != 24) {
            harness_failure("unknown ENGINE_CYCLE_TEST_DEPTH " + depth + " (16 or 24)");
        }
    }
    return kind;
}

// The server is given WIDTHxHEIGHTxDEPTH, e.g. "1280x1024" with depth 24 gives "1280x1024x24"; the
// window manager can only start once that server runs.
Desktop::Desktop(const std::string& size, DesktopKind kind)
    : kind_(kind), server_(size + "x" + std::to_string(kind.depth)) {
    if (kind_.window_manager) {
        start_window_manager();
    }
}

// kind_ keeps its defaults here, so no window manager is recorded and the destructor's
// stop_window_manager has nothing to stop.
Desktop::Desktop(XvfbServer::Running running) : server_(std::move(running)) {}

Desktop::~Desktop() {
    stop_window_manager();
}

void Desktop::kill_now() {
    server_.kill_now();
    stop_window_manager();
}

void Desktop::start_window_manager() {
    ::Display* display = XOpenDisplay(display_name().c_str());
    if (display == nullptr) {
        harness_failure("cannot connect to X server " + display_name());
    }
    ChildOptions options;
    options.display = display_name();
    options.death_signal = SIGTERM;
    window_manager_ = start_child({"openbox", "--sm-disable"}, options);
    // openbox announces itself before it is ready to manage new windows: a window of our own
    // put into a frame shows that it is.
    ::Window probe = 0;
    // Polled every 50 ms, within 20 s stretched by ENGINE_CYCLE_TEST_SLOWDOWN.
    const auto deadline = Clock::now() + patience(20s);
    for (;;) {
        int status = 0;
        if (waitpid(window_manager_, &status, WNOHANG) == window_manager_) {
            // The child has already been reaped by this waitpid, so it is marked gone before the
            // failure and is never signalled again.
            window_manager_ = -1;
            XCloseDisplay(display);
            harness_failure("openbox ended before it managed the screen (is it installed?)");
        }
        if (probe == 0 && window_manager_running(display)) {
            probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        }
        if (probe != 0) {
            if (in_a_frame(display, probe)) {
                break;
            }
            // Mapped again until a frame comes: a map before openbox watched for it is lost.
            XUnmapWindow(display, probe);
            XMapWindow(display, probe);
            XSync(display, False);
        }
        if (Clock::now() > deadline) {
            XCloseDisplay(display);
            stop_window_manager();
            harness_failure("openbox did not manage the screen within 20 s");
        }
        std::this_thread::sleep_for(50ms);
    }
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
}

void Desktop::stop_window_manager() {
    // The pid is reset after stopping, so a second call, from the destructor after kill_now, does
    // nothing.
    if (window_manager_ > 0) {
        stop_child(window_manager_);
        window_manager_ = -1;
    }
}

Desktop& shared_server() {
    // A function-local static: built once, on the first call, and destroyed at process exit.
    static Desktop desktop = [] {
        const std::string running = environment("ENGINE_CYCLE_TEST_DISPLAY");
        return running.empty() ? Desktop() : Desktop(XvfbServer::Running{running});
    }();
    return desktop;
}

}  // namespace window_test
