#include "display/x11/x11_backend.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/failure.h"
#include "display/picture_geometry.h"
#include "display/x11/error_report.h"
#include "display/x11/image_frames.h"
#include "display/x11/open_window.h"
#include "display/x11/server_frames.h"

namespace display::x11 {

namespace {

// A window manager may take a while to put a new window on screen; past this the program goes
// on, and paints the window when it is first exposed.
constexpr auto kShowPatience = std::chrono::seconds(5);

constexpr long kEventMask = KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            ExposureMask | StructureNotifyMask;

PixelFormat drawable_format(Display* display) {
    const int screen = DefaultScreen(display);
    const int depth = DefaultDepth(display, screen);
    std::optional<PixelFormat> format =
        PixelFormat::of(display, DefaultVisual(display, screen), depth);
    if (!format) {
        throw common::Failure("cannot draw into the window: the X display's colour depth of " +
                              std::to_string(depth) + " bits is not supported");
    }
    return *format;
}

::Window create_window(Display* display) {
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    // No background the server would paint over a frame on screen before the program repaints;
    // a larger client keeps its picture at the top-left.
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = kEventMask;
    return XCreateWindow(display, RootWindow(display, screen), 0, 0, kClientWidth, kClientHeight, 0,
                         DefaultDepth(display, screen), InputOutput, DefaultVisual(display, screen),
                         CWBackPixmap | CWBitGravity | CWEventMask, &attributes);
}

}  // namespace

OpenedWindow open_window(const char* caption) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        return {nullptr, "no X display (DISPLAY is not set)"};
    }
    Connection connection(XOpenDisplay(name));
    if (!connection) {
        return {nullptr, "cannot connect to the X display \"" + std::string(name) + "\""};
    }
    report_errors(connection.get());
    return {std::make_unique<X11Backend>(std::move(connection), caption), ""};
}

X11Backend::X11Backend(Connection connection, const char* caption)
    : connection_(std::move(connection)),
      display_(connection_.get()),
      atoms_(intern_window_atoms(display_)),
      window_(display_, create_window(display_)),
      events_(display_, window_.get(), atoms_),
      area_(display_, window_.get(), DefaultVisual(display_, DefaultScreen(display_)),
            drawable_format(display_)) {
    report_errors_about(window_.get());
    describe_window(display_, window_.get(), atoms_, caption);
    if (area_.format().takes_decoded_pixels()) {
        frames_ = std::make_unique<ServerFrames>(area_);
    } else {
        frames_ = std::make_unique<ImageFrames>(area_);
    }
}

void X11Backend::show_window() {
    XMapWindow(display_, window_.get());
    const auto deadline = Clock::now() + kShowPatience;
    XEvent exposure;
    // Takes the first exposure alone: what else came stays queued for read_input.
    while (XCheckTypedWindowEvent(display_, window_.get(), Expose, &exposure) == 0) {
        if (Clock::now() >= deadline) {
            return;
        }
        sleep_on_connection(deadline);
    }
    frames_->paint_window();
}

void X11Backend::read_input(const InputSink& sink) {
    // Only what is queued now: under a flood, what arrives while these are handled waits for
    // the next call.
    const int queued = XEventsQueued(display_, QueuedAfterReading);
    XEvent event;
    for (int i = 0; i < queued; ++i) {
        XNextEvent(display_, &event);
        if (std::optional<WindowInput> input = events_.read(event)) {
            if (const auto* resized = std::get_if<Resized>(&*input)) {
                area_.set_size(resized->width, resized->height);
            }
            sink(*input);
        }
    }
    // Reading may have answered the window manager (a ping); the frames flush what they draw.
    if (queued > 0) {
        XFlush(display_);
    }
}

void X11Backend::sleep_until_input(Clock::time_point deadline) {
    // Waiting for a reply (a repaint's) reads the events that came with it off the connection:
    // they wait inside Xlib, where a sleep on the connection would not see them. What is still
    // on the connection wakes the sleep.
    if (XEventsQueued(display_, QueuedAlready) > 0) {
        return;
    }
    sleep_on_connection(deadline);
}

void X11Backend::sleep_on_connection(Clock::time_point deadline) {
    const std::array<int, 1> connections{ConnectionNumber(display_)};
    std::array<bool, 1> readable{};
    wait_.sleep(connections, deadline, readable);
}

}  // namespace display::x11
