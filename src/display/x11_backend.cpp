#include "display/x11_backend.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/failure.h"
#include "display/picture_geometry.h"
#include "display/picture_painting.h"

namespace display {

namespace {

// The program's window, for the protocol error report: Xlib's handlers take no user data.
::Window reported_window = 0;

// Xlib ends the process after this returns; the report says what failed instead of Xlib's.
int report_lost_connection(Display*) {
    std::fputs("engine-cycle: lost the connection to the X server\n", stderr);
    std::_Exit(1);
}

// Xlib's own report takes several lines and ends the process too.
int report_protocol_error(Display* display, XErrorEvent* error) {
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
        error->resourceid == reported_window) {
        std::fputs("engine-cycle: the window was destroyed by another program\n", stderr);
    } else {
        char text[160] = "";
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "engine-cycle: the X server refused a request: %s\n", text);
    }
    std::_Exit(1);
}

// The window manager places the window: SDL marks its centred start position as one the user
// chose, which keeps it centred, and partly off a small screen, whatever the desktop's rules.
void let_window_manager_place(Display* display, ::Window window) {
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) {
        return;
    }
    long supplied = 0;
    if (XGetWMNormalHints(display, window, hints, &supplied) != 0) {
        hints->flags &= ~(USPosition | PPosition);
        XSetWMNormalHints(display, window, hints);
    }
    XFree(hints);
}

// More events than this queued in Xlib come only from a flood no device sends.
constexpr int kFloodQueueLength = 4096;

// Depths whose pixels SDL's window surface can hold in memory as the X server has them.
bool window_surface_takes_depth(int depth) {
    return depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

// Whether the server takes frames as they are decoded: 32 bits a pixel holding 0x00RRGGBB at
// depth 24, in the machine's byte order.
bool server_takes_decoded_frames(Display* display, const XWindowAttributes& attributes) {
    const Visual* visual = attributes.visual;
    if (attributes.depth != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
        visual->blue_mask != 0xFF ||
        ImageByteOrder(display) != (SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst)) {
        return false;
    }
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool four_bytes = false;
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == 24) {
            four_bytes = formats[i].bits_per_pixel == 32;
        }
    }
    XFree(formats);
    return four_bytes;
}

}  // namespace

std::unique_ptr<X11Backend> X11Backend::attach(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    std::unique_ptr<X11Backend> backend{new X11Backend};
    Display* display = info.info.x11.display;
    backend->display_ = display;
    backend->window_of_sdl_ = window;
    backend->window_ = info.info.x11.window;
    backend->connection_fd_ = ConnectionNumber(display);
    reported_window = backend->window_;
    backend->delete_window_ = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetIOErrorHandler(&report_lost_connection);
    XSetErrorHandler(&report_protocol_error);
    let_window_manager_place(display, backend->window_);
    // Its raw leave events tell the translator which pointer motions are not movements.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);

    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, backend->window_, &attributes) == 0) {
        throw common::Failure("cannot open the window: the X server does not describe it");
    }
    backend->depth_ = attributes.depth;
    if (server_takes_decoded_frames(display, attributes)) {
        // The server keeps the frames and the window draws in the server alone: no window
        // surface in the program's memory.
        backend->visual_ = attributes.visual;
        // Copies from a pixmap never need repairs, so no NoExpose event wakes the wait.
        XGCValues no_exposures{};
        no_exposures.graphics_exposures = False;
        backend->gc_ = XCreateGC(display, backend->window_, GCGraphicsExposures, &no_exposures);
        return backend;
    }
    if (!window_surface_takes_depth(attributes.depth)) {
        // SDL draws through a renderer of its own there, where one can show the depth.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    }
    try {
        backend->surface_ = std::make_unique<WindowSurface>(window);
    } catch (const common::Failure&) {
        throw common::Failure("cannot draw into the window: the X display's colour depth of " +
                              std::to_string(attributes.depth) + " bits is not supported");
    }
    return backend;
}

X11Backend::~X11Backend() {
    timer_.reset();
    auto* display = static_cast<Display*>(display_);
    for (const unsigned long pixmap : pixmaps_) {
        if (pixmap != 0) {
            XFreePixmap(display, pixmap);
        }
    }
    if (gc_ != nullptr) {
        XFreeGC(display, static_cast<GC>(gc_));
    }
}

void X11Backend::keep(std::uint32_t index, DecodedFrame& frame) {
    if (gc_ == nullptr) {
        surface_->hold(index, frame);
        return;
    }
    send_to_server(index, frame);
}

bool X11Backend::holds(std::uint32_t index) const {
    if (gc_ == nullptr) {
        return surface_->holds(index);
    }
    return index < pixmaps_.size() && pixmaps_[index] != 0;
}

void X11Backend::show(std::uint32_t index) {
    if (gc_ == nullptr) {
        surface_->show(index);
        return;
    }
    copy_from_server(index);
}

void X11Backend::send_to_server(std::uint32_t index, DecodedFrame& frame) {
    if (index >= pixmaps_.size() || pixmaps_[index] != 0 ||
        frame.pixels.size() != static_cast<std::size_t>(kFrameWidth) * kFrameHeight) {
        throw common::Failure("cannot hand frame " + std::to_string(index) + " to the X server");
    }
    // Rows of the visible part back to back: Xlib sends such an image straight from its
    // pixels, where a part of a wider one goes through a buffer the connection keeps for good.
    std::uint32_t* pixels = frame.pixels.data();
    for (std::ptrdiff_t row = 1; row < kVisibleFrameHeight; ++row) {
        std::memmove(pixels + row * kVisibleFrameWidth, pixels + row * kFrameWidth,
                     kVisibleFrameWidth * sizeof(std::uint32_t));
    }
    auto* display = static_cast<Display*>(display_);
    XImage* image =
        XCreateImage(display, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap,
                     0, reinterpret_cast<char*>(pixels), kVisibleFrameWidth, kVisibleFrameHeight,
                     32, kVisibleFrameWidth * 4);
    if (image == nullptr) {
        throw common::Failure("cannot hand frame " + std::to_string(index) + " to the X server");
    }
    const unsigned long pixmap = XCreatePixmap(display, window_, kVisibleFrameWidth,
                                               kVisibleFrameHeight, static_cast<unsigned>(depth_));
    XPutImage(display, pixmap, static_cast<GC>(gc_), image, 0, 0, 0, 0, kVisibleFrameWidth,
              kVisibleFrameHeight);
    // The frame keeps its pixels; the image only lent them.
    image->data = nullptr;
    XDestroyImage(image);
    pixmaps_[index] = pixmap;
}

void X11Backend::copy_from_server(std::uint32_t index) {
    if (!holds(index)) {
        throw common::Failure("picture " + std::to_string(index) + " does not exist");
    }
    auto* display = static_cast<Display*>(display_);
    XCopyArea(display, pixmaps_[index], window_, static_cast<GC>(gc_), 0, 0, kVisibleFrameWidth,
              kVisibleFrameHeight, kInnerLeft, kInnerTop);
    XFlush(display);
}

void X11Backend::repaint(std::uint32_t index, bool resized) {
    if (gc_ == nullptr) {
        if (resized) {
            surface_->retake();
        }
        if (surface_->holds(index)) {
            surface_->paint(index);
        }
        surface_->put_on_screen();
        return;
    }
    draw_picture_area(holds(index));
    if (holds(index)) {
        copy_from_server(index);
    }
    // Waiting for the server to draw paces repaints to what it can take: under a flood of
    // exposures, unpaced repaints fill the connection, and Xlib queues the flood while its
    // writes wait.
    XSync(static_cast<Display*>(display_), False);
}

void X11Backend::draw_picture_area(bool around_frame) {
    auto* display = static_cast<Display*>(display_);
    auto* gc = static_cast<GC>(gc_);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_of_sdl_, &width, &height);
    for (const AreaFill& fill : picture_area_fills(width, height, around_frame)) {
        XSetForeground(display, gc,
                       (static_cast<unsigned long>(fill.r) << 16) |
                           (static_cast<unsigned long>(fill.g) << 8) | fill.b);
        XFillRectangle(display, window_, gc, fill.rect.x, fill.rect.y,
                       static_cast<unsigned>(fill.rect.w), static_cast<unsigned>(fill.rect.h));
    }
}

FrameTimer* X11Backend::frame_timer() {
    // Only frames kept in the server can be timed there.
    if (!timer_tried_ && gc_ != nullptr) {
        timer_tried_ = true;
        timer_ = ServerFrameTimer::open(display_, window_, gc_, pixmaps_);
    }
    return timer_.get();
}

void X11Backend::sleep_until_input(std::chrono::steady_clock::time_point deadline) {
    // Drawing reads the server's replies, and with them events, into Xlib's own queue: those
    // would not wake the sleep on the connection.
    if (XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0) {
        return;
    }
    const auto remaining = std::chrono::duration_cast<std::chrono::nanoseconds>(
        deadline - std::chrono::steady_clock::now());
    if (remaining.count() <= 0) {
        return;
    }
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(remaining.count() / 1'000'000'000);
    timeout.tv_nsec = static_cast<long>(remaining.count() % 1'000'000'000);
    // The timer's connection carries only the server's reports of failed copies.
    pollfd connections[] = {{connection_fd_, POLLIN, 0},
                            {timer_ ? timer_->connection_fd() : -1, POLLIN, 0}};
    ppoll(connections, timer_ ? 2 : 1, &timeout, nullptr);
    if (timer_ && connections[1].revents != 0) {
        timer_->read_reports();
    }
}

bool X11Backend::may_have_input() {
    // One read of the connection, where SDL's pump makes several system calls even when idle.
    return XEventsQueued(static_cast<Display*>(display_), QueuedAfterReading) > 0;
}

bool X11Backend::reports_pointer_leaving(const SDL_Event& event) const {
    // SDL follows each X11 leave event with a motion to the position where the pointer left,
    // clamped to the window's edge: the pointer did not move over the picture there.
    const SDL_SysWMmsg* msg = event.type == SDL_SYSWMEVENT ? event.syswm.msg : nullptr;
    return msg != nullptr && msg->subsystem == SDL_SYSWM_X11 &&
           msg->msg.x11.event.type == LeaveNotify && msg->msg.x11.event.xcrossing.window == window_;
}

WindowBackend::FloodCut X11Backend::cut_flood() {
    auto* display = static_cast<Display*>(display_);
    FloodCut cut;
    if (XEventsQueued(display, QueuedAlready) <= kFloodQueueLength) {
        return cut;
    }
    // Xlib removes events only one at a time from the queue's head: take out everything that
    // is queued, without reading more, and put back what is not cut, in its order.
    std::vector<XEvent> kept;
    while (XEventsQueued(display, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case KeyPress:
            cut.end_requested = cut.end_requested || XLookupKeysym(&event.xkey, 0) == XK_Escape;
            break;
        case KeyRelease:
        case MotionNotify:
            break;
        case Expose:
            cut.exposed = true;
            break;
        case ClientMessage:
            if (event.xclient.format == 32 &&
                static_cast<unsigned long>(event.xclient.data.l[0]) == delete_window_) {
                cut.end_requested = true;
                break;
            }
            kept.push_back(event);
            break;
        default:
            kept.push_back(event);
            break;
        }
    }
    for (auto event = kept.rbegin(); event != kept.rend(); ++event) {
        XPutBackEvent(display, &*event);
    }
    return cut;
}

}  // namespace display

#endif  // SDL_VIDEO_DRIVER_X11
