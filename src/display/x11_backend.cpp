#include "display/x11_backend.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)

#include <X11/Xutil.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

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

// Depths whose pixels SDL's window surface can hold in memory as the X server has them.
bool window_surface_takes_depth(int depth) {
    return depth == 15 || depth == 16 || depth == 24 || depth == 32;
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
    backend->window_ = info.info.x11.window;
    backend->connection_fd_ = ConnectionNumber(display);
    reported_window = backend->window_;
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
    // The server keeps frames only where they can go as they are: 32 bits a pixel, depth 24.
    if (attributes.depth == 24 && backend->surface_->surface().format->BytesPerPixel == 4) {
        backend->visual_ = attributes.visual;
        // Copies from a pixmap never need repairs, so no NoExpose event wakes the wait.
        XGCValues no_exposures{};
        no_exposures.graphics_exposures = False;
        backend->gc_ = XCreateGC(display, backend->window_, GCGraphicsExposures, &no_exposures);
    }
    return backend;
}

X11Backend::~X11Backend() {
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

void X11Backend::hold_frames(std::vector<DecodedFrame> frames) {
    surface_->hold_frames(std::move(frames));
}

void X11Backend::show(std::uint32_t index) {
    if (gc_ == nullptr) {
        surface_->show(index);
        return;
    }
    copy_from_server(index);
}

void X11Backend::copy_from_server(std::uint32_t index) {
    const SDL_Surface& frame = surface_->frame(index);
    auto* display = static_cast<Display*>(display_);
    auto* gc = static_cast<GC>(gc_);
    unsigned long& pixmap = pixmaps_[index];
    if (pixmap == 0) {
        XImage* image = XCreateImage(
            display, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap, 0,
            static_cast<char*>(frame.pixels), kFrameWidth, kFrameHeight, 32, frame.pitch);
        if (image == nullptr) {
            throw common::Failure("cannot hand frame " + std::to_string(index) +
                                  " to the X server");
        }
        image->byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
        pixmap = XCreatePixmap(display, window_, kFrameWidth, kFrameHeight,
                               static_cast<unsigned>(depth_));
        XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, kFrameWidth, kFrameHeight);
        // The held frame keeps its pixels.
        image->data = nullptr;
        XDestroyImage(image);
    }
    XCopyArea(display, pixmap, window_, gc, 0, 0, kVisibleFrameWidth, kVisibleFrameHeight,
              kInnerLeft, kInnerTop);
    XFlush(display);
}

void X11Backend::repaint(std::uint32_t index, bool resized) {
    if (resized) {
        surface_->retake();
    }
    if (!surface_->holds(index)) {
        surface_->put_on_screen();
        return;
    }
    if (gc_ == nullptr) {
        surface_->paint(index);
        surface_->put_on_screen();
        return;
    }
    // The window surface does not hold the frames the server keeps: putting its picture area
    // on screen would flash the background there before the frame is copied over it.
    const SDL_Surface& surface = surface_->surface();
    surface_->put_on_screen(parts_around_frame(surface.w, surface.h));
    copy_from_server(index);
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
    pollfd connection{connection_fd_, POLLIN, 0};
    ppoll(&connection, 1, &timeout, nullptr);
}

bool X11Backend::reports_pointer_leaving(const SDL_Event& event) const {
    // SDL follows each X11 leave event with a motion to the position where the pointer left,
    // clamped to the window's edge: the pointer did not move over the picture there.
    const SDL_SysWMmsg* msg = event.type == SDL_SYSWMEVENT ? event.syswm.msg : nullptr;
    return msg != nullptr && msg->subsystem == SDL_SYSWM_X11 &&
           msg->msg.x11.event.type == LeaveNotify && msg->msg.x11.event.xcrossing.window == window_;
}

}  // namespace display

#endif  // SDL_VIDEO_DRIVER_X11
