#include "display/x11/server_frames.h"

#include <X11/Xutil.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "common/failure.h"
#include "display/picture_geometry.h"
#include "display/picture_painting.h"

namespace display::x11 {

namespace {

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

// Copies from a pixmap never need repairs, so no NoExpose event wakes the wait.
GC copying_gc(Display* display, ::Window window) {
    XGCValues no_exposures{};
    no_exposures.graphics_exposures = False;
    return XCreateGC(display, window, GCGraphicsExposures, &no_exposures);
}

}  // namespace

std::unique_ptr<ServerFrames> ServerFrames::open(SDL_Window* window, Display* display,
                                                 ::Window x_window,
                                                 const XWindowAttributes& attributes) {
    if (!server_takes_decoded_frames(display, attributes)) {
        return nullptr;
    }
    return std::unique_ptr<ServerFrames>(
        new ServerFrames(window, display, x_window, attributes.visual, attributes.depth));
}

ServerFrames::ServerFrames(SDL_Window* window, Display* display, ::Window x_window, Visual* visual,
                           int depth)
    : sdl_window_(window),
      display_(display),
      window_(x_window),
      visual_(visual),
      depth_(depth),
      gc_(display, copying_gc(display, x_window)) {}

void ServerFrames::keep(std::uint32_t index, frames::DecodedFrame& frame) {
    if (index >= pixmaps_.size() || pixmaps_[index] ||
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
    XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels), kVisibleFrameWidth,
                                 kVisibleFrameHeight, 32, kVisibleFrameWidth * 4);
    if (image == nullptr) {
        throw common::Failure("cannot hand frame " + std::to_string(index) + " to the X server");
    }
    PixmapHandle pixmap(display_,
                        XCreatePixmap(display_, window_, kVisibleFrameWidth, kVisibleFrameHeight,
                                      static_cast<unsigned>(depth_)));
    XPutImage(display_, pixmap.get(), gc_.get(), image, 0, 0, 0, 0, kVisibleFrameWidth,
              kVisibleFrameHeight);
    // The frame keeps its pixels; the image only lent them.
    image->data = nullptr;
    XDestroyImage(image);
    pixmaps_[index] = std::move(pixmap);
}

bool ServerFrames::holds(std::uint32_t index) const {
    return index < pixmaps_.size() && static_cast<bool>(pixmaps_[index]);
}

void ServerFrames::show(std::uint32_t index) {
    if (!holds(index)) {
        throw common::Failure("picture " + std::to_string(index) + " does not exist");
    }
    XCopyArea(display_, pixmaps_[index].get(), window_, gc_.get(), 0, 0, kVisibleFrameWidth,
              kVisibleFrameHeight, kInnerLeft, kInnerTop);
    XFlush(display_);
}

void ServerFrames::repaint(std::uint32_t index, bool /*resized*/) {
    draw_picture_area(holds(index));
    if (holds(index)) {
        show(index);
    }
    // Waiting for the server to draw paces repaints to what it can take: under a flood of
    // exposures, unpaced repaints fill the connection, and Xlib queues the flood while its
    // writes wait.
    XSync(display_, False);
}

void ServerFrames::draw_picture_area(bool around_frame) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdl_window_, &width, &height);
    for (const AreaFill& fill : picture_area_fills(width, height, around_frame)) {
        XSetForeground(display_, gc_.get(),
                       (static_cast<unsigned long>(fill.r) << 16) |
                           (static_cast<unsigned long>(fill.g) << 8) | fill.b);
        XFillRectangle(display_, window_, gc_.get(), fill.rect.x, fill.rect.y,
                       static_cast<unsigned>(fill.rect.w), static_cast<unsigned>(fill.rect.h));
    }
}

FrameTimer* ServerFrames::frame_timer() {
    if (!timer_tried_) {
        timer_tried_ = true;
        timer_ = ServerFrameTimer::open(display_, window_, pixmaps_);
    }
    return timer_.get();
}

}  // namespace display::x11
