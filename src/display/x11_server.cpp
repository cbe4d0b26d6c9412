#include "display/x11_server.h"

#include <SDL_syswm.h>

#include <string>

#include "common/failure.h"
#include "display/picture_geometry.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#endif

namespace display {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Xlib ends the process after this returns; the report says what failed instead of Xlib's.
int report_lost_connection(Display*) {
    std::fputs("engine-cycle: lost the connection to the X server\n", stderr);
    std::_Exit(1);
}

}  // namespace

void prepare_x11_environment() {
    // No key the program acts on is composed, and reading the locale's compose table when the
    // input method opens takes longer than decoding all the frames.
    setenv("XCOMPOSEFILE", "/dev/null", 1);
}

std::unique_ptr<X11Server> X11Server::attach(SDL_Window* window, const SDL_Surface& surface) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    std::unique_ptr<X11Server> server{new X11Server};
    Display* display = info.info.x11.display;
    server->display_ = display;
    server->window_ = info.info.x11.window;
    server->connection_fd_ = ConnectionNumber(display);
    XSetIOErrorHandler(&report_lost_connection);

    XWindowAttributes attributes;
    // The server keeps frames only where they can go as they are: 32 bits a pixel, depth 24.
    if (XGetWindowAttributes(display, server->window_, &attributes) != 0 &&
        attributes.depth == 24 && surface.format->BytesPerPixel == 4) {
        server->visual_ = attributes.visual;
        server->depth_ = attributes.depth;
        // Copies from a pixmap never need repairs, so no NoExpose event wakes the wait.
        XGCValues no_exposures{};
        no_exposures.graphics_exposures = False;
        server->gc_ = XCreateGC(display, server->window_, GCGraphicsExposures, &no_exposures);
    }
    return server;
}

X11Server::~X11Server() {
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

bool X11Server::show(std::uint32_t index, const SDL_Surface& frame) {
    if (gc_ == nullptr || index >= pixmaps_.size()) {
        return false;
    }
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
        // The holder keeps its pixels.
        image->data = nullptr;
        XDestroyImage(image);
    }
    XCopyArea(display, pixmap, window_, gc, 0, 0, kVisibleFrameWidth, kVisibleFrameHeight,
              kInnerLeft, kInnerTop);
    XFlush(display);
    return true;
}

void X11Server::sleep_until_input(std::chrono::steady_clock::time_point deadline) const {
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

#else  // a window system other than X11: Form1 waits and draws through SDL alone

void prepare_x11_environment() {}

std::unique_ptr<X11Server> X11Server::attach(SDL_Window*, const SDL_Surface&) {
    return nullptr;
}

X11Server::~X11Server() = default;

bool X11Server::show(std::uint32_t, const SDL_Surface&) {
    return false;
}

void X11Server::sleep_until_input(std::chrono::steady_clock::time_point) const {}

#endif

}  // namespace display
