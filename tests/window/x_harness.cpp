/*
 * Runs the program under test against a private Xvfb server and inspects it from outside.
 * XvfbServer forks Xvfb and learns its display name. AppProcess forks the program with only that
 * DISPLAY and keeps its standard error in an unlinked temporary file. XSession connects to the
 * same display to find the program's window, send XTest input and read pixels back. FrameCatalog
 * decodes the built-in frames once and matches captured pictures against them by sampled pixel
 * distance. A server must be running before either AppProcess or XSession is given its display
 * name; the shared server, the frame catalog and the slowdown factor are each created once per
 * test process.
 */
#include "x_harness.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

#include "display/embedded_frames.h"
#include "display/frame_decoder.h"

#ifndef ENGINE_CYCLE_BINARY
#error "ENGINE_CYCLE_BINARY must name the program under test"
#endif

namespace window_test {

namespace {

// Throws instead of aborting, so a harness failure inside a constructor fails the one test that
// hit it, with the message prefixed.
[[noreturn]] void harness_failure(const std::string& what) {
    throw std::runtime_error("window test harness: " + what);
}

// Read once, through the static's initializer. The value is clamped to at least 1: "4" gives 4,
// while unset, "0", "-2" or "abc" (atoi returns 0) all give 1.
int slowdown() {
    static const int factor = [] {
        const char* text = std::getenv("ENGINE_CYCLE_TEST_SLOWDOWN");
        const int value = text != nullptr ? std::atoi(text) : 1;
        return std::max(value, 1);
    }();
    return factor;
}

// argv for execv: the strings stay owned by `args`.
std::vector<char*> argv_of(std::vector<std::string>& args) {
    // The pointers point into the strings of `args`, so `args` must stay alive and unchanged until
    // execvp has used them.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// X protocol errors are expected now and then (a window destroyed between finding and reading
// it); they must not end the test process as Xlib's default handler would.
int ignore_x_error(::Display*, XErrorEvent*) {
    // Xlib ignores the handler's return value; the error is simply dropped, and the failing call
    // reports failure through its own result.
    return 0;
}

}  // namespace

// Scales a wait by the slowdown factor: 5 s with a factor of 4 gives 20 s.
std::chrono::milliseconds patience(std::chrono::milliseconds normal) {
    return normal * slowdown();
}

// ---------------------------------------------------------------------------------------------
// XvfbServer

XvfbServer::XvfbServer(const std::string& screen) {
    // Xvfb writes its display number into ready[1]; the parent reads it from ready[0].
    int ready[2];
    if (pipe(ready) != 0) {
        harness_failure("pipe: " + std::string(std::strerror(errno)));
    }
    // The parent's pid is taken before fork so that the child can tell whether the parent died
    // before prctl took effect.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        harness_failure("fork: " + std::string(std::strerror(errno)));
    }
    if (pid_ == 0) {
        // The server goes with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent is already gone, the death signal set just above will never arrive, so the
        // child quits instead of leaving an orphan server behind.
        if (getppid() != parent) {
            _exit(127);
        }
        close(ready[0]);
        // Xvfb's own output goes to /dev/null so that it does not mix with the test's output.
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        // The write end of the pipe is inherited across exec because pipe() sets no close-on-exec
        // flag; -noreset keeps the server from resetting whenever its last client disconnects.
        std::vector<std::string> args{"Xvfb",      "-displayfd", std::to_string(ready[1]),
                                      "-screen",   "0",          screen,
                                      "-nolisten", "tcp",        "-noreset"};
        std::vector<char*> argv = argv_of(args);
        execvp("Xvfb", argv.data());
        // If exec fails, only the child exits; the parent then sees end of file on the pipe and
        // reports that Xvfb ended before it was ready.
        _exit(127);
    }
    // The parent must close its own write end, or read would never return 0 after the child dies.
    close(ready[1]);
    // Xvfb writes its display number and a newline once it accepts connections.
    std::string number;
    const auto deadline = Clock::now() + patience(20s);
    while (number.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd fd{ready[0], POLLIN, 0};
        // The poll timeout is the time still left. poll returns 0 on timeout and -1 on error; both
        // count as a failed start.
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            close(ready[0]);
            kill_now();
            harness_failure("Xvfb did not start within 20 s");
        }
        char buffer[32];
        const ssize_t got = read(ready[0], buffer, sizeof buffer);
        // A return of 0 means every write end is closed: Xvfb exited, or exec failed, before it
        // wrote a full line.
        if (got <= 0) {
            close(ready[0]);
            kill_now();
            harness_failure("Xvfb ended before it was ready (is it installed?)");
        }
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(ready[0]);
    // For example, "99\n" becomes ":99"; the number may arrive split across several reads.
    display_ = ":" + number.substr(0, number.find('\n'));
}

XvfbServer::~XvfbServer() {
    kill_now();
}

// SIGTERM first, then up to 5 s (not scaled by patience) of polling every 5 ms before SIGKILL.
// Setting pid_ to -1 makes later calls, including the destructor's, do nothing.
void XvfbServer::kill_now() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        const auto deadline = Clock::now() + 5s;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(5ms);
        }
        pid_ = -1;
    }
}

// A function-local static: it starts on the first call, and its destructor at process exit stops
// the server.
XvfbServer& shared_server() {
    static XvfbServer server;
    return server;
}

// ---------------------------------------------------------------------------------------------
// AppProcess

std::string ExitStatus::describe() const {
    // Gives, for example, "exit status 1", or "signal 9 (" followed by strsignal's text and ")".
    return exited ? "exit status " + std::to_string(code)
                  : "signal " + std::to_string(code) + " (" + strsignal(code) + ")";
}

AppProcess::AppProcess(const Options& options) {
    // The file is unlinked at once. It lives on through the parent's descriptor and the child's
    // standard error, and the disk space is freed when both are closed.
    char path[] = "/tmp/engine-cycle-stderr-XXXXXX";
    stderr_fd_ = mkstemp(path);
    if (stderr_fd_ < 0) {
        harness_failure("mkstemp: " + std::string(std::strerror(errno)));
    }
    unlink(path);
    // The prefix comes first. With {"/bin/sh", "-c", "exec \"$0\" 2>&-"}, the program path becomes
    // the shell's $0.
    std::vector<std::string> args = options.command_prefix;
    args.push_back(options.program.empty() ? std::string(ENGINE_CYCLE_BINARY) : options.program);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        harness_failure("fork: " + std::string(std::strerror(errno)));
    }
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        // The child's standard error shares its file offset with stderr_fd_, so the parent reads
        // the file with pread and never moves that offset.
        dup2(stderr_fd_, STDERR_FILENO);
        // The program meets only the display it is given: no other window system to fall back on.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"}) {
            unsetenv(name);
        }
        if (!options.display.empty()) {
            setenv("DISPLAY", options.display.c_str(), 1);
        }
        // putenv keeps the pointer itself, not a copy; the child's copy of `options` lasts until
        // execvp replaces the process image.
        for (const std::string& assignment : options.extra_env) {
            putenv(const_cast<char*>(assignment.c_str()));
        }
        std::vector<char*> argv = argv_of(args);
        // With a prefix, its first element is what execvp searches for on PATH.
        execvp(argv[0], argv.data());
        _exit(127);
    }
}

// Kills only a child that has not been reaped: once status_ is set, the pid may already belong to
// another process.
AppProcess::~AppProcess() {
    if (!status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (stderr_fd_ >= 0) {
        close(stderr_fd_);
    }
}

// A zero timeout makes wait_for_exit do exactly one non-blocking waitpid.
bool AppProcess::has_exited() {
    return wait_for_exit(0ms).has_value();
}

// Once the child is reaped, its status is cached in status_ and returned at once on later calls,
// since waitpid would fail for it. Otherwise waitpid is polled every 2 ms until the deadline.
std::optional<ExitStatus> AppProcess::wait_for_exit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!status_) {
        int status = 0;
        const pid_t got = waitpid(pid_, &status, WNOHANG);
        if (got == pid_) {
            ExitStatus result;
            result.exited = WIFEXITED(status);
            // Without WUNTRACED, waitpid does not report stopped children, so a child that was not
            // exited must have been killed by a signal.
            result.code = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
            status_ = result;
            break;
        }
        if (Clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    return status_;
}

// Re-reads the whole file from offset 0 on each call, returning everything the program has written
// so far.
std::string AppProcess::stderr_text() const {
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = pread(stderr_fd_, buffer, sizeof buffer, offset);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
    return text;
}

void AppProcess::suspend() {
    kill(pid_, SIGSTOP);
    // SIGSTOP takes effect asynchronously; wait until the process is really stopped.
    const auto deadline = Clock::now() + 2s;
    while (Clock::now() < deadline) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid_));
        // A missing /proc entry means the process is gone, so there is nothing left to wait for.
        FILE* stat = std::fopen(path, "r");
        if (stat == nullptr) {
            return;
        }
        int pid = 0;
        char name[256];
        char state = '?';
        const int read = std::fscanf(stat, "%d %255s %c", &pid, name, &state);
        std::fclose(stat);
        // 'T' is stopped by a signal and 't' is stopped while traced. If the process never stops,
        // the loop gives up silently after 2 s.
        if (read == 3 && (state == 'T' || state == 't')) {
            return;
        }
        std::this_thread::sleep_for(1ms);
    }
}

void AppProcess::resume() {
    kill(pid_, SIGCONT);
}

// ---------------------------------------------------------------------------------------------
// XSession

XSession::XSession(const std::string& display_name) {
    // The handler is process-wide, so it also covers every other Xlib connection in the test
    // process.
    XSetErrorHandler(&ignore_x_error);
    display_ = XOpenDisplay(display_name.c_str());
    if (display_ == nullptr) {
        harness_failure("cannot connect to X server " + display_name);
    }
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    // The input methods below all use XTest, so a server without it is refused here rather than at
    // the first key press.
    if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
        harness_failure("the X server has no XTest extension");
    }
}

XSession::~XSession() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

::Window XSession::root() const {
    return RootWindow(display_, DefaultScreen(display_));
}

int XSession::screen_width() const {
    return DisplayWidth(display_, DefaultScreen(display_));
}

int XSession::screen_height() const {
    return DisplayHeight(display_, DefaultScreen(display_));
}

::Window XSession::find_window_of(pid_t pid, std::chrono::milliseconds timeout) {
    // Scans only the root's direct children, so a window reparented under a frame would not be
    // found. The scan repeats every 5 ms; a zero timeout means a single scan.
    const Atom net_wm_pid = XInternAtom(display_, "_NET_WM_PID", False);
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        ::Window root_return = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, root(), &root_return, &parent, &children, &count) != 0) {
            for (unsigned i = 0; i < count; ++i) {
                Atom type = 0;
                int format = 0;
                unsigned long items = 0;
                unsigned long after = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(display_, children[i], net_wm_pid, 0, 1, False, XA_CARDINAL,
                                       &type, &format, &items, &after, &data) == Success &&
                    data != nullptr) {
                    // Xlib returns format-32 property data as an array of C long, whatever the
                    // size of long, so the first item is read at that size.
                    const auto owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
                    XFree(data);
                    XWindowAttributes attributes;
                    if (owner == pid &&
                        XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
                        attributes.map_state == IsViewable) {
                        const ::Window found = children[i];
                        XFree(children);
                        return found;
                    }
                }
            }
            // XQueryTree can return a null list when there are no children.
            if (children != nullptr) {
                XFree(children);
            }
        }
        if (Clock::now() >= deadline) {
            return 0;
        }
        std::this_thread::sleep_for(5ms);
    }
}

// Reads up to 1024 32-bit units, that is 4096 bytes. A property of a type other than UTF8_STRING
// yields no items, so the text comes back empty.
std::string XSession::caption(::Window window) {
    const Atom net_wm_name = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display_, window, net_wm_name, 0, 1024, False, utf8, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr) {
        text.assign(reinterpret_cast<const char*>(data), items);
        XFree(data);
    }
    return text;
}

// WM_NAME may be STRING or COMPOUND_TEXT; the conversion turns either into UTF-8, and only the
// first string of the list is kept.
std::string XSession::legacy_caption(::Window window) {
    XTextProperty property{};
    std::string text;
    if (XGetWMName(display_, window, &property) != 0 && property.value != nullptr) {
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(display_, &property, &list, &count) == Success &&
            count > 0) {
            text = list[0];
            XFreeStringList(list);
        }
        XFree(property.value);
    }
    return text;
}

XSession::Size XSession::client_size(::Window window) {
    // The struct starts zeroed, so a call that fails without filling it gives a size of 0 x 0.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    return {attributes.width, attributes.height};
}

XSession::Point XSession::client_origin(::Window window) {
    int x = 0;
    int y = 0;
    ::Window child = 0;
    // Translating the window's (0, 0) into root coordinates adds up the offsets of all its
    // ancestors.
    XTranslateCoordinates(display_, window, root(), 0, 0, &x, &y, &child);
    return {x, y};
}

void XSession::focus(::Window window) {
    // The sync makes sure the server has applied the focus before the next input event is sent.
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    sync();
}

void XSession::move_pointer_to_screen(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    sync();
}

void XSession::move_pointer_to_client(::Window window, int x, int y) {
    const Point origin = client_origin(window);
    move_pointer_to_screen(origin.x + x, origin.y + y);
}

void XSession::press_button(unsigned button) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    sync();
}

void XSession::release_button(unsigned button) {
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    sync();
}

// Press and release are sent back to back with a single sync, so the program receives both in the
// same round.
void XSession::click(unsigned button) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    sync();
}

void XSession::type(unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0) {
        harness_failure("no key gives keysym " + std::to_string(keysym));
    }
    // A keysym found on level 0 of its key is typed bare; one found only on level 1 gets Shift_L
    // held around it.
    const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym &&
                         XkbKeycodeToKeysym(display_, code, 0, 1) == keysym;
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    if (shifted) {
        XTestFakeKeyEvent(display_, shift, True, CurrentTime);
    }
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shifted) {
        XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    }
    sync();
}

void XSession::send_close_request(::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an event mask of 0, the event goes to the client that created the window, which is how
    // a window manager sends WM_PROTOCOLS messages.
    XSendEvent(display_, window, False, NoEventMask, &event);
    sync();
}

std::vector<std::uint32_t> XSession::capture(::Window window, int x, int y, int width, int height) {
    std::vector<std::uint32_t> pixels;
    // With the error handler ignoring errors, a window that is gone, or a rectangle outside it,
    // makes XGetImage return null, and the result is empty.
    XImage* image = XGetImage(display_, window, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return pixels;
    }
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The fast path applies to little-endian 32-bit 0xRRGGBB images. Each row is copied from its
    // own bytes_per_line offset, because rows may be padded.
    const bool native = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                        image->byte_order == LSBFirst;
    for (int row = 0; row < height; ++row) {
        std::uint32_t* out =
            pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        if (native) {
            std::memcpy(out, image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line,
                        static_cast<std::size_t>(width) * 4);
            for (int col = 0; col < width; ++col) {
                // The top byte is cleared so that pixels compare as 0x00RRGGBB, like the catalog's
                // frames.
                out[col] &= 0xFFFFFFu;
            }
        } else {
            for (int col = 0; col < width; ++col) {
                out[col] = static_cast<std::uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFFu;
            }
        }
    }
    XDestroyImage(image);
    return pixels;
}

// Passing False keeps pending events queued. XSync returns only after the server has processed
// every request sent so far, and any errors go to ignore_x_error.
void XSession::sync() {
    XSync(display_, False);
}

// ---------------------------------------------------------------------------------------------
// FrameCatalog

namespace {

// On 508 x 382, this gives 170 columns by 128 rows, or 21760 samples.
constexpr int kSampleStep = 3;  // every third pixel of every third row
constexpr int kChannelTolerance = 12;

// Compares blue, green and red, each separately; the top byte is ignored. For example, 0x102030
// and 0x10202F differ by 1 in blue, which is not more than 12, so they count as the same.
bool differs(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFFu);
        const int cb = static_cast<int>((b >> shift) & 0xFFu);
        if (std::abs(ca - cb) > tolerance) {
            return true;
        }
    }
    return false;
}

}  // namespace

FrameCatalog::FrameCatalog() {
    // Each decoded frame is stored at a stride of 512 pixels per row. Only the top-left 508 x 382
    // area is kept, without its top byte.
    const std::vector<display::DecodedFrame> frames =
        display::decode_frames(display::embedded_frames(), 2);
    for (const display::DecodedFrame& frame : frames) {
        std::vector<std::uint32_t> crop;
        crop.reserve(static_cast<std::size_t>(kVisibleWidth * kVisibleHeight));
        for (int row = 0; row < kVisibleHeight; ++row) {
            const auto* line = frame.pixels.data() + static_cast<std::ptrdiff_t>(row) * 512;
            for (int col = 0; col < kVisibleWidth; ++col) {
                crop.push_back(line[col] & 0xFFFFFFu);
            }
        }
        visible_.push_back(std::move(crop));
    }
}

// Decoded once, on first use, and shared by all tests in the process.
const FrameCatalog& FrameCatalog::built_in() {
    static const FrameCatalog catalog;
    return catalog;
}

double FrameCatalog::distance(const std::vector<std::uint32_t>& a,
                              const std::vector<std::uint32_t>& b, double give_up_above) const {
    // Pictures of different sizes, or empty ones, count as completely different.
    if (a.size() != b.size() || a.empty()) {
        return 1.0;
    }
    const std::size_t samples =
        static_cast<std::size_t>(((kVisibleHeight + kSampleStep - 1) / kSampleStep) *
                                 ((kVisibleWidth + kSampleStep - 1) / kSampleStep));
    // Differences are checked at the end of each sampled row. With give_up_above 0.01, the limit
    // is 217 samples; stopping at 218 or more returns a value above 0.01 that is only a lower
    // bound.
    const auto give_up = static_cast<std::size_t>(give_up_above * static_cast<double>(samples));
    std::size_t different = 0;
    for (int row = 0; row < kVisibleHeight; row += kSampleStep) {
        const std::size_t base = static_cast<std::size_t>(row) * kVisibleWidth;
        for (int col = 0; col < kVisibleWidth; col += kSampleStep) {
            const std::size_t i = base + static_cast<std::size_t>(col);
            if (differs(a[i], b[i], kChannelTolerance)) {
                ++different;
            }
        }
        if (different > give_up) {
            break;
        }
    }
    return static_cast<double>(different) / static_cast<double>(samples);
}

// Each frame's distance is cut short at the current second-best value. A frame cut short is
// therefore worse than both best and second, so neither branch changes the match.
FrameCatalog::Match FrameCatalog::nearest(const std::vector<std::uint32_t>& picture) const {
    Match match;
    for (int f = 0; f < static_cast<int>(visible_.size()); ++f) {
        const double d = distance(picture, visible(f), match.second);
        if (d < match.best) {
            match.second = match.best;
            match.best = d;
            match.frame = f;
        } else if (d < match.second) {
            match.second = d;
        }
    }
    return match;
}

std::optional<int> FrameCatalog::identify(const std::vector<std::uint32_t>& picture) const {
    const Match match = nearest(picture);
    // On a 24-bit server the pixels match exactly; the slack only allows a few stray pixels.
    // Every other frame must be far worse, so that two frames can never be confused.
    if (match.frame >= 0 && match.best <= 0.002 && match.second >= 0.01 &&
        match.second >= 5 * match.best) {
        return match.frame;
    }
    return std::nullopt;
}

std::size_t differing_pixels(const std::vector<std::uint32_t>& a,
                             const std::vector<std::uint32_t>& b, int tolerance) {
    // Pictures of different sizes count every pixel of the larger one as different. Unlike
    // distance, this function compares every pixel, not only the samples.
    if (a.size() != b.size()) {
        return std::max(a.size(), b.size());
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (differs(a[i], b[i], tolerance)) {
            ++count;
        }
    }
    return count;
}

}  // namespace window_test
